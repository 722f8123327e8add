/*
 * Runs two fades. The hover fade lives on a per-control TsFadeTimer. StartFade or FadeOrRepaint
 * saves the old cache picture through Prepare and asks the owner to rebuild its cache with
 * SKC_REBUILDCACHE. On each tick, Timer checks Finished, then NextFrame blends the saved picture
 * with the new cache at a falling alpha and offers the frame to the owner as SKC_FADEFRAME. The
 * change fade keeps one shared TChangeFade record: PrepareForAnimation turns off the control's
 * redrawing, takes a screenshot and covers the control with a TOutputWindow, and PlayChangeFade
 * paints the new look with PaintTree, blends it in a blocking loop, then FreeOutputWindow turns
 * redrawing back on.
 */
#include "skin/core/win32/sFade.h"

#include <memory>
#include <utility>

#include "base/Exceptions.h"
#include "gui/Application.h"
#include "gui/CustomControl.h"
#include "gui/Form.h"
#include "gui/GdiHandle.h"
#include "gui/GraphicControl.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sFormSkin.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/sSkinTables.h"
#include "skin/core/win32/sVclUtils.h"

namespace kw {

// An event named in the set is enabled at once; otherwise only aeGlobalDef defers to the manager's
// button animation events, and with no manager at all the answer is true.
bool EventEnabled(TacAnimatEvent event, TacAnimatEvents events, TsSkinManager* manager) {
  if (events.Contains(event)) return true;
  if (!events.Contains(aeGlobalDef)) return false;
  if (!manager) manager = DefaultManager;
  return !manager || manager->AnimEffects()->Buttons()->AnimatEvents().Contains(event);
}

// Created disabled; it starts ticking only when SetDirection picks fdIn or fdOut.
TsFadeTimer::TsFadeTimer(TComponent* owner) : TTimer(owner) {
  SetEnabled(false);
  SetOnTimer(TNotifyEvent([](TObject*) {}));
}

// A negative step restarts at 1; the direction alone decides whether the timer ticks.
void TsFadeTimer::SetDirection(TsFadeDirection value) {
  Direction = value;
  if (CurrentStep < 0) CurrentStep = 1;
  SetEnabled(value != fdStopped);
}

// Iterations becomes the count still to run. Fading in it is the CurrentStep already covered;
// fading out it is the section's FadingIterations minus that step. For example, with 10 iterations
// and CurrentStep 4, fdIn gives 4 and fdOut gives 6. The interval is 10 ms.
void TsFadeTimer::Prepare(TsCommonData* state) {
  SkinData = state;
  if (state && state->CacheBmp()) SavedBmp.Assign(*state->CacheBmp());
  SetInterval(10);
  const TsGeneralData* section = state ? state->Section() : nullptr;
  Iterations = section ? section->FadingIterations : 0;
  if (Direction == fdIn) Iterations = CurrentStep;
  else if (Direction == fdOut) Iterations = Iterations - CurrentStep;
}

// Falls from 255 by 256/iterations per step. With 4 iterations, step 1 gives 191 and step 4 gives
// -1 before ClampToByte; zero iterations give 0.
int TsFadeTimer::FrameAlpha(int step, int iterations) {
  return iterations > 0 ? ClampToByte(255 - step * 256 / iterations) : 0;
}

// While the owner lives and the application runs, the fade is finished only once CurrentStep
// leaves 0..Iterations, and the owner then hears SKC_HALTFADE. Otherwise the timer just stops and
// false is returned; Timer then draws nothing, because the direction is now stopped.
bool TsFadeTimer::Finished() {
  TControl* owner = SkinData ? SkinData->OwnerControl() : nullptr;
  TApplication* app = Application;
  if (owner && !owner->IsDestroying() && !(app && app->Terminated())) {
    if (CurrentStep >= 0 && CurrentStep <= Iterations) return false;
    TWeakRef<TsFadeTimer> self(this);
    owner->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_HALTFADE));
    if (self) SetDirection(fdStopped);  // the owner may have freed the timer meanwhile
    return true;
  }
  SetDirection(fdStopped);
  return false;
}

void TsFadeTimer::NextFrame() {
  TControl* owner = SkinData ? SkinData->OwnerControl() : nullptr;
  // With zero iterations nothing is drawn and the step never advances; Finished ends such a fade,
  // because step 1 lies past 0.
  if (!owner || owner->IsDestroying() || Iterations == 0) return;
  // A disabled owner drops the fade: the timer stops and the owner repaints its plain look.
  if (!owner->Enabled()) {
    SetEnabled(false);
    Iterations = 0;
    SkinData->Invalidate();
    return;
  }
  TBitmap* cache = SkinData->CacheBmp();
  // Without a picture there is nothing to show, but the fade still runs its course and ends.
  if (!cache || cache->Empty()) {
    ++CurrentStep;
    return;
  }
  const int alpha = FrameAlpha(CurrentStep, Iterations);
  // The frame starts as a 24-bit copy of the old look, and BlendBitmaps mixes the new cache into
  // it at this alpha.
  std::unique_ptr<TBitmap> frame = NewBitmap24(SavedBmp.Width(), SavedBmp.Height());
  frame->Assign(SavedBmp);
  frame->SetPixelFormat(pf24bit);
  BlendBitmaps(frame.get(), cache, static_cast<std::uint8_t>(alpha));
  const LRESULT painted =
      owner->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_FADEFRAME), reinterpret_cast<LPARAM>(frame.get()));
  // A zero result means the owner did not draw the frame, so a windowed owner gets it copied to
  // its window frame DC from the top-left corner.
  auto* windowed = dynamic_cast<TWinControl*>(owner);
  if (!painted && windowed && windowed->HandleAllocated()) {
    TWindowFrameDC dc(windowed->Handle());
    BitBlt(dc.Get(), 0, 0, frame->Width(), frame->Height(), frame->Canvas()->Handle(), 0, 0, SRCCOPY);
  }
  ++CurrentStep;
}

void TsFadeTimer::Timer() {
  // Finished may itself set fdStopped, and the direction check catches that.
  if (Finished() || Direction == fdStopped) return;
  try {
    NextFrame();
  } catch (const Exception& e) {
    // A fault that repeats would open a box every tick: the fade stops first.
    SetDirection(fdStopped);
    ShowSkinnedError(e.Message());
  }
}

void FreeFadeTimer(TsFadeTimerOwner& timer) {
  // A timer already being destroyed is left alone; otherwise it is stopped first and then freed.
  if (!timer || timer->IsDestroying()) return;
  timer->SetDirection(fdStopped);
  timer.reset();
}

// Does nothing unless the section fades and the state has an owner control. A new timer starts at
// step 1, while an existing one keeps its step so a reversed fade continues from where it stood.
void StartFade(TsFadeTimerOwner& timer, TsCommonData* state, bool halfSteps, TsFadeDirection direction) {
  const TsGeneralData* section = state ? state->Section() : nullptr;
  TControl* owner = state ? state->OwnerControl() : nullptr;
  if (!section || !section->FadingEnabled || !owner) return;
  if (!timer) {
    timer = CreateOwned<TsFadeTimer>(nullptr);
    timer->CurrentStep = 1;
  }
  timer->Prepare(state);
  // halfSteps halves the count, so 6 becomes 3. A step outside 1..Iterations-1 then restarts at 1.
  if (halfSteps) timer->Iterations /= 2;
  if (timer->CurrentStep >= timer->Iterations || timer->CurrentStep < 1) timer->CurrentStep = 1;
  // The cache is rebuilt with the new look only after Prepare saved the old one, and the timer
  // starts last.
  owner->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_REBUILDCACHE));
  timer->SetDirection(direction);
}

void FadeOrRepaint(TsFadeTimerOwner& timer, TsCommonData* state, bool halfSteps, TsFadeDirection direction,
                   bool allowed) {
  if (!state || !state->Skinned()) return;
  const TsGeneralData* section = state->Section();
  const TsSkinManager* manager = state->GetSkinManager();
  const bool loading = manager && manager->SkinLoading();
  // A fade needs a cache that is still valid (BGChanged false), the section's fading, permission
  // and no skin loading. In both branches BGChanged is set so the next paint rebuilds the cache.
  if (!loading && allowed && section && section->FadingEnabled && state->CacheBmp() && !state->BGChanged) {
    state->BGChanged = true;
    StartFade(timer, state, halfSteps, direction);
    return;
  }
  state->BGChanged = true;
  FreeFadeTimer(timer);
  if (TControl* owner = state->OwnerControl()) owner->Repaint();
}

// The change fade's window: shows the old look over the control while the new one is blended in.
namespace {

class TOutputWindow : public TCustomControl {
 public:
  TOutputWindow(TComponent* owner, TWinControl* control) : TCustomControl(owner), control_(control) {
    SetCaption("acOutputWindow");
    SetColor(clPurple);
  }

 protected:
  // Without a parent, the window becomes a popup owned by the application window, and it is
  // top-most when the control is.
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    if (Parent()) return;
    params.Style = WS_POPUP;
    params.Menu = nullptr;  // a popup's menu, not a child id
    if (TApplication* app = Application) params.WndParent = app->Handle();
    if (control_->HandleAllocated() && (GetWindowLongA(control_->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST))
      params.ExStyle |= WS_EX_TOPMOST;
  }
  void WndProc(TMessage& message) override {
    // Background erasing is reported as done without painting, so only the blitted frames appear.
    if (message.Msg == WM_ERASEBKGND) {
      message.Result = 1;
      return;
    }
    TCustomControl::WndProc(message);
  }

 private:
  TWinControl* control_;
};

// At most one change fade is prepared at a time.
struct TChangeFade {
  TOwned<TOutputWindow> window;
  std::unique_ptr<TBitmap> screenshot;
  TWinControl* control = nullptr;
};

// A function-local static, so every caller shares one fade record.
TChangeFade& CurrentFade() {
  static TChangeFade fade;
  return fade;
}

// Hides the window without redrawing before freeing it, and clears the record so the next
// PrepareForAnimation starts afresh.
void FreeOutputWindow() {
  TChangeFade& fade = CurrentFade();
  // A fade prepared and never played left its control without redrawing.
  if (fade.control && fade.control->HandleAllocated()) SendMessageA(fade.control->Handle(), WM_SETREDRAW, TRUE, 0);
  if (fade.window && fade.window->HandleAllocated())
    SetWindowPos(fade.window->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  fade.window.reset();
  fade.screenshot.reset();
  fade.control = nullptr;
}

// A graphic control paints through WM_PAINT with the DC. A window paints itself, using WM_PRINT
// when skinned and PaintTo otherwise; an MDI form paints its MDI children first. Each visible
// child is then painted recursively inside a saved DC state, with the origin shifted by the
// child's position and clipping cut to its size.
void PaintTree(HDC dc, TControl* control) {
  auto* windowed = dynamic_cast<TWinControl*>(control);
  if (!windowed) {
    control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    return;
  }
  if (!windowed->HandleAllocated()) return;
  if (auto* form = dynamic_cast<TCustomForm*>(windowed); form && form->FormStyle() == fsMDIForm) {
    for (int i = 0; i < form->MDIChildCount(); ++i) {
      TCustomForm* child = form->MDIChildren(i);
      TSavedDC saved(dc);
      SetWindowOrgEx(dc, -child->Left(), -child->Top(), nullptr);
      PaintTree(dc, child);
    }
  }
  if (QuerySkinCmd(windowed, SKC_QUERYSKINNED))
    SendMessageA(windowed->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
  else
    windowed->PaintTo(dc, 0, 0);
  for (int i = 0; i < windowed->ControlCount(); ++i) {
    TControl* child = windowed->Controls(i);
    if (!child->Visible()) continue;
    TSavedDC saved(dc);
    POINT origin;
    GetWindowOrgEx(dc, &origin);
    SetWindowOrgEx(dc, origin.x - child->Left(), origin.y - child->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, child->Width(), child->Height());
    PaintTree(dc, child);
  }
}

}  // namespace

namespace {
// TCapturing raises this count for a scope and lowers it on exit, exceptions included.
int capturing = 0;  // nested captures of PaintControlToBmp
struct TCapturing {
  TCapturing() { ++capturing; }
  ~TCapturing() { --capturing; }
  TCapturing(const TCapturing&) = delete;
  TCapturing& operator=(const TCapturing&) = delete;
};
}  // namespace

bool FadeCapturing() { return capturing > 0; }

// An empty bitmap is left alone. Drawing is clipped to the control's size, and the DC state is
// restored afterwards.
void PaintControlToBmp(TBitmap* bmp, TControl* control) {
  if (!bmp || !control || bmp->Empty()) return;
  const TCapturing capture;
  HDC dc = bmp->Canvas()->Handle();
  TSavedDC saved(dc);
  IntersectClipRect(dc, 0, 0, control->Width(), control->Height());
  PaintTree(dc, control);
}

// Stops the control from redrawing and copies its screen rectangle from the desktop, unless a
// screenshot of the same size is already kept. The output window is made only once per fade. A
// parented control gets a child window at its own bounds, placed right after it; a top-level
// control gets a window at its screen rectangle, inserted after the window that precedes it.
void PrepareForAnimation(TWinControl* control) {
  if (!control || !control->HandleAllocated()) return;
  TChangeFade& fade = CurrentFade();
  if (fade.window && fade.control != control) FreeOutputWindow();  // left over from another control
  SendMessageA(control->Handle(), WM_SETREDRAW, FALSE, 0);
  RECT screen;
  GetWindowRect(control->Handle(), &screen);
  const int w = screen.right - screen.left, h = screen.bottom - screen.top;
  if (!fade.screenshot || fade.screenshot->Width() != w || fade.screenshot->Height() != h) {
    fade.screenshot = NewBitmap24(w, h);
    TWindowFrameDC desktop(GetDesktopWindow());
    BitBlt(fade.screenshot->Canvas()->Handle(), 0, 0, w, h, desktop.Get(), screen.left, screen.top, SRCCOPY);
  }
  if (fade.window) return;
  fade.control = control;
  fade.window = CreateOwned<TOutputWindow>(nullptr, control);
  TOutputWindow* window = fade.window.get();
  if (TWinControl* parent = control->Parent()) {
    window->SetParent(parent);
    window->SetBounds(control->Left(), control->Top(), control->Width(), control->Height());
    SetOutputWindowOrder(window, control);
    ShowWindow(window->Handle(), SW_SHOWNA);
  } else {
    window->SetBounds(screen.left, screen.top, w, h);
    SetWindowPos(window->Handle(), GetWindow(control->Handle(), GW_HWNDPREV), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void SetOutputWindowOrder(TWinControl* output, TWinControl* control) {
  if (!output || !control || !output->HandleAllocated() || !control->HandleAllocated()) return;
  SetWindowPos(output->Handle(), control->Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

int ChangeFadeAlpha(int k, int steps) {
  if (steps <= 0) return 0;
  // A fixed step per frame; past 255 frames it would be 0 and the fade would stand still, so
  // there the alpha is spread over the frames instead.
  const int delta = 255 / steps;
  // With 10 steps, delta is 25, so frame 4 gives 155 and frame 10 gives 5. With 300 steps, delta
  // is 0, so frame 150 gives 255-127=128. Zero or fewer steps give 0.
  return delta > 0 ? 255 - k * delta : 255 - k * 255 / steps;
}

bool OutputWindowExists() { return CurrentFade().window != nullptr; }

static TChangeFadeFrameHook& FrameHook() {
  static TChangeFadeFrameHook hook;
  return hook;
}

void SetChangeFadeFrameHookForTesting(TChangeFadeFrameHook hook) { FrameHook() = std::move(hook); }

// A skinned form's output window takes the form's skin region, so the corners the skin leaves
// open show what lies behind during the fade, as they will on the form itself.
static void ShapeOutputWindow(TWinControl* control) {
  TChangeFade& fade = CurrentFade();
  if (!fade.window || !fade.window->HandleAllocated() || !dynamic_cast<TCustomForm*>(control)) return;
  if (!control->HandleAllocated()) return;
  // The SKC_QUERYPROVIDER answer is read as the form's TacFormSkin; no answer leaves the output
  // window rectangular.
  auto* provider = reinterpret_cast<TacFormSkin*>(SendSkinCmdToWnd(control->Handle(), SKC_QUERYPROVIDER));
  if (!provider) return;
  provider->FillRegionAreas();
  TRegionHandle region(provider->MakeFormRegion(0, 0));
  // The window owns a region it took.
  if (region && SetWindowRgn(fade.window->Handle(), region.Get(), FALSE)) region.Release();
}

void PlayChangeFade(TWinControl* control, int timeMs) {
  if (!control || !control->HandleAllocated()) return;
  TChangeFade& fade = CurrentFade();
  // Prepares first when no fade is up for this control, and gives up if no window could be made.
  if (!fade.window || fade.control != control) PrepareForAnimation(control);
  if (!fade.window) return;
  std::unique_ptr<TBitmap> picture = NewBitmap24(control->Width(), control->Height());
  std::unique_ptr<TBitmap> work = NewBitmap32(control->Width(), control->Height());
  PaintControlToBmp(picture.get(), control);
  ShapeOutputWindow(control);
  HWND out = fade.window->Handle();
  // 200 ms gives 25 steps, which means 26 frames k=0..25, 8 ms apart. Under 8 ms there are no
  // blended frames and the new picture is shown at once.
  const int steps = timeMs / 8;
  for (int k = 0; k <= steps && steps > 0; ++k) {
    BlendIntoBitmap32(work.get(), fade.screenshot.get(), picture.get(), nullptr,
                      static_cast<std::uint16_t>(ChangeFadeAlpha(k, steps)));
    {
      TWindowDC dc(out);
      BitBlt(dc.Get(), 0, 0, work->Width(), work->Height(), work->Canvas()->Handle(), 0, 0, SRCCOPY);
    }
    if (FrameHook()) FrameHook()(k, steps, out);
    if (k < steps) Sleep(8);
  }
  {
    // The last thing shown is the new picture itself, unblended.
    TWindowDC dc(out);
    BitBlt(dc.Get(), 0, 0, picture->Width(), picture->Height(), picture->Canvas()->Handle(), 0, 0, SRCCOPY);
  }
  const bool layered = GetWindowLongA(control->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED;
  // Freed here, the window is not there for FreeOutputWindow to hide, which then only turns
  // redrawing back on.
  if (layered) fade.window.reset();
  FreeOutputWindow();  // redrawing of the control back on
}

}  // namespace kw
