#pragma once
// A program-wide object made on first use and freed at program end (Application, Screen). After
// it is freed it reads as nullptr, so destructors that run at exit can test it.
namespace kw {

template <class T>
class TGlobalInstance {
 public:
  // Defined (specialised) next to T.
  T* Get() const;
  T* operator->() const { return Get(); }
  operator T*() const { return Get(); }
};

}  // namespace kw
