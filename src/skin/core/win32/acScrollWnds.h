// The kinds of scroll window that skin more than the bars: TacBaseWnd keeps the skin's picture
// of the whole window (border and background), TacEditWnd gives edits and the windows like them
// the skin's border and colours, and the two trees their backgrounds. The list view, the grids
// and the MDI client have units of their own (acListViewWnd, acGridWnd, acMDIWnd).
#pragma once

#include <memory>

#include "gui/GdiHandle.h"
#include "skin/core/win32/acSBUtils.h"

namespace kw {

class TWinControl;

// Adds the skin cache of the whole window (border and background) to the bars.
class TacBaseWnd : public TacScrollWnd {
 public:
  void WndProc(TMessage& message) override;

 protected:
  using TacScrollWnd::TacScrollWnd;
  // Rebuilds the cache when the background changed.
  void RebuildCache();
  // Rebuild-if-changed: the skin's colours first when not yet applied.
  void RebuildIfChanged();
  // The window's frame (Edge thick) from the cache to the DC, after the border was painted.
  void CopyBorder(HDC dc);
  int Edge() const { return LeftEdge; }
  TWinControl* Control() const;
  bool HasCache() const;
  // The window's rectangle moved to (0, 0).
  RECT WindowBounds() const;

 private:
  void SkinCommand(TMessage& message);
  void SkinRemoved(TMessage& message);
  void SkinUpdated();
  void WMSize(TMessage& message);
  void WMScroll(TMessage& message);
  void WMEnable(TMessage& message);
};

class TacEditWnd : public TacBaseWnd {
 public:
  TColor StdColor = clWindow;
  TColor StdFontColor = clWindowText;
  ~TacEditWnd() override;

  void SaveStdParams() override;
  void RestoreStdParams() override;
  void SetSkinParams() override;
  void WndProc(TMessage& message) override;

 protected:
  using TacBaseWnd::TacBaseWnd;
  // WM_PRINT: border and bars, then the client drawn inside them.
  void PrintWindow(TMessage& message);
  // Paints into the client part of a DC the window prints into: the origin moved inside the
  // border, clipped to the client, restored afterwards. Nothing without a cache.
  template <class F>
  void InClientPart(HDC dc, F&& paint);
  // The bar's position set to its tracked one (plus ahead) without a redraw.
  void SetBarPos(TacScrollBar* bar, int ahead);
  // WM_NCPAINT: unless the parent is updating, the border from the cache (rebuilt when it
  // changed) and the bars into the window DC; with Print the window prints its client between.
  enum class TClientPrint { Leave, Print };
  void PaintNonClient(TMessage& message, TClientPrint client);

 private:
  void EnterClientPart(HDC dc);
  void SkinCommand(TMessage& message);
  void WMEraseBkgnd(TMessage& message);
  void WMScroll(TMessage& message);
  void WMSize(TMessage& message);
  void ContentChanged(TMessage& message);
  void WMKeyOrClick(TMessage& message);
};

class TacTreeViewWnd : public TacEditWnd {
 public:
  ~TacTreeViewWnd() override;
  // The tree keeps the skin's colours until it is made again.
  void RestoreStdParams() override {}
  void SetSkinParams() override;
  void WndProc(TMessage& message) override;

 protected:
  using TacEditWnd::TacEditWnd;

 private:
  void WMEraseBkgnd(TMessage& message);
};

// A virtual tree paints its client itself: its frame is drawn around what it prints.
class TacVirtualTreeViewWnd : public TacEditWnd {
 public:
  ~TacVirtualTreeViewWnd() override;
  void WndProc(TMessage& message) override;

 protected:
  using TacEditWnd::TacEditWnd;

 private:
  void WMPrint(TMessage& message);
};

// For skinned list and tree views: a scroll window while skinned, none otherwise.
void UpdateEditScrollWnd(TsCommonData* skinData, std::unique_ptr<TacScrollWnd>& wnd);
void UpdateTreeScrollWnd(TsCommonData* skinData, std::unique_ptr<TacScrollWnd>& wnd);

template <class F>
void TacEditWnd::InClientPart(HDC dc, F&& paint) {
  if (!HasCache()) return;
  const TSavedDC saved(dc);
  EnterClientPart(dc);
  paint();
}

}  // namespace kw
