// The skinned list view. The list draws its own items; the skin gives it its section's colours,
// its background, skinned scroll bars and border (a subclassing scroll window) and, in report
// view, a column header painted item by item from the skin: a hot column under the mouse, a
// pressed column shifted by a pixel. A bound caption label can stand beside it.
#pragma once

#include <memory>

#include "gui/ListView.h"
#include "gui/MessageHook.h"
#include "skin/controls/sControlShared.h"
#include "skin/controls/sLabel.h"
#include "skin/core/win32/sCommonData.h"

namespace kw {

class TacScrollWnd;

class TsCustomListView : public TCustomListView, private TsSkinChangeSteps {
 public:
  explicit TsCustomListView(TComponent* owner);
  ~TsCustomListView() override;
  void AfterConstruction() override;

  TsCommonData* SkinData() { return skin_data_.get(); }
  TsBoundLabel* BoundLabel() { return bound_label_.get(); }
  // Whether a column under the mouse is painted hot.
  bool HighlightHeaders() const { return highlight_headers_; }
  void SetHighlightHeaders(bool value) { highlight_headers_ = value; }
  TacScrollWnd* ScrollWnd() const { return scroll_wnd_.get(); }
  // The subclassed column header, or nullptr.
  HWND HeaderHandle() const { return header_; }
  int HotColumn() const { return hot_column_; }
  int PressedColumn() const { return pressed_column_; }
  // The sum of the column widths; a width past 999 999 either way, which no real column has,
  // ends the sum.
  int TotalColumnWidth();
  // Paints the header's items (and the empty area right of them) into the DC.
  void PaintHeader(HDC dc);

 protected:
  void Loaded() override;
  void WndProc(TMessage& message) override;

 private:
  void HookHeader(HWND header);
  void HeaderWndProc(TMessage& message);
  void PaintHeaderItem(HDC dc, const RECT& rect, int index);
  void PrintHeader(HDC dc, LPARAM flags);
  void RepaintHeader();
  // The header item under a screen point (display order with FullDrag); -2 for none.
  int ColumnAt(POINT screen);
  void BackgroundDraw(TCustomListView* sender, const RECT& rect, TCustomDrawStage stage, bool& defaultDraw);
  void PrepareCache();
  bool Textured();
  void RepaintTextured(bool forced);
  // Follows a dragged thumb of the skinned scroll bars to the position it is dragged to.
  void ScrollToThumb(bool vertical);
  // WM_PAINT through a picture of the part to paint.
  void PaintBuffered(TMessage& message);
  void BeforeSkinChange(int code) override;
  void AfterSkinChange(int code) override;
  void SkinRemoved();
  void SkinUpdated();
  // The list, its frame and its header invalidated.
  void RedrawWhole();
  // The map and its handlers; the booleans say the message was handled whole.
  void WMParentNotify(TMessage& message);
  bool WMEraseBkgnd(TMessage& message);
  bool SkinnedMessage(TMessage& message);
  void DefaultHandling(TMessage& message);
  void AfterDefaultHandling(TMessage& message);
  void AfterMovedOrShown(TMessage& message);
  void AfterStyleChanged();
  void AfterScrolled(TMessage& message);
  void ForgetHotColumn();
  void TakeSkinColors();
  void UpdateScrollWndKeepingColors();
  bool Skinned() { return skin_data_->Skinned(); }

  std::unique_ptr<TsCommonData> skin_data_;
  std::unique_ptr<TsBoundLabel> bound_label_;
  std::unique_ptr<TacScrollWnd> scroll_wnd_;
  TMessageHook header_hook_;
  HWND header_ = nullptr;
  HDC print_dc_ = nullptr;
  int pressed_column_ = -1;
  int hot_column_ = -2;
  bool highlight_headers_ = true;
  bool header_mouse_down_ = false;
  bool loading_ = true;
  bool painting_ = false;            // inside the list's WM_PAINT
  bool background_erased_ = false;   // this paint's erase copied the textured background
  bool beginning_buffered_paint_ = false;
  std::unique_ptr<TBitmap> paint_buffer_;
  int header_height_ = 0;
  TLVAdvancedCustomDrawEvent saved_custom_draw_;
};

class TsListView : public TsCustomListView {
 public:
  explicit TsListView(TComponent* owner) : TsCustomListView(owner) {}
};

}  // namespace kw
