/*
 * Wraps the common controls' tab window and builds a page control on it. TCustomTabControl turns
 * its properties into window styles at creation, sends the image list and tab size once the window
 * exists, and passes the control's selection notifications to OnChanging and OnChange. TTabSheet
 * is a container that reports caption, tab-visibility and image changes to its owning
 * TPageControl. TPageControl keeps the ordered pages_ list and active_page_, rebuilds the native
 * tab items from that list, and swaps which sheet is visible. A sheet's page_control_ and its
 * place in pages_ change together only through InsertPage, RemovePage and the destructors.
 */
#include "gui/PageControl.h"

#include <algorithm>

#include "gui/Form.h"
#include "gui/ImgList.h"
#include "gui/Screen.h"

namespace kw {

// ---- TCustomTabControl -------------------------------------------------------------------------

TCustomTabControl::TCustomTabControl(TComponent* owner) : TWinControl(owner) {
  ControlStyle() = {csAcceptsControls, csDoubleClicks};
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
}

// Drops the change and free notifications so the image list never calls back into a destroyed
// control.
TCustomTabControl::~TCustomTabControl() { SetImages(nullptr); }

void TCustomTabControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, WC_TABCONTROLA);
  params.Style |= WS_CLIPCHILDREN | TCS_FOCUSONBUTTONDOWN;
  // Clearing these class styles stops the whole window from being redrawn on every resize.
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
  // Left and right tabs also get TCS_MULTILINE, because the control uses vertical tabs only in
  // multi-line mode.
  if (multi_line_ || tab_position_ == tpLeft || tab_position_ == tpRight) params.Style |= TCS_MULTILINE;
  if (tab_position_ == tpBottom) params.Style |= TCS_BOTTOM;
  if (tab_position_ == tpLeft) params.Style |= TCS_VERTICAL;
  if (tab_position_ == tpRight) params.Style |= TCS_VERTICAL | TCS_RIGHT;
  // Every style except tsTabs draws buttons; tsFlatButtons adds the flat look on top of that.
  if (style_ != tsTabs) params.Style |= TCS_BUTTONS;
  if (style_ == tsFlatButtons) params.Style |= TCS_FLATBUTTONS;
  if (hot_track_) params.Style |= TCS_HOTTRACK;
  if (owner_draw_) params.Style |= TCS_OWNERDRAWFIXED;
  // A nonzero width or height switches to fixed sizes, and CreateWnd then sends both values
  // together.
  if (tab_width_ > 0 || tab_height_ > 0) params.Style |= TCS_FIXEDWIDTH;
}

void TCustomTabControl::CreateWnd() {
  TWinControl::CreateWnd();
  // The image list and item size are messages rather than styles, so they can only be sent once
  // the window exists. RebuildTabs fills the items last and does nothing in this base class.
  if (images_) SendMessageA(Handle(), TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_->Handle()));
  if (tab_width_ > 0 || tab_height_ > 0) SendMessageA(Handle(), TCM_SETITEMSIZE, 0, MAKELPARAM(tab_width_, tab_height_));
  RebuildTabs();
}

// Each of these setters only feeds CreateParams; none of them sends a message to an existing
// window itself.
void TCustomTabControl::SetTabPosition(TTabPosition position) { SetWindowParam(tab_position_, position); }

void TCustomTabControl::SetStyle(TTabStyle style) { SetWindowParam(style_, style); }

void TCustomTabControl::SetMultiLine(bool value) { SetWindowParam(multi_line_, value); }

void TCustomTabControl::SetHotTrack(bool value) { SetWindowParam(hot_track_, value); }

void TCustomTabControl::SetOwnerDraw(bool value) { SetWindowParam(owner_draw_, value); }

void TCustomTabControl::SetTabHeight(int height) { SetWindowParam(tab_height_, height); }

void TCustomTabControl::SetTabWidth(int width) { SetWindowParam(tab_width_, width); }

void TCustomTabControl::SetImages(TCustomImageList* images) {
  if (images_ == images) return;
  // The old list is unhooked before the pointer moves, so it stops notifying this control.
  if (images_) {
    images_->UnRegisterChanges(this);
    images_->RemoveFreeNotification(this);
  }
  images_ = images;
  if (images_) {
    images_->RegisterChanges(this, TNotifyEvent(this, &TCustomTabControl::ImagesChanged));
    images_->FreeNotification(this);
  }
  // The list is passed as the sender, which ImagesChanged ignores; a null list clears the window's
  // list.
  ImagesChanged(images);
}

void TCustomTabControl::ImagesChanged(TObject*) {
  // Without a window there is nothing to update, and CreateWnd sends the list later. Realign is
  // needed because images can change the strip height and so DisplayRect.
  if (!HandleAllocated()) return;
  SendMessageA(Handle(), TCM_SETIMAGELIST, 0, images_ ? reinterpret_cast<LPARAM>(images_->Handle()) : 0);
  Realign();
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // Forgets a freed list, so the destructor's SetImages(nullptr) returns early instead of touching
  // it.
  if (operation == opRemove && component == images_) images_ = nullptr;
}

int TCustomTabControl::TabIndex() {
  // Without a window this returns -1; with one, it returns the control's current selection, which
  // is also -1 when nothing is selected.
  return HandleAllocated() ? static_cast<int>(SendMessageA(Handle(), TCM_GETCURSEL, 0, 0)) : -1;
}

void TCustomTabControl::SetTabIndexQuietly(int index) {
  // TCM_SETCURSEL sends no TCN_SELCHANGING or TCN_SELCHANGE, so neither OnChanging nor OnChange
  // fires.
  if (HandleAllocated()) SendMessageA(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

RECT TCustomTabControl::TabRect(int index) {
  // The rectangle stays all zero when there is no window or the message fails.
  RECT r{};
  if (HandleAllocated()) SendMessageA(Handle(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

int TCustomTabControl::RowCount() {
  return HandleAllocated() ? static_cast<int>(SendMessageA(Handle(), TCM_GETROWCOUNT, 0, 0)) : 0;
}

int TCustomTabControl::IndexOfTabAt(int x, int y) {
  if (!HandleAllocated()) return -1;
  TCHITTESTINFO hit{{x, y}, 0};
  // Returns the index of the tab under the client point, or -1 over no tab.
  return static_cast<int>(SendMessageA(Handle(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

RECT TCustomTabControl::DisplayRect() {
  RECT r = ClientRect();
  // With FALSE, TCM_ADJUSTRECT shrinks a window rectangle to the display area; without a window
  // the whole client rectangle comes back.
  if (HandleAllocated()) SendMessageA(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  return r;
}

void TCustomTabControl::AdjustClientRect(RECT& rect) {
  // The display area comes first, and the base then adjusts that smaller rectangle, so alClient
  // pages never cover the tabs.
  rect = DisplayRect();
  TWinControl::AdjustClientRect(rect);
}

bool TCustomTabControl::CanChange() {
  // A handler can veto by setting allow to false; with no handler the change is always allowed.
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() { Fire(OnChange, this); }

void TCustomTabControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_NOTIFY: return CNNotify(message);
    case CN_DRAWITEM: return CNDrawItem(message);
    case CM_FONTCHANGED:
      TWinControl::Dispatch(message);
      // A new font can change the strip height, so the pages are realigned after the base has
      // handled the font.
      Realign();
      return;
    default: return TWinControl::Dispatch(message);
  }
}

void TCustomTabControl::CNNotify(TMessage& message) {
  switch (NotifyHeader(message)->code) {
    // Returning TRUE to TCN_SELCHANGING keeps the old tab, hence the inversion.
    case TCN_SELCHANGING: message.Result = CanChange() ? FALSE : TRUE; return;
    // Change is virtual, so TPageControl switches the page before OnChange fires.
    case TCN_SELCHANGE: Change(); return;
    default: return TWinControl::Dispatch(message);
  }
}

void TCustomTabControl::CNDrawItem(TMessage& message) {
  DRAWITEMSTRUCT* dis = DrawItem(message);
  // Without a handler, drawing is left to the base dispatch.
  if (!OnDrawTab) return TWinControl::Dispatch(message);
  // TSavedDC restores the DC's state after the handler, so its brush and font changes do not leak
  // out. Setting Result to TRUE marks the item as drawn.
  TSavedDC saved(dis->hDC);
  OnDrawTab(this, static_cast<int>(dis->itemID), dis->rcItem, (dis->itemState & ODS_SELECTED) != 0);
  message.Result = TRUE;
}

// ---- TTabSheet ---------------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  // Include adds to the inherited style. The sheet fills its control's display area and stays
  // hidden until it becomes the active page.
  ControlStyle().Include(csAcceptsControls);
  SetAlign(alClient);
  SetVisible(false);
}

// Leaving the control removes this pointer from its pages_ before the sheet is gone.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* control) {
  if (page_control_ == control) return;
  // The old control is left first, which may pick a new active page. page_control_ is cleared by
  // RemovePage and set by InsertPage, so a null control leaves the sheet detached.
  if (page_control_) page_control_->RemovePage(this);
  SetParent(control);
  if (control) control->InsertPage(this);
}

int TTabSheet::PageIndex() const {
  if (!page_control_) return -1;
  const auto& pages = page_control_->pages_;
  // Relies on the sheet being in pages_ whenever page_control_ is set; otherwise find would yield
  // PageCount.
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index) {
  if (page_control_) page_control_->MovePage(this, index);
}

// Counts only pages with a visible tab before this one. With A shown, B hidden and C shown, C gets
// 1 and B gets -1.
int TTabSheet::TabIndex() const {
  if (!page_control_ || !tab_visible_) return -1;
  int index = 0;
  for (TTabSheet* page : page_control_->pages_) {
    if (page == this) return index;
    if (page->tab_visible_) ++index;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool value) {
  if (tab_visible_ == value) return;
  tab_visible_ = value;
  // PageChanged rebuilds the tabs and may move the active page off this sheet.
  if (page_control_) page_control_->PageChanged(this);
}

void TTabSheet::SetImageIndex(int index) {
  if (image_index_ == index) return;
  image_index_ = index;
  if (page_control_) page_control_->PageChanged(this);
}

void TTabSheet::DoShow() { Fire(OnShow, this); }
void TTabSheet::DoHide() { Fire(OnHide, this); }

void TTabSheet::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_TEXTCHANGED:
      TWinControl::Dispatch(message);
      // The caption is the tab text, so the tabs are rebuilt.
      if (page_control_) page_control_->PageChanged(this);
      return;
    case CM_SHOWINGCHANGED: {
      TWinControl::Dispatch(message);
      // Showing() is read after the base has updated it, so OnShow or OnHide fires on every flip,
      // including when the parent form is shown or hidden.
      if (Showing())
        DoShow();
      else
        DoHide();
      return;
    }
    default: return TWinControl::Dispatch(message);
  }
}

// ---- TPageControl ------------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

TPageControl::~TPageControl() {
  // Detaching each sheet lets its later destructor skip RemovePage on this already destroyed
  // control.
  for (TTabSheet* page : std::vector<TTabSheet*>(pages_)) page->page_control_ = nullptr;
  pages_.clear();
  active_page_ = nullptr;
}

void TPageControl::CreateWnd() {
  TCustomTabControl::CreateWnd();
  // Reselects the active page's tab quietly once the window and its items exist.
  if (active_page_) SetTabIndexQuietly(active_page_->TabIndex());
}

void TPageControl::AlignControls(TControl* control, RECT& rect) {
  // The rectangle is copied before the base call, which may consume it while aligning.
  const RECT display = rect;
  TCustomTabControl::AlignControls(control, rect);
  // A page skipped while hidden would meet its first size, or a stale one, only when shown:
  // its children's anchors would then be measured against the wrong page size.
  for (TTabSheet* page : std::vector<TTabSheet*>(pages_))
    if (!page->Visible() && page->Align() == alClient) page->SetBoundsRect(display);
}

void TPageControl::InsertPage(TTabSheet* page) {
  // New pages go to the end of the list.
  pages_.push_back(page);
  page->page_control_ = this;
  RebuildTabs();
  // The first page inserted with a visible tab becomes active; later pages stay hidden.
  if (!active_page_ && page->TabVisible()) ChangeActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
  if (IsDestroying()) {
    // The form is going: no other page is shown in its place.
    std::erase(pages_, page);
    page->page_control_ = nullptr;
    if (active_page_ == page) active_page_ = nullptr;
    return;
  }
  // The replacement is chosen while the page is still in the list, because FindNextPage needs its
  // PageIndex. The page itself comes back when it is the only visible tab, which means there is no
  // replacement.
  TTabSheet* next = active_page_ == page ? FindNextPage(page, true, true) : active_page_;
  if (next == page) next = nullptr;
  std::erase(pages_, page);
  page->page_control_ = nullptr;
  if (active_page_ == page) {
    // Clearing first makes ChangeActivePage see no old page, so the removed sheet's visibility is
    // left as it was.
    active_page_ = nullptr;
    ChangeActivePage(next);
  }
  RebuildTabs();
}

void TPageControl::MovePage(TTabSheet* page, int index) {
  std::erase(pages_, page);
  // Clamps to the count after removal. With three pages, index 10 becomes 2, the end; a negative
  // index becomes 0.
  index = std::clamp(index, 0, PageCount());
  pages_.insert(pages_.begin() + index, page);
  RebuildTabs();
}

void TPageControl::PageChanged(TTabSheet* page) {
  if (page == active_page_ && !page->TabVisible()) {
    // The shown page lost its tab: the next page with a tab takes over.
    TTabSheet* next = FindNextPage(page, true, true);
    // The page itself comes back when it holds the only visible tab, and then no page is shown.
    ChangeActivePage(next == page ? nullptr : next);
  }
  RebuildTabs();
  // A page that has just gained a tab becomes active when nothing else is.
  if (!active_page_ && page->TabVisible()) ChangeActivePage(page);
  // The tabs changed under the shown page: a descendant repaints what depends on them.
  UpdateActivePage();
}

void TPageControl::RebuildTabs() {
  if (!HandleAllocated()) return;
  HWND wnd = Handle();
  // All items are rebuilt because hidden tabs shift the native indices; index grows only for
  // visible tabs, matching TTabSheet::TabIndex.
  SendMessageA(wnd, TCM_DELETEALLITEMS, 0, 0);
  int index = 0;
  for (TTabSheet* page : pages_) {
    if (!page->TabVisible()) continue;
    // The caption is held in a local string because pszText needs a mutable buffer that lives
    // through the SendMessage.
    std::string caption = page->Caption();
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = caption.data();
    item.iImage = page->ImageIndex();
    // lParam carries the sheet pointer.
    item.lParam = reinterpret_cast<LPARAM>(page);
    SendMessageA(wnd, TCM_INSERTITEMA, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&item));
  }
  SetTabIndexQuietly(active_page_ ? active_page_->TabIndex() : -1);
  // The number of tab rows may have changed, which moves the display area.
  Realign();
}

int TPageControl::ActivePageIndex() const { return active_page_ ? active_page_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) {
  // An out-of-range index, such as 5 with three pages, hides the current page and shows none.
  SetActivePage(index >= 0 && index < PageCount() ? pages_[index] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // Sheets of another control are ignored.
  if (page && page->PageControl() != this) return;
  ChangeActivePage(page);
  // A page with a hidden tab gets TabIndex -1, so no tab is selected.
  SetTabIndexQuietly(page ? page->TabIndex() : -1);
}

void TPageControl::ChangeActivePage(TTabSheet* page) {
  if (active_page_ == page) return;
  TTabSheet* old = active_page_;
  // The focus leaves a page that is going away before the page hides.
  TCustomForm* form = GetParentForm(this);
  // Focus is tested before active_page_ changes, while old is still the shown page.
  const bool hadFocus = form && old && form->ActiveControl() && old->ContainsControl(form->ActiveControl());
  active_page_ = page;
  if (page) {
    // The new page is raised and shown before the old one is hidden.
    page->BringToFront();
    page->SetVisible(true);
    if (hadFocus && page->CanFocus()) {
      // Focus goes to the first control FindNextControl yields in the new page, or to the page
      // control itself when there is none.
      if (TWinControl* first = page->FindNextControl(nullptr, true, true, false))
        first->SetFocus();
      else if (CanFocus())
        SetFocus();
    }
  } else if (hadFocus && CanFocus()) {
    SetFocus();
  }
  if (old) old->SetVisible(false);
}

void TPageControl::UpdateActivePage() {
  const int tab = TabIndex();
  for (TTabSheet* page : pages_)
    if (page->TabIndex() == tab && tab >= 0) return ChangeActivePage(page);
  ChangeActivePage(nullptr);
}

void TPageControl::Change() {
  // The page is switched first, so OnChange handlers already see the new ActivePage.
  UpdateActivePage();
  TCustomTabControl::Change();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool forward, bool checkTabVisible) {
  if (pages_.empty()) return nullptr;
  const int n = PageCount();
  int start = current ? current->PageIndex() : -1;
  // With no start page, forward begins at n-1 so the first step lands on 0; backward begins at 0
  // so the first step lands on n-1.
  if (start < 0) start = forward ? n - 1 : 0;
  for (int step = 1; step <= n; ++step) {
    // The double modulo keeps negative sums in range: with n = 3 going backward from 0, (-1 % 3 +
    // 3) % 3 = 2. Steps run to n, so current itself is tested last.
    TTabSheet* page = pages_[((forward ? start + step : start - step) % n + n) % n];
    if (!checkTabVisible || page->TabVisible()) return page;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool forward, bool checkTabVisible) {
  TTabSheet* page = FindNextPage(active_page_, forward, checkTabVisible);
  // Asks OnChanging as a tab click would; the switch is skipped when there is nowhere else to go.
  if (!page || page == active_page_ || !CanChange()) return;
  SetActivePage(page);
  // Calls the base Change directly, because TPageControl::Change would run UpdateActivePage a
  // second time.
  TCustomTabControl::Change();
}

void TPageControl::Dispatch(TMessage& message) {
  // Ctrl+Tab and Ctrl+Shift+Tab turn the pages.
  if (message.Msg == CM_DIALOGKEY && message.WParam == VK_TAB && (GetKeyState(VK_CONTROL) < 0) && active_page_ &&
      active_page_->ContainsControl(Screen->ActiveControl())) {
    // A negative GetKeyState means the key is down, so holding Shift goes backward. Result 1 marks
    // the key as handled.
    SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
    message.Result = 1;
    return;
  }
  TCustomTabControl::Dispatch(message);
}

}  // namespace kw
