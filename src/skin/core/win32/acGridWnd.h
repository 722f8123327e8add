// The scroll window of a grid known by the properties it publishes: its fixed, title and footer
// colours follow the skin, each only when the grid publishes it, and a data grid's records
// follow the thumb.
#pragma once

#include <memory>

#include "skin/core/win32/acScrollWnds.h"

namespace kw {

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
  void WndProc(TMessage& message) override;

 protected:
  using TacEditWnd::TacEditWnd;

 private:
  // The grid class whose fixed cells and columns have fonts of their own.
  bool IsAdvGrid() const;
  // The colours of the title fonts, the columns' header fonts, fonts and colours.
  void SetColumnColors(TColor headerFont, TColor font, TColor color);
  void WMNCPaint(TMessage& message);
  void WMVScroll(TMessage& message);
  void WMPrint(TMessage& message);
  void WMPaint(TMessage& message);
  void WMWindowPosChanged(TMessage& message);
};

// The grids recognised through a published "OptionsEh".
class TacGridEhWnd : public TacGridWnd {
 public:
  ~TacGridEhWnd() override;

 protected:
  using TacGridWnd::TacGridWnd;
};

}  // namespace kw
