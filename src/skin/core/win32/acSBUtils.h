// Skinned scroll bars and skinned client areas for standard windows, by subclassing.
//
// A TacScrollWnd is bound to one window through the window property "ACSBSC". It takes the
// window's scroll bars out of the system's non-client calculation, reserves the same space
// itself, and paints, hit-tests and drives the bars from the skin. The bars' data stay the
// window's own: range, page and position are always read back with GetScrollInfo, and scrolling
// is always done by sending the window its own WM_HSCROLL / WM_VSCROLL, each between
// SKC_REDRAWOFF and SKC_REDRAWON. The descendants skin the rest of a kind of window: the border
// and colours of edits, a list view's column header, a tree's background, the MDI client area.
//
// The window procedure is chained through the class library's message hooks, so other
// subclassers may come and go in any order. Only one bar can be hot or pressed at a time over
// all these windows; a press holds the mouse capture and ends when the button is released or
// the capture is lost. GUI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "base/Object.h"
#include "gui/MessageHook.h"
#include "gui/Messages.h"
#include "skin/core/sConst.h"

namespace kw {

class TBitmap;
class TCustomForm;
class TsCommonData;
class TsSkinManager;
class TacScrollWnd;

// The property that binds a window to its TacScrollWnd.
inline constexpr char ScrollWndProp[] = "ACSBSC";
// The length of one arrow button when neither the bar nor the skin says otherwise.
inline constexpr int DefArrowLength = 16;
// Timers on subclassed windows: hover, the first repeat of a held press, the repeats after it.
inline constexpr UINT_PTR HoverTimerId = 0xFFF2, FirstRepeatTimerId = 0xFFFD, RepeatTimerId = 0xFFFE;
inline constexpr UINT HoverTimerMs = 20, FirstRepeatMs = 300, RepeatMs = 55;

// Portions of a bar; the codes are the scroll codes sent for them.
inline constexpr int spNone = -1, spArrowLow = 0, spArrowHigh = 1, spPageLow = 2, spPageHigh = 3, spThumb = 5;

// One scroll bar of a subclassed window.
class TacScrollBar {
 public:
  TacScrollBar(TacScrollWnd* owner, int kind);

  std::uint16_t Flags = 0;  // 8: the window style asks for this bar
  bool Visible = false;     // shown now (decided by the non-client calculation)
  SCROLLINFO ScrollInfo{};
  // Negative values are multiples of the default: -n × 16 for the arrow, -n × the system
  // metric for the thickness.
  std::int32_t ArrowLength = -1;
  std::int32_t Thickness = -1;
  std::uint16_t Kind;  // SB_HORZ or SB_VERT
  std::int32_t MinThumbSize;
  TacScrollWnd* Owner;

  // Reads the bar's range, page and position back from the window.
  void ReadInfo();
};

// Where the thumb of a bar lies, along the bar.
struct TacThumb {
  int Start = 0;
  int Length = 0;
};

class TacScrollWnd : public TObject {
 public:
  ~TacScrollWnd() override;

  HWND Handle = nullptr;
  std::unique_ptr<TacScrollBar> HorzBar, VertBar;
  bool ThumbTracking = false;
  bool LeftScrollBar = false;  // WS_EX_LEFTSCROLLBAR: the vertical bar stands at the left
  int LeftEdge = 0, RightEdge = 0, TopEdge = 0, BottomEdge = 0;
  bool PreventStyleChange = false;
  TsSkinManager* SkinManager = nullptr;
  TsCommonData* SkinData = nullptr;
  bool SendingScroll = false;
  bool SkinParamsApplied = false;
  bool Destroyed = false;
  // For windows without a control: the section's colour.
  TColor WindowColor = clFuchsia;
  std::int32_t WindowValue = 0;

  // The procedure the hook replaced (and everything below it) is still in place.
  bool Hooked() const { return hook_.Installed() && !Destroyed; }

  virtual void SaveStdParams() {}
  virtual void RestoreStdParams() {}
  virtual void SetSkinParams() { SkinParamsApplied = true; }
  virtual void WndProc(TMessage& Message);

  // Passes a message to the procedure the hook replaced.
  void CallOldProc(TMessage& Message);
  LRESULT CallOldProc(UINT Msg, WPARAM WParam, LPARAM LParam);

  // Bar rectangles in screen coordinates; empty when the bar is not shown.
  RECT BarRect(const TacScrollBar* Bar) const;
  RECT CornerRect() const;
  bool GripShown() const;
  // Whether the system says the bar can be used.
  bool BarActive(const TacScrollBar* Bar) const;

  // Whether the object still exists after something that may run foreign code.
  std::weak_ptr<int> LifeToken() const { return life_; }

  // Hands its own skin state (one made when none was given) to the caller.
  std::unique_ptr<TsCommonData> ReleaseOwnSkinData();

 protected:
  // Binds to the window with the given skin state (or one of its own, section "EDIT").
  TacScrollWnd(HWND handle, TsCommonData* skinData, TsSkinManager* skinManager);
  // The second half of making one: saves the window's look, then hooks the window.
  virtual void Create(bool Repaint);

  template <class T>
  friend std::unique_ptr<T> NewScrollWnd(HWND handle, TsCommonData* skinData, TsSkinManager* skinManager,
                                         bool repaint);
  friend void InitScrollHook(TacScrollWnd* Wnd, HWND Handle, bool Repaint);
  friend void RemoveScrollHook(HWND Handle, bool FreeObject, bool Repaint, std::unique_ptr<TacScrollWnd>& Wnd);
  friend void UnhookScrollWnd(TacScrollWnd* Wnd, bool Repaint);

 private:
  void NcCalcSize(TMessage& Message);
  void NcHitTest(TMessage& Message);
  void NcMouseMove(TMessage& Message);
  void ButtonDown(TMessage& Message);
  void MouseMove(TMessage& Message);
  void ButtonUp(TMessage& Message);
  void Timer(TMessage& Message);
  // Ends a press: its timers, a drag with its last position, the end of the scroll.
  void EndPress(bool releaseCapture);
  void DragThumb(POINT screen);

  TMessageHook hook_;
  std::unique_ptr<TsCommonData> own_skin_data_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Makes a scroll window of kind T on the window and hooks it.
template <class T>
std::unique_ptr<T> NewScrollWnd(HWND handle, TsCommonData* skinData, TsSkinManager* skinManager, bool repaint) {
  std::unique_ptr<T> wnd(new T(handle, skinData, skinManager));
  wnd->Create(repaint);
  return wnd;
}

void InitScrollHook(TacScrollWnd* Wnd, HWND Handle, bool Repaint);
// Unhooks the window (when still hooked) and, with FreeObject, frees the object.
void RemoveScrollHook(HWND Handle, bool FreeObject, bool Repaint, std::unique_ptr<TacScrollWnd>& Wnd);
// Takes the hook off the window and restores its look; the object stays, Destroyed.
void UnhookScrollWnd(TacScrollWnd* Wnd, bool Repaint);
void RefreshFrame(HWND Handle, bool Repaint);
TacScrollWnd* GetScrollWnd(HWND Handle);
TacScrollBar* GetScrollBarOf(HWND Handle, int Kind);
// Which: 0 horizontal, 1 vertical, 3 both; false when the window has no scroll window.
bool SetMinThumbSize(HWND Handle, int Which, int Size);
void RefreshScrolls(TacScrollWnd* Wnd, bool Repaint);
// While a thumb drag sends SB_THUMBTRACK: the position it sent before, and the whole position it
// sends now (the message carries only its low 16 bits).
int LastThumbPos();
int TrackedThumbPos();
// For skinned list and tree views: a scroll window while skinned, none otherwise.
void UpdateEditScrollWnd(TsCommonData* SkinData, std::unique_ptr<TacScrollWnd>& Wnd);
void UpdateTreeScrollWnd(TsCommonData* SkinData, std::unique_ptr<TacScrollWnd>& Wnd);

// Thickness across the bar; with !Thickness the arrow length, from the skin when UseSkin.
int GetScrollMetric(const TacScrollBar* Bar, bool Thickness, bool UseSkin);
// The thumb of a bar of `length` pixels along it.
TacThumb ThumbOf(const TacScrollBar* Bar, int length);
// The portion at `p` along a bar spanning [start, end); -1 outside every portion.
int PortionAt(const TacScrollBar* Bar, int start, int end, int p);
// The position a thumb drag gives for a thumb start inside a track.
int DragPosition(const SCROLLINFO& Info, int thumbStart, int trackStart, int trackLength, int thumbLength,
                 int keep);
// Paints the bars (and the corner) into the DC, or the window DC when DC is 0; DragPos -1 is none.
LRESULT PaintScrollBars(TacScrollWnd* Wnd, HWND Handle, HDC DC, int DragPos, LPARAM Region);

// ----- The kinds of window -----

// Adds the skin cache of the whole window (border and background) to the bars.
class TacBaseWnd : public TacScrollWnd {
 public:
  void WndProc(TMessage& Message) override;

 protected:
  using TacScrollWnd::TacScrollWnd;
  template <class T>
  friend std::unique_ptr<T> NewScrollWnd(HWND, TsCommonData*, TsSkinManager*, bool);
  // Rebuilds the cache when the background changed.
  void RebuildCache();
  // Rebuild-if-changed: the skin's colours first when not yet applied.
  void RebuildIfChanged();
  // The window's frame (Edge thick) from the cache to the DC, after the border was painted.
  void CopyBorder(HDC DC);
  int Edge() const { return LeftEdge; }
};

class TacEditWnd : public TacBaseWnd {
 public:
  TColor StdColor = clWindow;
  TColor StdFontColor = clWindowText;
  ~TacEditWnd() override;

  void SaveStdParams() override;
  void RestoreStdParams() override;
  void SetSkinParams() override;
  void WndProc(TMessage& Message) override;

 protected:
  using TacBaseWnd::TacBaseWnd;
  template <class T>
  friend std::unique_ptr<T> NewScrollWnd(HWND, TsCommonData*, TsSkinManager*, bool);
  // WM_PRINT: border and bars, then the client drawn inside them.
  void PrintWindow(TMessage& Message, bool client);
  // Moves the DC's origin inside the border and clips it to the client part; gives the saved
  // DC state to restore (0 without a cache).
  int EnterClientPart(HDC dc);
  // The bar's position set to its tracked one (plus Ahead) without a redraw.
  void SetBarPos(TacScrollBar* Bar, int Ahead);
};

class TacListViewWnd : public TacEditWnd {
 public:
  HWND HeaderHandle = nullptr;
  int HotColumn = -1;
  int HeaderHeight = 0;
  bool HeaderPressed = false;
  ~TacListViewWnd() override;

  void RestoreStdParams() override;
  void WndProc(TMessage& Message) override;

 protected:
  using TacEditWnd::TacEditWnd;
  template <class T>
  friend std::unique_ptr<T> NewScrollWnd(HWND, TsCommonData*, TsSkinManager*, bool);
  void Create(bool Repaint) override;

 private:
  void HookHeader(HWND header);
  void UnhookHeader();
  void HeaderWndProc(TMessage& Message);
  void PaintHeader(HDC DC);
  void PaintHeaderItem(HDC DC, const RECT& R, int Index);
  bool ReportView() const;
  bool ColumnClick() const;

  TMessageHook header_hook_;
};

class TacTreeViewWnd : public TacEditWnd {
 public:
  ~TacTreeViewWnd() override;
  // The tree keeps the skin's colours until it is made again.
  void RestoreStdParams() override {}
  void SetSkinParams() override;
  void WndProc(TMessage& Message) override;

 protected:
  using TacEditWnd::TacEditWnd;
  template <class T>
  friend std::unique_ptr<T> NewScrollWnd(HWND, TsCommonData*, TsSkinManager*, bool);
};

// A grid known by the properties it publishes: its fixed, title and footer colours follow the
// skin, each only when the grid publishes it.
class TacGridWnd : public TacEditWnd {
 public:
  TColor StdFixedColor = clBtnFace;
  TColor StdFooterColor = clWindow;
  TColor StdFooterCellColor = clWindow;
  TColor StdTitleFontColor = clWindowText;
  TColor StdTitleColor = clBtnFace;
  TColor StdIndicatorIconColor = clWindowText;
  ~TacGridWnd() override;

  void SaveStdParams() override;
  void RestoreStdParams() override;
  void SetSkinParams() override;
  void WndProc(TMessage& Message) override;

 protected:
  using TacEditWnd::TacEditWnd;
  template <class T>
  friend std::unique_ptr<T> NewScrollWnd(HWND, TsCommonData*, TsSkinManager*, bool);

 private:
  // The grid class whose fixed cells and columns have fonts of their own.
  bool IsAdvGrid() const;
  // The colours of the title fonts, the columns' header fonts, fonts and colours.
  void SetColumnColors(TColor headerFont, TColor font, TColor color);
};

// The grids recognised through a published "OptionsEh".
class TacGridEhWnd : public TacGridWnd {
 public:
  ~TacGridEhWnd() override;

 protected:
  using TacGridWnd::TacGridWnd;
  template <class T>
  friend std::unique_ptr<T> NewScrollWnd(HWND, TsCommonData*, TsSkinManager*, bool);
};

// A virtual tree paints its client itself: its frame is drawn around what it prints.
class TacVirtualTreeViewWnd : public TacEditWnd {
 public:
  ~TacVirtualTreeViewWnd() override;
  void WndProc(TMessage& Message) override;

 protected:
  using TacEditWnd::TacEditWnd;
  template <class T>
  friend std::unique_ptr<T> NewScrollWnd(HWND, TsCommonData*, TsSkinManager*, bool);
};

// The MDI client window of an MDI parent form: its area comes from the form's picture.
class TacMDIWnd : public TacBaseWnd {
 public:
  ~TacMDIWnd() override;
  TCustomForm* Form = nullptr;
  TsCommonData* FormSkinData = nullptr;

  void WndProc(TMessage& Message) override;

 protected:
  using TacBaseWnd::TacBaseWnd;
  template <class T>
  friend std::unique_ptr<T> NewScrollWnd(HWND, TsCommonData*, TsSkinManager*, bool);

 private:
  bool ChildMaximized();
  // The client's origin inside the form's picture.
  POINT OffsetInForm() const;
};

}  // namespace kw
