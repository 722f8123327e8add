// The scroll window of a list view: the edit's border and bars, a thumb drag that scrolls the
// list by whole rows, and the column header (the list's child window of class "SysHeader32")
// painted from the skin in report view, its hook following the header window as it comes and goes.
#pragma once

#include <memory>

#include "gui/MessageHook.h"
#include "skin/core/win32/acScrollWnds.h"

namespace kw {

class TacListViewWnd : public TacEditWnd {
 public:
  HWND HeaderHandle = nullptr;
  int HotColumn = -1;
  int HeaderHeight = 0;
  bool HeaderPressed = false;
  ~TacListViewWnd() override;

  void RestoreStdParams() override;
  void WndProc(TMessage& message) override;

 protected:
  using TacEditWnd::TacEditWnd;
  void Create(bool repaint) override;

 private:
  void SkinCommand(TMessage& message);
  void WMHScroll(TMessage& message);
  void WMVScroll(TMessage& message);
  // A vertical thumb drag: the list scrolls by the rows the position moved.
  void ScrollRowsToTrack();
  void WMStyleChanged(TMessage& message);
  void WMParentNotify(TMessage& message);
  void WMPrint(TMessage& message);

  void HookHeader(HWND header);
  void UnhookHeader();
  void HeaderWndProc(TMessage& message);
  void HeaderNCDestroy(TMessage& message);
  void HeaderPaint(TMessage& message);
  void HeaderLButtonUp(TMessage& message);
  void HeaderLButtonDown(TMessage& message);
  void PaintHeader(HDC dc);
  void PaintHeaderItem(HDC dc, const RECT& r, int index);
  bool ReportView() const;
  bool ColumnClick() const;

  TMessageHook header_hook_;
};

}  // namespace kw
