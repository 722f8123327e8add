#include "gui/MessageHook.h"

#include <algorithm>

#include "gui/Control.h"
#include "gui/ExceptionGuard.h"
#include "gui/WindowTable.h"

namespace kw {

// One hook in a chain. The point's procedure (or the hook above) calls Call; an active hook
// runs its handler, a removed one forwards to the procedure it replaced.
struct THookLink : std::enable_shared_from_this<THookLink> {
  THookPoint* point = nullptr;
  HWND wnd = nullptr;  // the subclassed window, for a window hook
  bool active = true;
  TWndMethod handler;
  TWndMethod previous;
  std::shared_ptr<THookLink> below;  // the hook `previous` calls, kept alive with this one

  TWndMethod Self() { return TWndMethod(this, &THookLink::Call); }
  void Call(TMessage& message) {
    const auto keep = shared_from_this();  // a handler may remove this hook meanwhile
    if (active && handler)
      handler(message);
    else
      previous(message);
  }
};

namespace {

THookLink* LinkOf(THookPoint& point, const TWndMethod& proc) {
  for (const auto& link : point.links)
    if (proc == link->Self()) return link.get();
  return nullptr;
}

std::shared_ptr<THookLink> Attach(THookPoint& point, TWndMethod handler) {
  auto link = std::make_shared<THookLink>();
  link->point = &point;
  link->handler = std::move(handler);
  link->previous = *point.proc;
  if (THookLink* below = LinkOf(point, link->previous)) link->below = below->shared_from_this();
  *point.proc = link->Self();
  point.links.push_back(link);
  return link;
}

void Erase(THookPoint& point, THookLink* link) {
  std::erase_if(point.links, [link](const auto& l) { return l.get() == link; });
}

// Drops removed hooks from the top of the chain, down to the first active one.
void Collapse(THookPoint& point) {
  while (THookLink* top = LinkOf(point, *point.proc)) {
    if (top->active) return;
    *point.proc = top->previous;
    top->point = nullptr;
    Erase(point, top);
  }
}

// ---- windows subclassed by the layer ---------------------------------------------------------

int g_subclassed = 0;

LRESULT CALLBACK SubclassProcedure(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);

// A window the layer subclassed: its original procedure and the hooks on it, found through the
// layer's table of subclassed windows.
struct TSubclassedWindow : THookPoint {
  TSubclassedWindow(HWND wnd, WNDPROC original) : THookPoint(&proc), wnd(wnd), original(original) {
    proc = TWndMethod([wnd, original](TMessage& message) {
      message.Result = CallWindowProcA(original, wnd, message.Msg, message.WParam, message.LParam);
    });
    ++g_subclassed;
  }
  ~TSubclassedWindow() { --g_subclassed; }

  HWND wnd;
  WNDPROC original;
  TWndMethod proc;
};

// Every window the layer subclassed, with its hooks.
TWindowTable<TSubclassedWindow>& Subclassed() {
  static TWindowTable<TSubclassedWindow> table;
  return table;
}

TSubclassedWindow* SubclassOf(HWND wnd) { return Subclassed().Find(wnd); }

TSubclassedWindow* SubclassNeeded(HWND wnd) {
  if (TSubclassedWindow* known = SubclassOf(wnd)) return known;
  const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(wnd, GWLP_WNDPROC));
  auto made = std::make_unique<TSubclassedWindow>(wnd, original);
  Subclassed().Set(wnd, made.get());
  SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProcedure));
  return made.release();
}

// Gives the window its original procedure back once no hook of ours is left on it, unless
// someone subclassed it after us: then our procedure stays as a pass-through until the window goes.
void ReleaseIfUnused(TSubclassedWindow* sub, bool destroying) {
  if (!sub->links.empty() && !destroying) return;
  const bool onTop = GetWindowLongPtrA(sub->wnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SubclassProcedure);
  if (!onTop && !destroying) return;
  if (onTop) SetWindowLongPtrA(sub->wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub->original));
  Subclassed().Erase(sub->wnd, sub);
  delete sub;
}

LRESULT CALLBACK SubclassProcedure(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  TSubclassedWindow* sub = SubclassOf(wnd);
  if (!sub) return DefWindowProcA(wnd, msg, wparam, lparam);
  TMessage message{msg, wparam, lparam, 0};
  const TWndMethod proc = sub->proc;  // a copy: hooks may come and go while it runs
  Guarded(nullptr, [&] { proc(message); });
  if (msg == WM_NCDESTROY) {
    if (TSubclassedWindow* still = SubclassOf(wnd)) ReleaseIfUnused(still, true);
  }
  return message.Result;
}

}  // namespace

THookPoint::~THookPoint() {
  for (const auto& link : links) {
    link->point = nullptr;
    link->wnd = nullptr;
  }
}

int SubclassedWindowCount() { return g_subclassed; }

void TMessageHook::Hook(TControl* control, TWndMethod handler) {
  Remove();
  link_ = Attach(control->HookPoint(), std::move(handler));
}

void TMessageHook::Subclass(HWND wnd, TWndMethod handler) {
  Remove();
  if (!IsWindow(wnd)) return;
  TSubclassedWindow* sub = SubclassNeeded(wnd);
  if (!sub) return;
  link_ = Attach(*sub, std::move(handler));
  link_->wnd = wnd;
}

void TMessageHook::Remove() {
  if (!link_ || !link_->active) return;
  THookLink* link = link_.get();
  link->active = false;
  link->handler = nullptr;
  THookPoint* point = link->point;
  if (!point) return;
  if (*point->proc == link->Self()) {
    *point->proc = link->previous;
    link->point = nullptr;
    Erase(*point, link);
    Collapse(*point);
  }  // else another hook sits above: this one stays as a pass-through
  if (link->wnd) {
    if (TSubclassedWindow* sub = SubclassOf(link->wnd); sub == point) ReleaseIfUnused(sub, false);
  }
}

bool TMessageHook::Installed() const { return link_ && link_->active && link_->point; }

HWND TMessageHook::Window() const { return Installed() ? link_->wnd : nullptr; }

void TMessageHook::CallPrevious(TMessage& message) const {
  if (link_) link_->previous(message);
}

LRESULT TMessageHook::CallPrevious(UINT msg, WPARAM wparam, LPARAM lparam) const {
  TMessage message{msg, wparam, lparam, 0};
  CallPrevious(message);
  return message.Result;
}

}  // namespace kw
