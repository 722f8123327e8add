/*
 * Superclasses standard and common-control window classes for controls. CreateSubClass copies a
 * base class's WNDCLASSEX into the create params. RegisterControlClass then registers that copy
 * under the control's own class name with the control's window procedure, and returns the base
 * procedure that messages fall through to. A mutex guards the map of registered names.
 */
#include "gui/WindowClass.h"

#include <commctrl.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace kw {
namespace {

struct Registered {
  std::string base;
  WNDPROC defProc;
};

std::mutex g_lock;
// Keyed by the registered class name; remembers the base and its procedure so later windows reuse
// the registration.
std::map<std::string, Registered> g_classes;

}  // namespace

// The common controls library is loaded on first need rather than at start-up: loading it starts
// desktop services that a program which never shows a window has no use for.
void InitCommonControlClasses() {
  // The function-local static runs the loader once per process, and the language makes its
  // initialisation thread-safe.
  [[maybe_unused]] static const bool done = [] {
    HMODULE library = LoadLibraryA("comctl32.dll");
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto init = library ? reinterpret_cast<InitFn>(GetProcAddress(library, "InitCommonControlsEx")) : nullptr;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                             ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS |
                                             ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
    return init && init(&icc);
  }();
}

void CreateSubClass(TCreateParams& params, const char* baseClass) {
  InitCommonControlClasses();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  // System classes are looked up first (null instance), then classes of the program's own module.
  if (!GetClassInfoExA(nullptr, baseClass, &wc) && !GetClassInfoExA(GetModuleHandleA(nullptr), baseClass, &wc))
    throw std::runtime_error(std::string("Window class not found: ") + baseClass);
  params.WindowClass = wc;
  params.BaseClassName = baseClass;
}

WNDPROC RegisterControlClass(TCreateParams& params, WNDPROC wndProc) {
  std::lock_guard lock(g_lock);
  const WNDPROC defProc = params.BaseClassName.empty() ? DefWindowProcA : params.WindowClass.lpfnWndProc;
  auto found = g_classes.find(params.WinClassName);
  // A name already taken by a different base gets the base appended, e.g. "TFoo" over base "Edit"
  // becomes "TFoo.Edit".
  if (found != g_classes.end() && found->second.base != params.BaseClassName) {
    params.WinClassName += "." + params.BaseClassName;
    found = g_classes.find(params.WinClassName);
  }
  if (found != g_classes.end()) return found->second.defProc;

  WNDCLASSEXA wc = params.WindowClass;
  wc.cbSize = sizeof wc;
  // The copy is registered as a class local to this module.
  wc.style &= ~CS_GLOBALCLASS;
  wc.lpfnWndProc = wndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = params.WinClassName.c_str();
  if (!wc.hCursor) wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  if (!RegisterClassExA(&wc)) throw std::runtime_error("Cannot register window class " + params.WinClassName);
  g_classes.emplace(params.WinClassName, Registered{params.BaseClassName, defProc});
  return defProc;
}

}  // namespace kw
