// The skinned page control and its tab sheets. The page body is painted from the control's
// section (by tab position), each tab from a tab section chosen by Style and TabPosition, and a
// single-line strip with tabs out of view scrolls by its own skinned up-down instead of the
// system's arrows. A sheet has no picture of its own: it shows its piece of the page control's.
// Tabs turn hot under the mouse with HotTrack, and page changes can fade.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "gui/PageControl.h"
#include "skin/controls/sControlShared.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/sConst.h"

namespace kw {

class TsUpDown;
class TsSkinManager;
class TCustomImageList;
class TsTabSheet;
struct THintInfo;

class TsPageControl : public TPageControl, private TsSkinChangeSteps {
 public:
  explicit TsPageControl(TComponent* owner);
  ~TsPageControl() override;
  void AfterConstruction() override;

  TsCommonData* SkinData() { return skin_data_.get(); }
  TacAnimatEvents AnimatEvents{aeGlobalDef};
  // The own tab scroller, while one is needed.
  TsUpDown* UpDown() const { return up_down_; }
  // The page whose tab is painted hot; -1 for none.
  int HotTab() const { return hot_tab_; }
  // The section the page body was last painted from.
  const std::string& PageSection() const { return page_section_; }

  // The tab of a page (empty when its tab is hidden), in client coordinates.
  RECT PageTabRect(int page);
  // The strip the tabs stand in, and the rest of the control.
  RECT TabsRect();
  RECT PageRect();
  // A page's tab as the skin paints it: a little larger when active.
  RECT SkinTabRect(int page, bool active);
  // The page whose tab lies under a client point; -1 for none.
  int TabAtPoint(POINT p);
  // The row (1 upward) a page's tab stands in.
  int TabRow(int page);
  // Pages whose tab is hidden beyond the strip's ends (0 for tabs at the sides).
  int HiddenTabs();
  // Frees, places or makes the own up-down as the strip needs.
  void CheckUpDown();

 protected:
  void Loaded() override;
  void CreateWnd() override;
  void WndProc(TMessage& message) override;
  void UpdateActivePage() override;

 private:
  friend class TsTabSheet;

  // The pages hear every skin change too.
  TWinControl* SkinChildren() override { return this; }
  void AfterSkinChange(int code) override;
  void RedrawWhole();
  void ParentUpdated();
  // The maps and their handlers; the booleans say the message was handled whole.
  bool AnswerAnySkinCmd(TMessage& message);
  bool SkinnedMessage(TMessage& message);
  bool BeforeDefaultHandling(TMessage& message);
  void AfterDefaultHandling(TMessage& message);
  void FocusChanged(TMessage& message);
  bool CNNotify(TMessage& message);
  void SelectionChanging(TMessage& message, bool fade);
  void SelectionChanged(TMessage& message, bool fade);
  bool Skinned() { return skin_data_->Skinned(); }
  int VisibleTabCount();
  // The cache holds the control's picture at its present size.
  bool CacheBuilt();
  std::string BodySection();
  // The tab's section and border image; -1 when it has none.
  void TabSection(int page, std::string& name, int& section, int& mask);
  // Draws a page's tab in a state (0 normal, 1 hot, 2 active) at its place of the DC.
  void DrawSkinTab(int page, int state, HDC dc);
  // A tab's caption as it is drawn: its text and image in the part of the tab that shows.
  struct TTabCaption {
    TsSkinManager* manager = nullptr;
    TCanvas* canvas = nullptr;
    TTabSheet* sheet = nullptr;
    std::string text;
    RECT shown{};      // in the tab's bitmap
    int state = 0;     // as DrawSkinTab's
    int section = -1;  // the tab's section, -1 for none
    SIZE extent{};     // of the text
    TCustomImageList* images = nullptr;  // nullptr when the sheet shows no image
    SIZE imageSize{};
  };
  // Where a tab's caption is centred, in the tab's bitmap; `thickness` is the caption's height
  // (across the strip for side tabs too).
  RECT CaptionArea(int page, int state, const RECT& tab, int thickness);
  void DrawCaption(int page, int state, TBitmap* bmp, const RECT& tab);
  void DrawLevelCaption(const TTabCaption& caption);
  void DrawSideCaption(TTabCaption caption);
  void PlaceSideCaption(const TTabCaption& caption, bool left, HDC dc);
  void PaintTabs();
  void PaintTabStrip(HDC dc);
  void PaintBody(HDC given, LPARAM lparam);
  // The body's picture brought up to date (repainted when anything under or in it changed).
  void UpdateBodyPicture();
  // A print of the control (a DC given with 1) takes the active page's at its place too.
  void PrintActivePage(HDC dc, LPARAM lparam);
  void RepaintTab(int page, int state);
  void PlaceUpDown();
  void UpDownClick(TObject* sender, int button);
  void SetUpDownRegion(bool redraw);
  void HideNativeUpDown();
  void SyncNativeHotTrack();
  bool ShowTabHint(THintInfo& info);
  void MouseMoved(POINT p);
  void MouseLeft();
  void NcPaint();

  std::unique_ptr<TsCommonData> skin_data_;
  TsUpDown* up_down_ = nullptr;
  int hot_tab_ = -1;
  bool item_size_changed_ = false;
  std::string page_section_;
  int last_visible_tabs_ = 0;
  bool checking_up_down_ = false;
};

// How a tab sheet's tab looks in the button styles.
class TsTabSkinData : public TPersistent {
 public:
  bool CustomColor = false;
  bool CustomFont = false;
  std::string SkinSection;
};

class TsTabSheet : public TTabSheet, public TacPaintedByParent {
 public:
  explicit TsTabSheet(TComponent* owner);
  ~TsTabSheet() override;

  TsTabSkinData* SkinData() { return skin_data_.get(); }
  // The section of the sheet's tab in the button styles; empty: "BUTTON" or "TOOLBUTTON".
  const std::string& ButtonSkin() const { return button_skin_; }
  void SetButtonSkin(const std::string& section);

 protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;

 private:
  TsPageControl* SkinnedPages();
  void PaintFromPages(HDC given);

  std::unique_ptr<TsTabSkinData> skin_data_;
  std::string button_skin_;
};

}  // namespace kw
