/*
 * Declares a progress bar whose range, position and step are cached in fields. They default to the
 * range 0..100, position 0, step 10, block style and horizontal orientation.
 */
#pragma once
// Progress bars over the common controls' msctls_progress32.
#include "gui/WinControl.h"

namespace kw {

enum class TProgressBarOrientation { pbHorizontal, pbVertical };
using enum TProgressBarOrientation;

class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent* owner);

  int Min() const { return min_; }
  void SetMin(int value);
  int Max() const { return max_; }
  void SetMax(int value);
  // This getter is not const because it reads the position back from the window when one exists.
  int Position();
  // Clamped to Min..Max.
  void SetPosition(int value);
  int Step() const { return step_; }
  void SetStep(int value);
  void StepIt();
  // StepBy reads the live position first, so a move made by the window counts. The sum is then
  // clamped like any SetPosition.
  void StepBy(int delta) { SetPosition(Position() + delta); }
  // One continuous bar instead of blocks.
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool value);
  TProgressBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TProgressBarOrientation orientation);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

 private:
  void ApplyRange();

  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int step_ = 10;
  bool smooth_ = false;
  TProgressBarOrientation orientation_ = pbHorizontal;
};

}  // namespace kw
