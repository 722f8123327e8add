/*
 * Declares the up-down (spin) control and the enums and delegates that describe its events. A
 * position is kept between Min and Max and moved by Increment per step. An optional associated
 * control shows the position as text. OnChanging and OnChangingEx may veto a user's step before it
 * happens; OnClick reports it afterwards.
 */
#pragma once
// Up-down (spin) buttons over the common controls' msctls_updown32: a position between Min and
// Max moved by Increment, optionally shown in an associated edit box.
#include "gui/WinControl.h"

namespace kw {

enum class TUDOrientation { udHorizontal, udVertical };
using enum TUDOrientation;
enum class TUDAlignButton { udLeft, udRight };
using enum TUDAlignButton;
// btNext is reported when the position rose and btPrev when it fell, judged by CNScroll.
enum class TUDBtnType { btNext, btPrev };
using enum TUDBtnType;
// updNone is used when the notification carries a zero delta.
enum class TUpDownDirection { updNone, updUp, updDown };
using enum TUpDownDirection;

using TUDClickEvent = TDelegate<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TDelegate<void(TObject* Sender, bool& AllowChange)>;
using TUDChangingEventEx =
    TDelegate<void(TObject* Sender, bool& AllowChange, int NewValue, TUpDownDirection Direction)>;

class TCustomUpDown : public TWinControl {
 public:
  explicit TCustomUpDown(TComponent* owner);
  ~TCustomUpDown() override;

  int Min() const { return min_; }
  void SetMin(int value);
  int Max() const { return max_; }
  void SetMax(int value);
  // Not const: it reads the live window's position into position_ when a window exists.
  int Position();
  // Clamped to the range, whichever of Min and Max is larger.
  void SetPosition(int value);
  int Increment() const { return increment_; }
  void SetIncrement(int value);
  TUDOrientation Orientation() const { return orientation_; }
  // Swaps width and height when the current shape does not suit the new orientation, then makes
  // the window again.
  void SetOrientation(TUDOrientation orientation);
  TUDAlignButton AlignButton() const { return align_button_; }
  void SetAlignButton(TUDAlignButton align);
  // The edit box (or other control) that shows the position and sits beside the buttons.
  TWinControl* Associate() const { return associate_; }
  void SetAssociate(TWinControl* control);
  bool ArrowKeys() const { return arrow_keys_; }
  void SetArrowKeys(bool value);
  bool Thousands() const { return thousands_; }
  void SetThousands(bool value);
  bool Wrap() const { return wrap_; }
  void SetWrap(bool value);

  // Fired after a user's step changed the position, never for SetPosition.
  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;
  // Asked only when OnChanging left the change allowed; it also receives the proposed value and
  // direction.
  TUDChangingEventEx OnChangingEx;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  // Asked before a user's change; false keeps the position.
  virtual bool CanChange(int newValue, TUpDownDirection direction);
  virtual void Click(TUDBtnType button);

 private:
  void CNNotify(TMessage& message);
  void CNScroll(TMessage& message);
  void ApplyRange();

  // Min may exceed Max; the range is passed to the control as given.
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int increment_ = 1;
  TUDOrientation orientation_ = udVertical;
  TUDAlignButton align_button_ = udRight;
  TWinControl* associate_ = nullptr;
  bool arrow_keys_ = true;
  bool thousands_ = true;
  bool wrap_ = false;
  // The position last seen or set, which CNScroll compares against to pick the button.
  int last_position_ = 0;
};

class TUpDown : public TCustomUpDown {
 public:
  explicit TUpDown(TComponent* owner) : TCustomUpDown(owner) {}
};

}  // namespace kw
