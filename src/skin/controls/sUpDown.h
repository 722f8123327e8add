// The skinned up-down: its two arrow buttons painted from the skin (a named section, else the
// scroll-bar button sections) with their hot, pressed and disabled looks. It has no skin state
// of its own: it follows the manager of a skinned page control it stands on, else the
// DefaultManager. A button whose limit is reached shows disabled (ShowInaccessibility).
#pragma once

#include <windows.h>

#include <string>

#include "gui/UpDown.h"
#include "skin/core/sConst.h"

namespace kw {

class TBitmap;
class TsSkinManager;

class TsUpDown : public TCustomUpDown {
 public:
  explicit TsUpDown(TComponent* owner);

  bool ShowInaccessibility() const { return show_inaccessibility_; }
  void SetShowInaccessibility(bool value);
  TsDisabledKind DisabledKind() const { return disabled_kind_; }
  void SetDisabledKind(TsDisabledKind kind);
  // 0 none, 1 first button hot, 2 second hot, 3 first pressed, 4 second pressed. The first
  // button is the top (vertical) or left one.
  int ButtonState() const { return button_state_; }
  void SetButtonState(int state);
  // The section of both buttons; empty: the scroll-bar button sections.
  const std::string& ButtonSkin() const { return button_skin_; }
  void SetButtonSkin(const std::string& section);
  bool Pressed() const { return pressed_; }

  // Paints button 0 (top), 1 (left), 2 (bottom) or 3 (right) into a 24-bit bitmap of one
  // button's size; buttons 2 and 3 take the rest of the control beside the first.
  void PaintButton(TBitmap* bmp, int button);
  RECT FirstButtonRect();
  // The position at which the first or second button can go no further.
  int FirstLimit() const;
  int SecondLimit() const;

 protected:
  void WndProc(TMessage& message) override;

 private:
  TsSkinManager* Manager();
  void PaintSkinned(HDC dc);
  bool Vertical() const { return Orientation() == udVertical; }
  bool AtLimit(int button);
  void HitTest(POINT screen);
  void PressButton();
  // The map's handlers; the booleans say the message was handled whole.
  void SkinCmd(TMessage& message);
  void WMPrint(TMessage& message);
  bool WMPaint(TMessage& message);
  void WMLButtonUp(TMessage& message);
  bool MouseMessage(TMessage& message);

  bool show_inaccessibility_ = true;
  TsDisabledKind disabled_kind_{dkBlended};
  int button_state_ = 0;
  std::string button_skin_;
  bool pressed_ = false;
};

}  // namespace kw
