#pragma once
// No C++ exception may cross a Win32 frame: every window procedure, timer and callback of the
// layer runs its body through Guarded, which hands an escaping exception to the application's
// HandleException (OnException when assigned).
#include <utility>

#include "base/Object.h"

namespace kw {

// Reports the exception being handled (call only inside a catch block).
void HandleCurrentException(TObject* sender) noexcept;

template <class F>
void Guarded(TObject* sender, F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (...) {
    HandleCurrentException(sender);
  }
}

}  // namespace kw
