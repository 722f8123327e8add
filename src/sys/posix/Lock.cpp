/*
 * A recursive mutex behind an owned impl pointer; the owning thread may lock repeatedly and must
 * unlock as often.
 */
#include "sys/Lock.h"

#include <mutex>

namespace kw::sys {

struct TRecursiveLock::TImpl {
  std::recursive_mutex Mutex;
};

TRecursiveLock::TRecursiveLock() : impl_(std::make_unique<TImpl>()) {}
TRecursiveLock::~TRecursiveLock() = default;

void TRecursiveLock::lock() { impl_->Mutex.lock(); }
bool TRecursiveLock::try_lock() { return impl_->Mutex.try_lock(); }
void TRecursiveLock::unlock() { impl_->Mutex.unlock(); }

}  // namespace kw::sys
