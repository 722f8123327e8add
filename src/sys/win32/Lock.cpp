#include "sys/Lock.h"

#include <windows.h>

namespace kw::sys {

namespace {

// Long enough for the other thread to leave a short hold; a longer one is slept through.
constexpr DWORD kSpinCount = 4000;

}  // namespace

struct TRecursiveLock::TImpl {
  CRITICAL_SECTION Section;
  TImpl() { InitializeCriticalSectionAndSpinCount(&Section, kSpinCount); }
  ~TImpl() { DeleteCriticalSection(&Section); }
};

TRecursiveLock::TRecursiveLock() : impl_(std::make_unique<TImpl>()) {}
TRecursiveLock::~TRecursiveLock() = default;

void TRecursiveLock::lock() { EnterCriticalSection(&impl_->Section); }
bool TRecursiveLock::try_lock() { return TryEnterCriticalSection(&impl_->Section) != FALSE; }
void TRecursiveLock::unlock() { LeaveCriticalSection(&impl_->Section); }

}  // namespace kw::sys
