// The layer's objects bound to windows (a control, a subclassed window's hook chain), looked up
// on every message a window gets. A window property would hold them as well, but under Wine
// each read of one is a round trip to the window server: a page of a large list view reads them
// thousands of times. The table answers inside the process. An entry lives from the binding to
// the window's last message (WM_NCDESTROY), where its owner erases it.
#pragma once

#include <windows.h>

#include <mutex>
#include <unordered_map>

namespace kw {

template <class T>
class TWindowTable {
 public:
  void Set(HWND wnd, T* object) {
    const std::lock_guard<std::mutex> hold(lock_);
    objects_[wnd] = object;
  }
  void Erase(HWND wnd) {
    const std::lock_guard<std::mutex> hold(lock_);
    objects_.erase(wnd);
  }
  // Erases the window's entry only while it still names this object.
  void Erase(HWND wnd, const T* object) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (auto it = objects_.find(wnd); it != objects_.end() && it->second == object) objects_.erase(it);
  }
  T* Find(HWND wnd) const {
    if (!wnd) return nullptr;
    const std::lock_guard<std::mutex> hold(lock_);
    const auto it = objects_.find(wnd);
    return it == objects_.end() ? nullptr : it->second;
  }

 private:
  mutable std::mutex lock_;
  std::unordered_map<HWND, T*> objects_;
};

}  // namespace kw
