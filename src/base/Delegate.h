#pragma once
// An object-plus-method delegate, the shape of every event and of a control's window procedure.
// A delegate bound to a member function compares equal to another bound to the same object and
// method, so code that saved a control's WindowProc can tell whether it is still in place.
// A delegate may also hold any callable (a lambda), which compares equal only to its own copies.
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kw {

template <class Sig>
class TDelegate;

template <class R, class... A>
class TDelegate<R(A...)> {
 public:
  TDelegate() = default;
  TDelegate(std::nullptr_t) {}

  // Binds a member function of an object: TDelegate(this, &TMyForm::ButtonClick).
  template <class T, class M>
    requires std::is_member_function_pointer_v<M T::*>
  TDelegate(T* object, M T::*method) : object_(object) {
    using Method = M T::*;
    static_assert(sizeof(Method) <= sizeof(code_), "member pointer too large");
    std::memcpy(code_, &method, sizeof(Method));
    invoke_ = [](const TDelegate& d, A... args) -> R {
      Method m;
      std::memcpy(&m, d.code_, sizeof(Method));
      return (static_cast<T*>(d.object_)->*m)(std::forward<A>(args)...);
    };
  }

  // Holds any other callable.
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, TDelegate> && std::is_invocable_r_v<R, F&, A...>)
  TDelegate(F f) : callable_(std::make_shared<std::function<R(A...)>>(std::move(f))) {
    object_ = callable_.get();
    invoke_ = [](const TDelegate& d, A... args) -> R { return (*d.callable_)(std::forward<A>(args)...); };
  }

  explicit operator bool() const { return invoke_ != nullptr; }
  R operator()(A... args) const { return invoke_(*this, std::forward<A>(args)...); }

  // The bound object (the "Data" half of the method pointer); nullptr when empty.
  void* Object() const { return object_; }

  friend bool operator==(const TDelegate& a, const TDelegate& b) {
    return a.object_ == b.object_ && a.invoke_ == b.invoke_ && std::memcmp(a.code_, b.code_, sizeof a.code_) == 0;
  }
  friend bool operator==(const TDelegate& a, std::nullptr_t) { return !a; }

 private:
  void* object_ = nullptr;
  alignas(void*) unsigned char code_[2 * sizeof(void*) + sizeof(void*)] = {};
  R (*invoke_)(const TDelegate&, A...) = nullptr;
  std::shared_ptr<std::function<R(A...)>> callable_;
};

class TObject;
// procedure(Sender: TObject) of object
using TNotifyEvent = TDelegate<void(TObject* Sender)>;

// Calls an event when it is assigned.
template <class R, class... A, class... P>
void Fire(const TDelegate<R(A...)>& event, P&&... args) {
  if (event) event(std::forward<P>(args)...);
}

}  // namespace kw
