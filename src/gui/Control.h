#pragma once
// TControl: what every control has, windowed or not: parent, bounds, alignment and anchors,
// visibility, colour, font, text, mouse events and the message chain
//   WindowProc (replaceable) -> WndProc (virtual) -> Dispatch (by number) -> handler -> DefaultHandler.
// Perform sends a message straight into WindowProc.
#include <windows.h>

#include <memory>
#include <string>

#include "gui/Align.h"
#include "base/Color.h"
#include "base/PublishedProps.h"
#include "gui/Component.h"
#include "gui/GraphicsObjects.h"
#include "gui/Messages.h"
#include "base/Set.h"
#include "gui/MessageHook.h"

namespace kw {

class TWinControl;
class TBasicAction;
class TCanvas;

enum class TControlStyleItem {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
  csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
  csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground
};
using enum TControlStyleItem;
using TControlStyle = TSet<TControlStyleItem>;

enum class TControlStateItem {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating,
  csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking,
  csPaintWindow,  // PaintWindow's WM_PAINT is on its way through WindowProc
  csEnabling,     // the control itself enables or disables its window
  csSettingText   // WM_SETTEXT is being handled: the text changes once, whatever the window reports
};
using enum TControlStateItem;
using TControlState = TSet<TControlStateItem>;

// Holds a control state for a scope and clears it on every way out, exceptions included.
class TStateScope {
 public:
  TStateScope(TControlState& state, TControlStateItem item) : state_(state), item_(item) { state_.Include(item); }
  TStateScope(const TStateScope&) = delete;
  TStateScope& operator=(const TStateScope&) = delete;
  ~TStateScope() { state_.Exclude(item_); }

 private:
  TControlState& state_;
  TControlStateItem item_;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;
enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using enum TShiftStateItem;
using TShiftState = TSet<TShiftStateItem>;

enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
using enum TBiDiMode;

using TCursor = short;
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                         crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                         crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22,
                         crHSplit = -14, crVSplit = -15;

using TMouseEvent = TDelegate<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TDelegate<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TDelegate<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = TDelegate<void(TObject* Sender, char& Key)>;

struct TSizeConstraints {
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;  // 0: no limit
};

// The shift state of a mouse message's key flags, and of the keyboard now.
TShiftState MouseShiftState(WPARAM keys);
TShiftState KeyboardShiftState();

// Publishes Color, Font and ParentColor by name (base/PublishedProps); a class that publishes
// more adds its own in PublishProperties.
class TControl : public TComponent, public IPublished {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  void BeforeDestruction() override;

  // The replaceable window procedure; it starts at WndProc. Hook it with a TMessageHook, which
  // may be removed in any order.
  TWndMethod WindowProc;
  // Where TMessageHook installs its hooks on WindowProc.
  THookPoint& HookPoint();
  LRESULT Perform(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);
  void DefaultHandler(TMessage& message) override;
  void Dispatch(TMessage& message) override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  void SetBoundsRect(const RECT& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
  virtual void SetBounds(int left, int top, int width, int height);
  virtual RECT ClientRect();
  int ClientWidth() { return ClientRect().right; }
  int ClientHeight() { return ClientRect().bottom; }
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  virtual POINT ClientOrigin();
  POINT ClientToScreen(POINT p);
  POINT ScreenToClient(POINT p);
  TSizeConstraints& Constraints() { return constraints_; }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible here and in every parent up to a top-level window that shows.
  bool IsVisibleOnScreen() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool ParentColor() const { return parent_color_; }
  void SetParentColor(bool value);
  TFont* Font() { return &font_; }
  void SetFont(const TFont& font) { font_.Assign(font); }
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool value);

  // Caption and Text are one string: a windowed control's window text while it has a window.
  std::string Caption() { return Text(); }
  void SetCaption(const std::string& text) { SetText(text); }
  std::string Text();
  void SetText(const std::string& text);

  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool value);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  TControlStyle& ControlStyle() { return control_style_; }
  const TControlStyle& ControlStyle() const { return control_style_; }
  TControlState& ControlState() { return control_state_; }
  const TControlState& ControlState() const { return control_state_; }

  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* action);
  // The action's properties changed: take them over (CheckDefaults: only where still default).
  virtual void ActionChange(TObject* sender, bool checkDefaults);

  bool AutoSize() const { return auto_size_; }
  virtual void SetAutoSize(bool value);
  // Resizes to the content when AutoSize is on and CanAutoSize allows.
  virtual void AdjustSize();
  virtual bool CanAutoSize(int& newWidth, int& newHeight) { return true; }

  TBiDiMode BiDiMode() const { return bidi_mode_; }
  void SetBiDiMode(TBiDiMode mode);
  bool UseRightToLeftAlignment() const { return bidi_mode_ == bdRightToLeft; }
  bool UseRightToLeftReading() const { return bidi_mode_ != bdLeftToRight; }
  // DrawText flags adjusted for right-to-left controls.
  UINT DrawTextBiDiModeFlags(UINT flags) const;
  UINT DrawTextBiDiModeFlagsReadingOnly() const { return UseRightToLeftReading() ? DT_RTLREADING : 0; }

  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();

  virtual void Click();
  virtual void DblClick();

  // The mouse is held by this control (a graphic control holds it through its parent's window).
  bool MouseCapture();
  void SetMouseCapture(bool value);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  const TPublishedProps& PublishedProps() const override;

 protected:
  // Adds what this class publishes; an override adds its base's first.
  virtual void PublishProperties(TPublishedProps& props);
  virtual void WndProc(TMessage& message);
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void Resize();
  // Asks the parent to realign when this control's alignment or bounds changed.
  void RequestAlign();
  // Remembers the position relative to the parent's client size, for the anchors.
  void UpdateAnchorRules();
  void AnchorToParent(SIZE parentClient);
  virtual void VisibleChanging() {}
  // Sets the starting visibility of a control that is not shown yet, without messages.
  void InitVisible(bool visible) { visible_ = visible; }
  // The text of a control without a window.
  std::string& StoredText() { return text_; }
  void FontChanged(TObject* sender);
  // Only the font's colour changed (no CM_FONTCHANGED): the control shows the new colour.
  virtual void FontColorChanged() { Invalidate(); }

  // Message handlers; each passes on to the base class's Dispatch ("inherited").
  void WMLButtonDown(TMessage& message);
  void WMLButtonUp(TMessage& message);
  void WMLButtonDblClk(TMessage& message);
  void WMButton(TMessage& message, TMouseButton button);  // right and middle buttons
  void WMMouseMove(TMessage& message);
  void WMCancelMode(TMessage& message);
  void CMParentFontChanged(TMessage& message);
  void CMParentColorChanged(TMessage& message);
  void CMMouseEnter(TMessage& message);
  void CMMouseLeave(TMessage& message);
  void WMSetText(TMessage& message);

  friend class TWinControl;
  void SetBoundsQuiet(int left, int top, int width, int height) {
    left_ = left, top_ = top, width_ = width, height_ = height;
  }

 private:
  // MouseDown or MouseUp for a button message, with its shift state.
  void MouseEvent(TMouseButton button, TMessage& message);

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TSizeConstraints constraints_;
  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  RECT anchor_bounds_{};
  SIZE anchor_parent_{};
  bool visible_ = true;
  bool enabled_ = true;
  mutable std::unique_ptr<TPublishedProps> published_;  // made when first asked for
  TColor color_ = clWindow;
  bool parent_color_ = true;
  TFont font_;
  bool parent_font_ = true;
  std::string text_;
  std::string hint_;
  bool show_hint_ = false;
  TCursor cursor_ = crDefault;
  TControlStyle control_style_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState control_state_;
  TBasicAction* action_ = nullptr;
  bool auto_size_ = false;
  TBiDiMode bidi_mode_ = bdLeftToRight;
  std::unique_ptr<THookPoint> hook_point_;
};

// The control the mouse is over, as the layer tracks it for CM_MOUSEENTER / CM_MOUSELEAVE.
TControl* MouseControl();
// Makes `control` the one under the mouse: CM_MOUSELEAVE to the old one, CM_MOUSEENTER to it.
void SetMouseControl(TControl* control);
// The graphic control that holds the mouse through its parent's capture, or the windowed one
// whose window has the capture.
TControl* CaptureControl();
void SetCaptureControl(TControl* control);

}  // namespace kw
