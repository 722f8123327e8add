#pragma once
// Tab controls over the common controls' SysTabControl32, and the page control: one tab sheet
// (a container) per page, the tab strip showing the sheets whose TabVisible is set.
// Setting ActivePage from code changes the page quietly; a user's tab click asks OnChanging,
// then changes the page and reports OnChange. A sheet hears OnShow each time it becomes the page
// on show, the form's first showing included.
#include <vector>

#include "gui/WinControl.h"

namespace kw {

class TCustomImageList;
class TPageControl;

enum class TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
using enum TTabPosition;
enum class TTabStyle { tsTabs, tsButtons, tsFlatButtons };
using enum TTabStyle;

using TTabChangingEvent = TDelegate<void(TObject* Sender, bool& AllowChange)>;
class TCustomTabControl;
using TDrawTabEvent = TDelegate<void(TCustomTabControl* Control, int TabIndex, const RECT& Rect, bool Active)>;

class TCustomTabControl : public TWinControl {
 public:
  explicit TCustomTabControl(TComponent* owner);
  ~TCustomTabControl() override;

  TTabPosition TabPosition() const { return tab_position_; }
  void SetTabPosition(TTabPosition position);
  TTabStyle Style() const { return style_; }
  void SetStyle(TTabStyle style);
  bool MultiLine() const { return multi_line_; }
  void SetMultiLine(bool value);
  bool HotTrack() const { return hot_track_; }
  void SetHotTrack(bool value);
  bool OwnerDraw() const { return owner_draw_; }
  void SetOwnerDraw(bool value);
  // Fixed tab sizes; 0 sizes the tabs to their captions.
  int TabHeight() const { return tab_height_; }
  void SetTabHeight(int height);
  int TabWidth() const { return tab_width_; }
  void SetTabWidth(int width);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);

  // The selected tab (-1 for none).
  int TabIndex();
  // The tab's rectangle in client coordinates (empty when the tab is not shown).
  RECT TabRect(int index);
  int RowCount();
  int IndexOfTabAt(int x, int y);
  // The area the pages fill: the client rectangle less the tab strip and the frame.
  RECT DisplayRect();

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TDrawTabEvent OnDrawTab;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void AdjustClientRect(RECT& rect) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  // A user is about to change the tab; false keeps it.
  virtual bool CanChange();
  virtual void Change();
  // The tab items: rebuilt from the subclass's list whenever it changes.
  virtual void RebuildTabs() {}
  void SetTabIndexQuietly(int index);
  void CNNotify(TMessage& message);
  void CNDrawItem(TMessage& message);

 private:
  void ImagesChanged(TObject* sender);

  TTabPosition tab_position_ = tpTop;
  TTabStyle style_ = tsTabs;
  bool multi_line_ = false;
  bool hot_track_ = false;
  bool owner_draw_ = false;
  int tab_height_ = 0;
  int tab_width_ = 0;
  TCustomImageList* images_ = nullptr;
};

class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return page_control_; }
  void SetPageControl(TPageControl* control);
  // The sheet's place among all pages; its tab's place among the shown tabs (-1 when hidden).
  int PageIndex() const;
  void SetPageIndex(int index);
  int TabIndex() const;
  bool TabVisible() const { return tab_visible_; }
  void SetTabVisible(bool value);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

 protected:
  void Dispatch(TMessage& message) override;
  virtual void DoShow();
  virtual void DoHide();

 private:
  friend class TPageControl;
  TPageControl* page_control_ = nullptr;
  bool tab_visible_ = true;
  int image_index_ = -1;
};

class TPageControl : public TCustomTabControl {
 public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const { return pages_.at(index); }
  TTabSheet* ActivePage() const { return active_page_; }
  // Shows the page without OnChanging or OnChange.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);
  // The next (or previous) page with a visible tab after `current`, wrapping around.
  TTabSheet* FindNextPage(TTabSheet* current, bool forward, bool checkTabVisible);
  void SelectNextPage(bool forward, bool checkTabVisible = true);

 protected:
  void Change() override;
  void RebuildTabs() override;
  void Dispatch(TMessage& message) override;
  void CreateWnd() override;
  // Hidden pages are sized with the shown one, so their children follow every size change.
  void AlignControls(TControl* control, RECT& rect) override;
  // Makes the page of the selected tab the active one after a user's change.
  virtual void UpdateActivePage();
  void ChangeActivePage(TTabSheet* page);

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void MovePage(TTabSheet* page, int index);
  void PageChanged(TTabSheet* page);

  std::vector<TTabSheet*> pages_;
  TTabSheet* active_page_ = nullptr;
};

}  // namespace kw
