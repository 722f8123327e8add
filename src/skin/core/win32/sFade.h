// Fades that soften a change of look. The hover fade blends a control's old cache picture into
// its new one in timed steps (mouse enter, leave, press), on a per-control TsFadeTimer. The
// change fade covers a whole window with a top-most output window showing a screenshot of the
// old look and blends it into the new look in a blocking loop of 8 ms frames.
#pragma once

#include <functional>

#include "gui/Bitmap.h"
#include "gui/Timer.h"
#include "gui/WinControl.h"
#include "skin/core/sConst.h"

namespace kw {

class TsCommonData;
class TsSkinManager;

// The event is in the set, or the set defers (aeGlobalDef) to the button effects of the
// control's manager (nullptr: the default manager) and it is there (every mouse event when
// there is no manager).
bool EventEnabled(TacAnimatEvent event, TacAnimatEvents events, TsSkinManager* manager = nullptr);

// Where a hover fade runs: nowhere, toward the hot look, or back from it.
enum class TsFadeDirection { fdStopped, fdIn, fdOut };
using enum TsFadeDirection;

class TsFadeTimer : public TTimer {
 public:
  explicit TsFadeTimer(TComponent* owner);

  TsFadeDirection Direction = fdStopped;
  TsCommonData* SkinData = nullptr;
  int Iterations = 0;              // steps of the running fade
  int CurrentStep = 0;             // the next step to draw
  TBitmap SavedBmp;                // the cache picture before the change

  // The timer runs exactly while the fade is not stopped.
  void SetDirection(TsFadeDirection value);
  // Takes the old look and the number of steps; a fade turned halfway runs back only the
  // distance it covered.
  void Prepare(TsCommonData* state);
  // Draws the next frame unless the fade is finished. A fault halts the fade before its box.
  void Timer() override;
  // True once the last frame was drawn (the owner is told SKC_HALTFADE and the timer stops).
  bool Finished();
  void NextFrame();
  // The alpha of frame `step` of `iterations` (255 shows the old look, 0 the new).
  static int FrameAlpha(int step, int iterations);
};

// A control's fade timer: the control alone holds it, and it goes when the control frees it or
// goes itself (the timer is no component of the control's).
using TsFadeTimerOwner = TOwned<TsFadeTimer>;

// Stops and frees a timer (nothing when there is none or it is being destroyed).
void FreeFadeTimer(TsFadeTimerOwner& timer);
// Starts a hover fade, or turns a running one around.
void StartFade(TsFadeTimerOwner& timer, TsCommonData* state, bool halfSteps, TsFadeDirection direction);
// A fade when the section fades and nothing forbids it, else a repaint at once.
void FadeOrRepaint(TsFadeTimerOwner& timer, TsCommonData* state, bool halfSteps, TsFadeDirection direction,
                   bool allowed);

// The change fade: a screenshot of the control under an output window, then the blend into the
// control's new look. Frame k of `steps` has alpha 255 - k * 255 div steps.
void PrepareForAnimation(TWinControl* control);
void PlayChangeFade(TWinControl* control, int timeMs);
// The alpha of frame k of a change fade of `steps` steps.
int ChangeFadeAlpha(int k, int steps);
// Whether an output window is up (a change fade prepared and not yet played).
bool OutputWindowExists();
// Puts the output window right after the control in its parent's child order.
void SetOutputWindowOrder(TWinControl* output, TWinControl* control);
// Tests watch the change fade's frames: the hook is called once frame k of `steps` is on the
// output window (an empty hook: nobody watches).
using TChangeFadeFrameHook = std::function<void(int k, int steps, HWND output)>;
void SetChangeFadeFrameHookForTesting(TChangeFadeFrameHook hook);
// Paints the control and its children as they look now into the bitmap.
void PaintControlToBmp(TBitmap* bmp, TControl* control);
// Whether PaintControlToBmp is capturing controls into a picture now.
bool FadeCapturing();

}  // namespace kw
