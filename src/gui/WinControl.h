#pragma once
// TWinControl: a control with a window. The window is made on demand from CreateParams, in a
// class of the control's own that superclasses the standard class it wraps, so WindowProc sees
// the window's first message. It holds child controls, aligns them, routes mouse messages to its
// graphic children, paints them, reflects notifications back to the child that sent them
// (WM_COMMAND -> CN_COMMAND ...), and takes part in focus and keyboard navigation.
#include <windows.h>

#include <vector>

#include "base/Exceptions.h"
#include "gui/Control.h"
#include "gui/WindowClass.h"

namespace kw {

class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

class TWinControl : public TControl {
 public:
  // CM_ENABLEDCHANGED's LParam when the window was enabled or disabled from outside (WM_ENABLE).
  static constexpr LPARAM kEnabledFromOutside = 1;

  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  void BeforeDestruction() override;

  // The window, made when first asked for.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded() { Handle(); }
  // Makes the windows of this hidden control and of its visible children ahead of its showing:
  // showing it later then shows one window instead of making them all.
  void MakeWindowsAhead();
  // The window a parentless control lives in (a control placed on a foreign window).
  HWND ParentWindow() const { return parent_window_; }
  void SetParentWindow(HWND wnd);
  // Destroys and makes the window again, keeping the text (through CM_RECREATEWND).
  void RecreateWnd();
  // Sets a value the window is made with (a style): a change makes the window again.
  template <class T>
  void SetWindowParam(T& field, T value) {
    if (field == value) return;
    field = value;
    RecreateWnd();
  }
  // Whether the window is shown (its own Visible and that of every parent).
  bool Showing() const { return showing_; }
  // The procedure of the superclassed standard class (DefWindowProcA for own classes).
  WNDPROC DefWndProc() const { return def_wnd_proc_; }
  void SetDefWndProc(WNDPROC proc) { def_wnd_proc_ = proc; }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(index); }
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // Puts a child on top of its siblings; its window stays (and keeps its state).
  void BringControlToFront(TControl* control);
  bool ContainsControl(TControl* control) const;
  // The visible child at a client point, topmost first; graphic children only unless asked.
  TControl* ControlAtPos(POINT p, bool allowDisabled, bool allowWinControls = false);
  // Passes a message to each child until one answers with a non-zero Result.
  void Broadcast(TMessage& message);
  // Performs a message on every child with this control's state (parent colour, font ...).
  void NotifyControls(UINT msg);

  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool value);
  int TabOrder() const;
  void SetTabOrder(int order);
  void GetTabOrderList(std::vector<TWinControl*>& list);
  bool Focused();
  virtual bool CanFocus();
  virtual void SetFocus();
  // Moves the focus to the next (or previous) control in tab order after `current`.
  void SelectNext(TWinControl* current, bool forward, bool checkTabStop);
  TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop, bool checkParent);

  void DisableAlign() { ++align_level_; }
  void EnableAlign();
  // Aligns all children now (unless alignment is disabled or the control is loading).
  void Realign();
  bool Aligning() const { return align_level_ > 0; }
  // A child's alignment or bounds changed.
  void AlignControl(TControl* control);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int width);
  bool ParentBackground() const { return ControlStyle().Contains(csParentBackground); }
  void SetParentBackground(bool value);

  TBrush* Brush() { return &brush_; }
  // Paints the control and its children into a DC at (x, y), as WM_PRINT does.
  void PaintTo(HDC dc, int x, int y);

  void SetBounds(int left, int top, int width, int height) override;
  RECT ClientRect() override;
  POINT ClientOrigin() override;
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void SetEnabled(bool enabled) override;

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 protected:
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  void Loaded() override;

  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  void CreateHandle();
  void DestroyHandle();
  // A client size set while the control loads and has no window is kept for the window's making
  // (the frame around it is known only then): a form's window is made after its components.
  bool StoresClientSize() const { return !handle_ && IsLoading(); }
  // Creates the windows of a showing control and shows or hides it (CM_SHOWINGCHANGED).
  void UpdateShowing();
  void UpdateControlState();
  // Reads the window's position back after the system moved or sized it.
  void UpdateBounds();
  // A child window moved, sized, shown or hidden leaves the erasing of what it uncovers to the
  // next paint: otherwise the system erases its parent and all the parent holds at once, again
  // for each child a layout moves.
  UINT ChildEraseFlag() const;

  virtual void AlignControls(TControl* control, RECT& rect);
  virtual void AdjustClientRect(RECT& rect);
  virtual void PaintWindow(HDC dc);
  void PaintHandler(TMessage& message);
  void PaintControls(HDC dc, TControl* first);

  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void DoEnter();
  virtual void DoExit();

  // Handlers; each ends in TWinControl's or TControl's Dispatch where it passes the message on.
  void WMPaint(TMessage& message);
  void WMEraseBkgnd(TMessage& message);
  void WMSize(TMessage& message);
  void WMMove(TMessage& message);
  void WMSetFocus(TMessage& message);
  void WMKillFocus(TMessage& message);
  void WMSetCursor(TMessage& message);
  void WMKey(TMessage& message);
  void WMChar(TMessage& message);
  void WMMouseWheel(TMessage& message);
  void WMMouseLeave(TMessage& message);
  void WMPrintClient(TMessage& message);
  // Sends WM_COMMAND, WM_NOTIFY, WM_DRAWITEM ... back to the child window they came from.
  void ReflectToChild(TMessage& message, HWND child);
  void CNKeyDown(TMessage& message);
  void CNChar(TMessage& message);
  void CNCtlColor(TMessage& message);
  void CMShowingChanged(TMessage& message);
  void CMVisibleChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void CMColorChanged(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMRecreateWnd(TMessage& message);
  void CMFocusChanged(TMessage& message);
  void CMDialogKeyOrChar(TMessage& message);
  void CMEnterExit(TMessage& message);
  void CMInvalidate(TMessage& message);
  void CMSysColorChange(TMessage& message);
  void WMSysColorChange(TMessage& message);
  void WMEnable(TMessage& message);

 private:
  friend class TControl;
  friend LRESULT CALLBACK ControlWindowProcedure(HWND, UINT, WPARAM, LPARAM);
  void AttachHandle(HWND wnd);
  void DetachHandle();
  // Routes a mouse message to the graphic child under it (or holding the capture).
  bool IsControlMouseMsg(TMessage& message);
  void TrackMouse(TMessage& message);
  bool CanCreateHandle() const;

  HWND handle_ = nullptr;
  HWND parent_window_ = nullptr;
  SIZE wanted_client_{-1, -1};  // see StoresClientSize
  WNDPROC def_wnd_proc_ = DefWindowProcA;
  bool showing_ = false;
  bool tracking_leave_ = false;
  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tab_list_;
  bool tab_stop_ = false;
  int align_level_ = 0;
  int border_width_ = 0;
  TBrush brush_;
};

// The control that owns a window of the layer, or nullptr.
TWinControl* FindControl(HWND wnd);
// The control that owns the window or the nearest of its parents.
TWinControl* FindControlOrAncestor(HWND wnd);

// Nested BeginUpdate/EndUpdate of a control's items: redrawing stops at the outermost begin and
// resumes, with one repaint, at the matching end. `count` is the caller's nesting counter.
void BeginRedrawLock(TWinControl& control, int& count);
void EndRedrawLock(TWinControl& control, int& count);

}  // namespace kw
