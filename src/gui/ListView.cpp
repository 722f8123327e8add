/*
 * Implements the list view's columns, items and owner-data rows over the native list-view window.
 * Columns and items keep their own fields and push them to the window whenever a handle exists:
 * CreateWnd replays them into a new window, and DestroyWnd copies the selection and the column
 * widths back. Native items carry text and image callbacks, so the window fetches both through
 * GetDispInfo. An owner-data list keeps only a row count and refills one shared temp_ item from
 * OnData on each RowAt. The changing_ counter marks the control's own native calls, so the
 * notifications they cause raise no events.
 */
#include "gui/ListView.h"

#include <algorithm>

#include "gui/ImgList.h"

namespace kw {

namespace {

// In the list view's check-box state images, index 1 is unchecked and index 2 is checked.
// INDEXTOSTATEIMAGEMASK shifts the index into the state-image bits, so StateImageOf(true) gives
// 0x2000.
UINT StateImageOf(bool checked) { return INDEXTOSTATEIMAGEMASK(checked ? 2 : 1); }

// Right and centre map to their own formats; every other alignment falls to LVCFMT_LEFT.
int ColumnFormat(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return LVCFMT_RIGHT;
    case taCenter: return LVCFMT_CENTER;
    default: return LVCFMT_LEFT;
  }
}

// Copies each CDIS_ bit of uItemState into the matching member of the set; bits with no member are
// dropped.
TCustomDrawState DrawStateOf(UINT itemState) {
  TCustomDrawState state;
  if (itemState & CDIS_SELECTED) state.Include(cdsSelected);
  if (itemState & CDIS_GRAYED) state.Include(cdsGrayed);
  if (itemState & CDIS_DISABLED) state.Include(cdsDisabled);
  if (itemState & CDIS_CHECKED) state.Include(cdsChecked);
  if (itemState & CDIS_FOCUS) state.Include(cdsFocused);
  if (itemState & CDIS_DEFAULT) state.Include(cdsDefault);
  if (itemState & CDIS_HOT) state.Include(cdsHot);
  if (itemState & CDIS_MARKED) state.Include(cdsMarked);
  if (itemState & CDIS_INDETERMINATE) state.Include(cdsIndeterminate);
  return state;
}

// The low four bits hold the stage, and higher bits hold CDDS_ITEM and CDDS_SUBITEM. For example,
// CDDS_ITEMPOSTPAINT (0x10002) masks to 2, which is CDDS_POSTPAINT, so it gives cdPostPaint. Any
// stage not listed counts as prepaint.
TCustomDrawStage StageOf(DWORD drawStage) {
  switch (drawStage & 0xF) {
    case CDDS_POSTPAINT: return cdPostPaint;
    case CDDS_PREERASE: return cdPreErase;
    case CDDS_POSTERASE: return cdPostErase;
    default: return cdPrePaint;
  }
}

}  // namespace

// ---- TListColumn -------------------------------------------------------------------------------

void TListColumn::SetCaption(const std::string& caption) {
  caption_ = caption;
  // Apply(false) updates the native column at index_; it does nothing while there is no handle.
  Apply(false);
}

// In report view with a handle, the width comes from the window, so a width dragged by the user is
// stored in width_. DestroyWnd calls this method so that width_ survives a new window.
int TListColumn::Width() {
  if (owner_->HandleAllocated() && owner_->view_style_ == vsReport)
    width_ = static_cast<int>(SendMessageA(owner_->Handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index_), 0));
  return width_;
}

void TListColumn::SetWidth(int width) {
  width_ = width;
  Apply(false);
}

void TListColumn::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  Apply(false);
}

void TListColumn::SetImageIndex(int index) {
  image_index_ = index;
  Apply(false);
}

// Builds the native column from the stored fields and either inserts it at index_ or overwrites
// the column there. pszText points into caption_ only for the length of the synchronous
// SendMessage. An image is set only when image_index_ is 0 or more.
void TListColumn::Apply(bool insert) {
  if (!owner_->HandleAllocated()) return;
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  column.pszText = caption_.data();
  column.cx = width_;
  column.fmt = ColumnFormat(alignment_);
  if (image_index_ >= 0) {
    column.mask |= LVCF_IMAGE;
    column.fmt |= LVCFMT_IMAGE;
    column.iImage = image_index_;
  }
  SendMessageA(owner_->Handle(), insert ? LVM_INSERTCOLUMNA : LVM_SETCOLUMNA, static_cast<WPARAM>(index_),
               reinterpret_cast<LPARAM>(&column));
}

TListColumn* TListColumns::Add() {
  // The new column's index is the old count, so it is appended; Apply(true) inserts it natively
  // only when a handle exists.
  columns_.push_back(std::make_unique<TListColumn>(owner_, Count()));
  columns_.back()->Apply(true);
  return columns_.back().get();
}

// An index out of range is ignored. The columns after the gap are renumbered so that each index_
// again equals its vector position, which Apply uses as the native column index.
void TListColumns::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  columns_.erase(columns_.begin() + index);
  for (int i = index; i < Count(); ++i) columns_[i]->index_ = i;
  if (owner_->HandleAllocated()) SendMessageA(owner_->Handle(), LVM_DELETECOLUMN, static_cast<WPARAM>(index), 0);
}

// Deleting from the last column leaves no later columns to renumber.
void TListColumns::Clear() {
  while (Count() > 0) Delete(Count() - 1);
}

// ---- TListSubItems -----------------------------------------------------------------------------

void TListSubItems::Put(int index, const std::string& text) {
  // Each change to the text list runs the base operation first and then Changed, so the row is
  // redrawn with the new text.
  TStringList::Put(index, text);
  Changed();
}

void TListSubItems::Insert(int index, const std::string& text) {
  TStringList::Insert(index, text);
  Changed();
}

void TListSubItems::Delete(int index) {
  TStringList::Delete(index);
  Changed();
}

void TListSubItems::Clear() {
  TStringList::Clear();
  Changed();
}

void TListSubItems::Changed() {
  // Changed reports nothing while this sub-item list has an update pending, for example during the
  // clear in TListItem::Reset.
  if (UpdateCount() == 0) owner_->Changed(ctText);
}

// ---- TListItem ---------------------------------------------------------------------------------

TListItem::TListItem(TListItems* owner, int index) : owner_(owner), index_(index) {}

// The list is reached through the owning TListItems.
TCustomListView* TListItem::ListView() const { return owner_->Owner(); }

// Redraws the row and raises OnChange. It returns early without a handle, during the items'
// BeginUpdate, and for owner-data lists.
void TListItem::Changed(TItemChange change) {
  TCustomListView* list = ListView();
  // An owner-data row being filled by OnData is only being read.
  if (list->owner_data_ || !list->HandleAllocated() || owner_->update_count_ > 0) return;
  Update();
  list->Change(this, change);
}

void TListItem::SetCaption(const std::string& caption) {
  // An equal caption changes nothing and raises no event.
  if (caption_ == caption) return;
  caption_ = caption;
  Changed(ctText);
}

void TListItem::SetImageIndex(int index) {
  if (image_index_ == index) return;
  image_index_ = index;
  Changed(ctImage);
}

bool TListItem::Checked() const { return checked_; }

// checked_ is always stored, so with no handle the state is applied later by InsertNativeItem. For
// owner data, the window asks for the check state through GetDispInfo, so Update makes it ask
// again. A stored item's change is left to LVN_ITEMCHANGED, because changing_ is not raised here.
void TListItem::SetChecked(bool checked) {
  TCustomListView* list = ListView();
  checked_ = checked;
  if (!list->HandleAllocated()) return;
  if (list->owner_data_) {
    // OnData filling the row is only telling; a program's change shows at once.
    if (!owner_->fetching_) Update();
    return;
  }
  LVITEMA state{};
  state.stateMask = LVIS_STATEIMAGEMASK;
  state.state = StateImageOf(checked);
  // The window reports the change back (LVN_ITEMCHANGED), which raises OnChange.
  SendMessageA(list->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index_), reinterpret_cast<LPARAM>(&state));
}

// With a handle the window is the source; without one, selected_ holds the state that DestroyWnd
// saved.
bool TListItem::Selected() const {
  TCustomListView* list = ListView();
  if (!list->HandleAllocated()) return selected_;
  return (SendMessageA(list->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(index_), LVIS_SELECTED) &
          LVIS_SELECTED) != 0;
}

// selected_ is stored even while a handle exists. The window's LVN_ITEMCHANGED reply then raises
// OnSelectItem.
void TListItem::SetSelected(bool selected) {
  selected_ = selected;
  TCustomListView* list = ListView();
  if (!list->HandleAllocated()) return;
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED;
  state.state = selected ? LVIS_SELECTED : 0;
  SendMessageA(list->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index_), reinterpret_cast<LPARAM>(&state));
}

// There is no stored focus: without a handle this is false.
bool TListItem::Focused() const {
  TCustomListView* list = ListView();
  return list->HandleAllocated() &&
         (SendMessageA(list->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(index_), LVIS_FOCUSED) & LVIS_FOCUSED);
}

// Ignored without a handle; focus is not kept across a new window.
void TListItem::SetFocused(bool focused) {
  TCustomListView* list = ListView();
  if (!list->HandleAllocated()) return;
  LVITEMA state{};
  state.stateMask = LVIS_FOCUSED;
  state.state = focused ? LVIS_FOCUSED : 0;
  SendMessageA(list->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index_), reinterpret_cast<LPARAM>(&state));
}

// LVM_GETITEMRECT reads the kind of rectangle from rect.left on input, so kCodes must follow the
// order drBounds, drIcon, drLabel, drSelectBounds. Without a handle the result is an empty
// rectangle.
RECT TListItem::DisplayRect(TDisplayCode code) const {
  RECT r{};
  TCustomListView* list = ListView();
  if (!list->HandleAllocated()) return r;
  static constexpr int kCodes[] = {LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL, LVIR_SELECTBOUNDS};
  r.left = kCodes[static_cast<int>(code)];
  SendMessageA(list->Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(index_), reinterpret_cast<LPARAM>(&r));
  return r;
}

void TListItem::MakeVisible(bool partialOk) {
  TCustomListView* list = ListView();
  // partialOk goes as lParam: when true, a row already partly shown does not scroll.
  if (list->HandleAllocated()) SendMessageA(list->Handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(index_), partialOk);
}

void TListItem::Update() {
  TCustomListView* list = ListView();
  if (list->HandleAllocated()) SendMessageA(list->Handle(), LVM_UPDATE, static_cast<WPARAM>(index_), 0);
}

// Goes through TListItems::Delete, which ignores owner-data lists, so deleting an owner-data row
// does nothing.
void TListItem::Delete() { owner_->Delete(index_); }

// Blanks the shared owner-data row before OnData fills it, so no value of the previously served
// index is left. The sub-items are cleared under an update, so the clear does not call Changed.
void TListItem::Reset(int index) {
  index_ = index;
  caption_.clear();
  sub_items_.BeginUpdate();
  sub_items_.Clear();
  sub_items_.EndUpdate();
  image_index_ = -1;
  checked_ = false;
  data_ = nullptr;
}

// The native state for insertion. For example, a selected, checked item gives LVIS_SELECTED |
// INDEXTOSTATEIMAGEMASK(2), that is 0x2 | 0x2000.
UINT TListItem::StateBits() const { return (selected_ ? LVIS_SELECTED : 0) | StateImageOf(checked_); }

// ---- TListItems --------------------------------------------------------------------------------

TListItems::~TListItems() = default;

int TListItems::Count() const {
  // An owner-data list counts virtual_count_; items_ stays empty in that mode because Insert
  // throws.
  return owner_->owner_data_ ? virtual_count_ : static_cast<int>(items_.size());
}

void TListItems::SetCount(int count) {
  // Only owner-data lists take a count; a negative count becomes 0.
  if (!owner_->owner_data_) return;
  virtual_count_ = std::max(count, 0);
  // The window repaints the rows that come or go; rows that stay keep what they show.
  if (owner_->HandleAllocated())
    SendMessageA(owner_->Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(virtual_count_),
                 LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

// Appending means inserting at the current size.
TListItem* TListItems::Add() { return Insert(static_cast<int>(items_.size())); }

TListItem* TListItems::Insert(int index) {
  if (owner_->owner_data_) throw EInvalidOperation("An owner-data list gets its rows from OnData");
  // Index 99 with 3 items clamps to 3, an append; index -1 clamps to 0. Renumber then shifts the
  // later items up, so the new item's index_ is right before InsertNativeItem reads it.
  index = std::clamp(index, 0, static_cast<int>(items_.size()));
  auto* item = items_.insert(items_.begin() + index, std::make_unique<TListItem>(this, index))->get();
  Renumber(index);
  owner_->InsertNativeItem(item);
  return item;
}

void TListItems::Delete(int index) {
  // Owner-data lists and indexes out of range are ignored. changing_ is held around the native
  // delete so its notifications raise no events. The vector is erased only after the window, and
  // the later items are renumbered.
  if (owner_->owner_data_ || index < 0 || index >= Count()) return;
  if (owner_->HandleAllocated()) {
    ++owner_->changing_;
    SendMessageA(owner_->Handle(), LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
    --owner_->changing_;
  }
  items_.erase(items_.begin() + index);
  Renumber(index);
}

// Clears the window first under changing_, then the stored items. An owner-data list also drops
// its count to 0 through SetCount.
void TListItems::Clear() {
  if (owner_->HandleAllocated()) {
    ++owner_->changing_;
    SendMessageA(owner_->Handle(), LVM_DELETEALLITEMS, 0, 0);
    --owner_->changing_;
  }
  items_.clear();
  if (owner_->owner_data_) SetCount(0);
}

// A linear search. The owner-data temp_ row is not in items_, so it gives -1.
int TListItems::IndexOf(const TListItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int>(i);
  return -1;
}

// An owner-data list has one shared temp_ item, refilled for each call. A pointer returned earlier
// therefore shows whichever row was fetched last. fetching_ marks the time inside OnData, so
// SetChecked there does not redraw. The counter is also lowered when OnData throws.
TListItem* TListItems::Item(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  if (!owner_->owner_data_) return items_[index].get();
  if (!temp_) temp_ = std::make_unique<TListItem>(this, index);
  temp_->Reset(index);
  ++fetching_;
  try {
    owner_->OwnerDataFetch(temp_.get());
  } catch (...) {
    --fetching_;
    throw;
  }
  --fetching_;
  return temp_.get();
}

void TListItems::Renumber(int from) {
  // Makes each index_ from `from` onward equal its vector position.
  for (size_t i = static_cast<size_t>(from); i < items_.size(); ++i) items_[i]->index_ = static_cast<int>(i);
}

// While update_count_ is above zero, TListItem::Changed neither redraws nor raises OnChange.
void TListItems::BeginUpdate() { BeginRedrawLock(*owner_, update_count_); }

void TListItems::EndUpdate() { EndRedrawLock(*owner_, update_count_); }

// ---- TCustomListView ---------------------------------------------------------------------------

TCustomListView::TCustomListView(TComponent* owner) : TItemsView(owner, 250, 150, LVM_SETIMAGELIST) {}

TCustomListView::~TCustomListView() = default;

// Info tips are always on; each other extended style follows its own flag.
DWORD TCustomListView::ExtendedStyle() const {
  DWORD style = LVS_EX_INFOTIP;
  if (checkboxes_) style |= LVS_EX_CHECKBOXES;
  if (row_select_) style |= LVS_EX_FULLROWSELECT;
  if (grid_lines_) style |= LVS_EX_GRIDLINES;
  if (full_drag_) style |= LVS_EX_HEADERDRAGDROP;
  return style;
}

// The view style is picked by enum order from kViews. Several flags are set when their property is
// off: no read-only gives LVS_EDITLABELS, and no HideSelection gives LVS_SHOWSELALWAYS. Dropping
// CS_HREDRAW and CS_VREDRAW keeps a resize from repainting the whole client area.
void TCustomListView::CreateParams(TCreateParams& params) {
  TItemsView::CreateParams(params);
  CreateSubClass(params, WC_LISTVIEWA);
  params.Style |= WS_CLIPCHILDREN | LVS_SHAREIMAGELISTS | LVS_ALIGNTOP | LVS_AUTOARRANGE;
  static constexpr DWORD kViews[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  params.Style |= kViews[static_cast<int>(view_style_)];
  if (!read_only_) params.Style |= LVS_EDITLABELS;
  if (!hide_selection_) params.Style |= LVS_SHOWSELALWAYS;
  if (!multi_select_) params.Style |= LVS_SINGLESEL;
  if (!show_column_headers_) params.Style |= LVS_NOCOLUMNHEADER;
  if (!column_click_) params.Style |= LVS_NOSORTHEADER;
  if (owner_data_) params.Style |= LVS_OWNERDATA;
  if (border_style_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Replays the stored state into the new window: the extended style, the colours, the image lists,
// the columns, then the items in index order. changing_ is held throughout, so none of this raises
// change or selection events.
void TCustomListView::CreateWnd() {
  TItemsView::CreateWnd();
  ++changing_;
  ApplyExtendedStyle();
  ApplyColors();
  ApplyImageLists();
  for (auto& column : columns_.columns_) column->Apply(true);
  if (owner_data_) {
    // The rows' check state lives in the program's data: the window asks for it every time.
    SendMessageA(Handle(), LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
    // The window learns the owner-data row count here; the rows themselves come later through
    // GetDispInfo.
    SendMessageA(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(items_.virtual_count_), 0);
  } else {
    for (auto& item : items_.items_) InsertNativeItem(item.get());
  }
  --changing_;
}

// Runs before the base class destroys the window, while Selected() and Width() can still read live
// values.
void TCustomListView::DestroyWnd() {
  // The window goes; the selection stays with the items.
  if (!owner_data_)
    for (auto& item : items_.items_) item->selected_ = item->Selected();
  // Width() is called for its side effect of storing the live width in width_.
  for (auto& column : columns_.columns_) column->Width();
  TItemsView::DestroyWnd();
}

// Text and image are callbacks, so the window asks GetDispInfo for them. lParam holds the item
// itself. The state carries the stored selection, and the check image only when check boxes are
// on.
void TCustomListView::InsertNativeItem(TListItem* item) {
  if (!HandleAllocated()) return;
  LVITEMA native{};
  native.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  native.iItem = item->index_;
  native.pszText = LPSTR_TEXTCALLBACKA;
  native.iImage = I_IMAGECALLBACK;
  native.lParam = reinterpret_cast<LPARAM>(item);
  native.stateMask = LVIS_SELECTED | (checkboxes_ ? LVIS_STATEIMAGEMASK : 0);
  native.state = item->StateBits();
  ++changing_;
  const auto index = SendMessageA(Handle(), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&native));
  // A new item starts unchecked whatever it was given; a checked one is checked afterwards.
  if (checkboxes_ && item->checked_ && index >= 0) {
    LVITEMA state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = StateImageOf(true);
    SendMessageA(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
  }
  --changing_;
}

// The mask names all five managed styles, so turning a flag off clears its bit rather than leaving
// it set.
void TCustomListView::ApplyExtendedStyle() {
  if (!HandleAllocated()) return;
  const DWORD mask =
      LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP | LVS_EX_HEADERDRAGDROP;
  SendMessageA(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, mask, ExtendedStyle());
  // Owner-data rows give their check state through GetDispInfo, so only stored items are reset
  // here.
  if (!checkboxes_ || owner_data_) return;
  // Turning check boxes on gives every item the unchecked image; put the stored state back.
  for (auto& item : items_.items_) {
    LVITEMA state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = StateImageOf(item->checked_);
    SendMessageA(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(item->index_), reinterpret_cast<LPARAM>(&state));
  }
}

void TCustomListView::ApplyColors() {
  if (!HandleAllocated()) return;
  // The same colour serves as the control background and the text background, so the text cells
  // show no different band.
  const COLORREF back = ColorToRGB(Color());
  SendMessageA(Handle(), LVM_SETBKCOLOR, 0, back);
  SendMessageA(Handle(), LVM_SETTEXTBKCOLOR, 0, back);
  SendMessageA(Handle(), LVM_SETTEXTCOLOR, 0, ColorToRGB(Font()->Color()));
}

// The view style and the other window-style settings below are read by CreateParams as window
// styles.
void TCustomListView::SetViewStyle(TViewStyle style) { SetWindowParam(view_style_, style); }

void TCustomListView::SetCheckboxes(bool value) {
  if (checkboxes_ == value) return;
  checkboxes_ = value;
  ++changing_;
  // ApplyExtendedStyle resets every check state. With changing_ held, the resulting
  // LVN_ITEMCHANGED calls neither overwrite checked_ nor raise OnChange.
  ApplyExtendedStyle();
  --changing_;
}

void TCustomListView::SetRowSelect(bool value) {
  if (row_select_ == value) return;
  row_select_ = value;
  ApplyExtendedStyle();
}

void TCustomListView::SetGridLines(bool value) {
  if (grid_lines_ == value) return;
  grid_lines_ = value;
  ApplyExtendedStyle();
}

void TCustomListView::SetFullDrag(bool value) {
  if (full_drag_ == value) return;
  full_drag_ = value;
  ApplyExtendedStyle();
}

// ReadOnly, HideSelection, MultiSelect, the column headers, ColumnClick and the border all become
// window styles in CreateParams.
void TCustomListView::SetReadOnly(bool value) { SetWindowParam(read_only_, value); }

void TCustomListView::SetHideSelection(bool value) { SetWindowParam(hide_selection_, value); }

void TCustomListView::SetMultiSelect(bool value) { SetWindowParam(multi_select_, value); }

void TCustomListView::SetShowColumnHeaders(bool value) { SetWindowParam(show_column_headers_, value); }

void TCustomListView::SetColumnClick(bool value) { SetWindowParam(column_click_, value); }

void TCustomListView::SetBorderStyle(TBorderStyle style) { SetWindowParam(border_style_, style); }

// Items are cleared while the old mode still holds, so Clear empties the form they take now.
// LVS_OWNERDATA is a creation style, so the window is recreated.
void TCustomListView::SetOwnerData(bool value) {
  if (owner_data_ == value) return;
  items_.Clear();
  owner_data_ = value;
  RecreateWnd();
}

// Every index lookup below goes through here, so for owner data each lookup runs OnData.
TListItem* TCustomListView::RowAt(int index) { return items_.Item(index); }

TListItem* TCustomListView::Selected() {
  if (!HandleAllocated()) return nullptr;
  // Searching from -1 finds the first selected row; with no handle the result is nullptr even if
  // items still hold selected_.
  const int index = static_cast<int>(SendMessageA(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  return index >= 0 ? RowAt(index) : nullptr;
}

// Item -1 with a zero state deselects every row, then the given item is selected; a null item just
// clears the selection.
void TCustomListView::SetSelected(TListItem* item) {
  if (!HandleAllocated()) return;
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED;
  SendMessageA(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  if (item) item->SetSelected(true);
}

TListItem* TCustomListView::ItemFocused() {
  if (!HandleAllocated()) return nullptr;
  const int index = static_cast<int>(SendMessageA(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  return index >= 0 ? RowAt(index) : nullptr;
}

TListItem* TCustomListView::GetItemAt(int x, int y) {
  if (!HandleAllocated()) return nullptr;
  LVHITTESTINFO hit{};
  hit.pt = {x, y};
  int index = static_cast<int>(SendMessageA(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // LVHT_ONITEM covers the icon, the label and the state image of the row.
  if (index < 0 || !(hit.flags & LVHT_ONITEM)) {
    // In report view a point over a sub-item still belongs to the row.
    if (view_style_ != vsReport) return nullptr;
    LVHITTESTINFO sub{};
    sub.pt = {x, y};
    index = static_cast<int>(SendMessageA(Handle(), LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&sub)));
    if (index < 0 || !(sub.flags & LVHT_ONITEM)) return nullptr;
  }
  return RowAt(index);
}

TListItem* TCustomListView::TopItem() {
  if (!HandleAllocated()) return nullptr;
  // LVM_GETTOPINDEX gives 0 for an empty list, and RowAt then returns nullptr.
  return RowAt(static_cast<int>(SendMessageA(Handle(), LVM_GETTOPINDEX, 0, 0)));
}

int TCustomListView::VisibleRowCount() {
  return HandleAllocated() ? static_cast<int>(SendMessageA(Handle(), LVM_GETCOUNTPERPAGE, 0, 0)) : 0;
}

// Marks the range for redrawing, then UpdateWindow paints it before returning.
void TCustomListView::UpdateItems(int first, int last) {
  if (!HandleAllocated()) return;
  SendMessageA(Handle(), LVM_REDRAWITEMS, static_cast<WPARAM>(first), last);
  UpdateWindow(Handle());
}

// The change is allowed unless an OnChanging handler sets AllowChange to false.
bool TCustomListView::CanChange(TListItem* item, TItemChange change) {
  bool allow = true;
  if (OnChanging) OnChanging(this, item, change, allow);
  return allow;
}

void TCustomListView::Change(TListItem* item, TItemChange change) { Fire(OnChange, this, item, change); }

void TCustomListView::DoSelectItem(TListItem* item, bool selected) { Fire(OnSelectItem, this, item, selected); }

void TCustomListView::ColClick(TListColumn* column) { Fire(OnColumnClick, this, column); }

// OnData fills the item it is given; Item passes the shared temp_ row.
void TCustomListView::OwnerDataFetch(TListItem* item) { Fire(OnData, this, item); }

// Notifications come back to the control as CN_NOTIFY; background erasing is routed so the
// custom-draw erase stages can run.
void TCustomListView::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_NOTIFY: return CNNotify(message);
    case WM_ERASEBKGND: return WMEraseBkgnd(message);
    default: return TItemsView::Dispatch(message);
  }
}

void TCustomListView::CNNotify(TMessage& message) {
  NMHDR* header = NotifyHeader(message);
  switch (header->code) {
    case LVN_GETDISPINFOA: return GetDispInfo(message.LParamAs<NMLVDISPINFOA>());
    case LVN_ITEMCHANGING: return ItemChanging(message.LParamAs<NMLISTVIEW>(), message.Result);
    case LVN_ITEMCHANGED: return ItemChanged(message.LParamAs<NMLISTVIEW>());
    case LVN_COLUMNCLICK: {
      const int column = message.LParamAs<NMLISTVIEW>()->iSubItem;
      // A column index the list does not hold is ignored.
      if (column >= 0 && column < columns_.Count()) ColClick(columns_[column]);
      return;
    }
    // The custom-draw result goes back to the window as the message result.
    case NM_CUSTOMDRAW: message.Result = DoCustomDraw(message.LParamAs<NMLVCUSTOMDRAW>()); return;
    default: return TItemsView::Dispatch(message);
  }
}

// The window asks for what it shows: text of a column, the image, the check state.
void TCustomListView::GetDispInfo(NMLVDISPINFOA* info) {
  // The window may ask for an index that RowAt rejects; nothing is filled then.
  LVITEMA& native = info->item;
  TListItem* item = RowAt(native.iItem);
  if (!item) return;
  if (native.mask & LVIF_TEXT) {
    // Column 0 is the caption, and column n is sub-item n-1. For example, iSubItem 3 with one
    // sub-item gives 3-1=2, which is not below 1, so the text is empty. lstrcpynA truncates to
    // cchTextMax characters, terminator included.
    disp_text_ = native.iSubItem == 0 ? item->Caption()
                 : native.iSubItem - 1 < item->sub_items_.Count() ? item->sub_items_.Strings(native.iSubItem - 1)
                                                                   : std::string();
    if (native.pszText && native.cchTextMax > 0) lstrcpynA(native.pszText, disp_text_.c_str(), native.cchTextMax);
  }
  // Only column 0 shows an image.
  if ((native.mask & LVIF_IMAGE) && native.iSubItem == 0) native.iImage = item->ImageIndex();
  // Only an owner-data list with check boxes answers the state; the other state bits the window
  // passed are kept.
  if ((native.mask & LVIF_STATE) && owner_data_ && checkboxes_) {
    native.state = (native.state & ~LVIS_STATEIMAGEMASK) | StateImageOf(item->Checked());
    native.stateMask |= LVIS_STATEIMAGEMASK;
  }
}

// Result FALSE lets the change through and TRUE blocks it. The control's own changes, and
// notifications for all rows (iItem -1), always pass.
void TCustomListView::ItemChanging(NMLISTVIEW* info, LRESULT& result) {
  result = FALSE;
  if (changing_ || info->iItem < 0) return;
  // A check change is any difference in the state-image bits between the old and new state.
  const bool checkChange = (info->uChanged & LVIF_STATE) &&
                            ((info->uNewState ^ info->uOldState) & LVIS_STATEIMAGEMASK) != 0;
  // An owner-data row's check belongs to the program's data: the window may not toggle it.
  if (owner_data_ && checkChange) {
    result = TRUE;
    return;
  }
  // Selection and focus changes are not offered to OnChanging.
  if (!(info->uChanged & (LVIF_TEXT | LVIF_IMAGE)) && !checkChange) return;
  TListItem* item = RowAt(info->iItem);
  if (!item) return;
  // When several things change at once, the check state wins over text, and text wins over the
  // image.
  const TItemChange change = checkChange ? ctState : (info->uChanged & LVIF_TEXT) ? ctText : ctImage;
  if (!CanChange(item, change)) result = TRUE;
}

void TCustomListView::ItemChanged(NMLISTVIEW* info) {
  // Only state changes to a single row are reported, and none during the control's own native
  // calls.
  if (changing_ || info->iItem < 0 || !(info->uChanged & LVIF_STATE)) return;
  const UINT changed = info->uNewState ^ info->uOldState;
  // The weak reference is taken before OnChange and tested after it, so the selection part runs
  // only while it still holds.
  TWeakRef<TControl> self(this);
  if (changed & LVIS_STATEIMAGEMASK) {
    TListItem* item = RowAt(info->iItem);
    if (!item) return;
    // Index 2 of the state image means checked. An owner-data row's check belongs to the program's
    // data, so checked_ is not stored for it.
    if (!owner_data_) item->checked_ = (info->uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
    Change(item, ctState);
  }
  if (self && (changed & LVIS_SELECTED)) {
    // RowAt is called again, since an OnChange handler may have refilled the shared owner-data row
    // for another index.
    if (TListItem* item = RowAt(info->iItem)) DoSelectItem(item, (info->uNewState & LVIS_SELECTED) != 0);
  }
}

// Drawing is the default unless the handler sets DefaultDraw to false; CustomDrawItem and
// CustomDrawSubItem follow the same pattern.
bool TCustomListView::CustomDraw(const RECT& rect, TCustomDrawStage stage) {
  bool defaultDraw = true;
  if (OnAdvancedCustomDraw) OnAdvancedCustomDraw(this, rect, stage, defaultDraw);
  return defaultDraw;
}

bool TCustomListView::CustomDrawItem(TListItem* item, TCustomDrawState state, TCustomDrawStage stage) {
  bool defaultDraw = true;
  if (OnAdvancedCustomDrawItem) OnAdvancedCustomDrawItem(this, item, state, stage, defaultDraw);
  return defaultDraw;
}

bool TCustomListView::CustomDrawSubItem(TListItem* item, int subItem, TCustomDrawState state,
                                        TCustomDrawStage stage) {
  bool defaultDraw = true;
  if (OnAdvancedCustomDrawSubItem) OnAdvancedCustomDrawSubItem(this, item, subItem, state, stage, defaultDraw);
  return defaultDraw;
}

// NM_CUSTOMDRAW: the whole control first, then (when asked for) every item and sub-item. The
// handlers find the canvas set to the control's font and colours; what they leave there becomes
// the text and background colours of the item.
LRESULT TCustomListView::DoCustomDraw(NMLVCUSTOMDRAW* draw) {
  // The stage comes from the low bits; the CDDS_ITEM and CDDS_SUBITEM bits of stageBits choose
  // which handler runs.
  const DWORD stageBits = draw->nmcd.dwDrawStage;
  const TCustomDrawStage stage = StageOf(stageBits);
  const bool itemHandlers = static_cast<bool>(OnAdvancedCustomDrawItem);
  const bool subItemHandlers = static_cast<bool>(OnAdvancedCustomDrawSubItem);
  LRESULT result = CDRF_DODEFAULT;
  canvas_.PaintOn(draw->nmcd.hdc, [&] {
    canvas_.SetFont(*Font());
    canvas_.Brush()->SetColor(Color());
    canvas_.Brush()->SetStyle(bsSolid);
    // The control-level stage. At prepaint, item notifications are requested only when an item or
    // sub-item handler exists, and postpaint only when OnAdvancedCustomDraw does.
    if (!(stageBits & CDDS_ITEM)) {
      if (OnAdvancedCustomDraw && !CustomDraw(ClientRect(), stage)) result = CDRF_SKIPDEFAULT;
      if (stage == cdPrePaint) {
        if (itemHandlers || subItemHandlers) result |= CDRF_NOTIFYITEMDRAW;
        if (OnAdvancedCustomDraw) result |= CDRF_NOTIFYPOSTPAINT;
      }
      return;
    }
    TListItem* item = RowAt(static_cast<int>(draw->nmcd.dwItemSpec));
    if (!item) return;
    TCustomDrawState state = DrawStateOf(draw->nmcd.uItemState);
    // item->Selected() asks the window itself and adds cdsSelected whenever it reports the row
    // selected, whatever uItemState held.
    if (item->Selected()) state.Include(cdsSelected);
    const bool subItem = (stageBits & CDDS_SUBITEM) != 0;
    const bool handled = subItem ? subItemHandlers : itemHandlers;
    bool defaultDraw = true;
    if (handled)
      defaultDraw = subItem ? CustomDrawSubItem(item, draw->iSubItem, state, stage) : CustomDrawItem(item, state, stage);
    // A handler that ran at prepaint and kept default drawing hands over the canvas font colour
    // and brush colour as the row's colours. CDRF_NEWFONT then makes the window use the font
    // selected below.
    if (!defaultDraw) {
      result = CDRF_SKIPDEFAULT;
    } else if (handled && stage == cdPrePaint) {
      draw->clrText = ColorToRGB(canvas_.Font()->Color());
      draw->clrTextBk = ColorToRGB(canvas_.Brush()->Color());
      result = CDRF_NEWFONT;
    }
    // Only at an item's prepaint are sub-item and postpaint notifications requested, each only for
    // the handlers that exist.
    if (!subItem && stage == cdPrePaint) {
      if (subItemHandlers) result |= CDRF_NOTIFYSUBITEMDRAW;
      if (itemHandlers) result |= CDRF_NOTIFYPOSTPAINT;
    }
  });
  // Selected after the canvas let go of the DC, so the font stays for the item's drawing.
  if (result & CDRF_NEWFONT) SelectObject(draw->nmcd.hdc, RowFont(*canvas_.Font()));
  return result;
}

// Reuses a kept font of the same shape. Otherwise it keeps a copy, so the list holds one font per
// distinct look until it is destroyed.
HFONT TCustomListView::RowFont(const TFont& font) {
  for (const auto& kept : row_fonts_)
    if (kept->SameShape(font)) return kept->Handle();
  row_fonts_.push_back(std::make_unique<TFont>());
  row_fonts_.back()->Assign(font);
  return row_fonts_.back()->Handle();
}

// The list's background: a custom-draw handler may paint it itself (erase stages).
void TCustomListView::WMEraseBkgnd(TMessage& message) {
  // Without OnAdvancedCustomDraw the base class erases as usual.
  if (!OnAdvancedCustomDraw) return TItemsView::Dispatch(message);
  const RECT rect = ClientRect();
  bool defaultDraw = true;
  canvas_.PaintOn(reinterpret_cast<HDC>(message.WParam), [&] { defaultDraw = CustomDraw(rect, cdPreErase); });
  // A handler that painted the background itself turns default drawing off; Result 1 tells the
  // window the background is already erased.
  if (!defaultDraw) {
    message.Result = 1;
    return;
  }
  TItemsView::Dispatch(message);
  // After the default erase, the handler gets the post-erase stage on the same DC.
  canvas_.PaintOn(reinterpret_cast<HDC>(message.WParam), [&] { CustomDraw(rect, cdPostErase); });
}

}  // namespace kw
