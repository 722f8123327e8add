#pragma once
// List views over the common controls' SysListView32. Items keep their text in the control
// object and the window asks for it (LVN_GETDISPINFO), so an owner-data list of any length works
// the same way: its rows come from OnData one at a time, check state included.
// Custom drawing follows NM_CUSTOMDRAW: the handlers set the canvas font and brush colours for
// the item or sub-item about to be drawn, draw on the canvas themselves, or turn DefaultDraw off.
#include <memory>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "gui/Canvas.h"
#include "gui/ControlTypes.h"
#include "gui/Form.h"
#include "gui/ItemsView.h"

namespace kw {

class TCustomImageList;
class TCustomListView;
class TListItems;

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
using enum TViewStyle;
enum class TItemChange { ctText, ctImage, ctState };
using enum TItemChange;
enum class TDisplayCode { drBounds, drIcon, drLabel, drSelectBounds };
using enum TDisplayCode;
enum class TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
using enum TCustomDrawStage;
enum class TCustomDrawStateItem {
  cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot, cdsMarked, cdsIndeterminate
};
using enum TCustomDrawStateItem;
using TCustomDrawState = TSet<TCustomDrawStateItem>;

class TListItem;
class TListColumn;

using TLVChangeEvent = TDelegate<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVChangingEvent = TDelegate<void(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange)>;
using TLVSelectItemEvent = TDelegate<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVColumnClickEvent = TDelegate<void(TObject* Sender, TListColumn* Column)>;
using TLVOwnerDataEvent = TDelegate<void(TObject* Sender, TListItem* Item)>;
using TLVAdvancedCustomDrawEvent =
    TDelegate<void(TCustomListView* Sender, const RECT& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawItemEvent = TDelegate<void(TCustomListView* Sender, TListItem* Item,
                                                      TCustomDrawState State, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawSubItemEvent =
    TDelegate<void(TCustomListView* Sender, TListItem* Item, int SubItem, TCustomDrawState State,
                   TCustomDrawStage Stage, bool& DefaultDraw)>;

// A column of the report view.
class TListColumn {
 public:
  TListColumn(TCustomListView* owner, int index) : owner_(owner), index_(index) {}

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The width in pixels as last set or dragged by the user.
  int Width();
  void SetWidth(int width);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  int Index() const { return index_; }

 private:
  friend class TListColumns;
  friend class TCustomListView;
  void Apply(bool insert);

  TCustomListView* owner_;
  int index_;
  std::string caption_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
  int image_index_ = -1;
};

class TListColumns {
 public:
  explicit TListColumns(TCustomListView* owner) : owner_(owner) {}
  TListColumn* Add();
  int Count() const { return static_cast<int>(columns_.size()); }
  TListColumn* Items(int index) const { return columns_.at(index).get(); }
  TListColumn* operator[](int index) const { return Items(index); }
  void Delete(int index);
  void Clear();

 private:
  friend class TCustomListView;
  TCustomListView* owner_;
  std::vector<std::unique_ptr<TListColumn>> columns_;
};

// The sub-item texts of an item; a change redraws the item.
class TListSubItems : public TStringList {
 public:
  explicit TListSubItems(TListItem* owner) : owner_(owner) {}
  void Put(int index, const std::string& text) override;
  void Insert(int index, const std::string& text) override;
  void Delete(int index) override;
  void Clear() override;

 private:
  void Changed();
  TListItem* owner_;
};

class TListItem {
 public:
  TListItem(TListItems* owner, int index);

  TCustomListView* ListView() const;
  int Index() const { return index_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  TStrings* SubItems() { return &sub_items_; }
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  // The check box state, when the list has check boxes.
  bool Checked() const;
  void SetChecked(bool checked);
  // Pointer-sized data of the program's own.
  void* Data() const { return data_; }
  void SetData(void* data) { data_ = data; }
  bool Selected() const;
  void SetSelected(bool selected);
  bool Focused() const;
  void SetFocused(bool focused);

  // The item's rectangle of one kind, in client coordinates.
  RECT DisplayRect(TDisplayCode code) const;
  void MakeVisible(bool partialOk);
  // Redraws the item.
  void Update();
  void Delete();

 private:
  friend class TListItems;
  friend class TCustomListView;
  friend class TListSubItems;
  void Changed(TItemChange change);
  // Fills the item of an owner-data list from OnData.
  void Reset(int index);
  UINT StateBits() const;

  TListItems* owner_;
  int index_;
  std::string caption_;
  TListSubItems sub_items_{this};
  int image_index_ = -1;
  bool checked_ = false;
  bool selected_ = false;
  void* data_ = nullptr;
};

class TListItems {
 public:
  explicit TListItems(TCustomListView* owner) : owner_(owner) {}
  ~TListItems();

  TCustomListView* Owner() const { return owner_; }
  TListItem* Add();
  TListItem* Insert(int index);
  void Delete(int index);
  void Clear();
  int IndexOf(const TListItem* item) const;
  // An owner-data list has as many rows as set here; their content comes from OnData. Only
  // the rows that come or go are repainted: Invalidate the list when shown rows change.
  int Count() const;
  void SetCount(int count);
  TListItem* Item(int index);
  TListItem* operator[](int index) { return Item(index); }
  // Holds back redrawing while many items change.
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TCustomListView;
  friend class TListItem;
  void Renumber(int from);

  TCustomListView* owner_;
  std::vector<std::unique_ptr<TListItem>> items_;
  int virtual_count_ = 0;
  std::unique_ptr<TListItem> temp_;  // the row an owner-data list is serving now
  int fetching_ = 0;                 // inside OnData
  int update_count_ = 0;
};

class TCustomListView : public TItemsView {
 public:
  explicit TCustomListView(TComponent* owner);
  ~TCustomListView() override;

  TListColumns* Columns() { return &columns_; }
  TListItems* Items() { return &items_; }
  TViewStyle ViewStyle() const { return view_style_; }
  void SetViewStyle(TViewStyle style);
  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool value);
  bool RowSelect() const { return row_select_; }
  void SetRowSelect(bool value);
  bool GridLines() const { return grid_lines_; }
  void SetGridLines(bool value);
  // The user may drag columns to a new order (the header then keeps its own order).
  bool FullDrag() const { return full_drag_; }
  void SetFullDrag(bool value);
  // ReadOnly lists do not let the user edit captions.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value);
  bool HideSelection() const { return hide_selection_; }
  void SetHideSelection(bool value);
  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool value);
  bool ShowColumnHeaders() const { return show_column_headers_; }
  void SetShowColumnHeaders(bool value);
  // Clicking a header reports OnColumnClick (and shows the header pressed).
  bool ColumnClick() const { return column_click_; }
  void SetColumnClick(bool value);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style);
  // Rows come from OnData (Items.Count sets how many).
  bool OwnerData() const { return owner_data_; }
  void SetOwnerData(bool value);
  TCustomImageList* SmallImages() const { return ImageList(LVSIL_SMALL); }
  void SetSmallImages(TCustomImageList* images) { SetImageList(LVSIL_SMALL, images); }
  TCustomImageList* LargeImages() const { return ImageList(LVSIL_NORMAL); }
  void SetLargeImages(TCustomImageList* images) { SetImageList(LVSIL_NORMAL, images); }
  TCustomImageList* StateImages() const { return ImageList(LVSIL_STATE); }
  void SetStateImages(TCustomImageList* images) { SetImageList(LVSIL_STATE, images); }

  // The canvas the custom-draw handlers draw on (bound to the list's DC while they run).
  TCanvas* Canvas() { return &canvas_; }
  TListItem* Selected();
  void SetSelected(TListItem* item);
  TListItem* ItemFocused();
  // The item at a client point, or nullptr.
  TListItem* GetItemAt(int x, int y);
  TListItem* TopItem();
  int VisibleRowCount();
  // Redraws items first..last.
  void UpdateItems(int first, int last);
  void Clear() { items_.Clear(); }

  TLVChangeEvent OnChange;
  TLVChangingEvent OnChanging;
  TLVSelectItemEvent OnSelectItem;
  TLVColumnClickEvent OnColumnClick;
  TLVOwnerDataEvent OnData;
  TLVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
  TLVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
  TLVAdvancedCustomDrawSubItemEvent OnAdvancedCustomDrawSubItem;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& message) override;

  virtual bool CanChange(TListItem* item, TItemChange change);
  virtual void Change(TListItem* item, TItemChange change);
  virtual void DoSelectItem(TListItem* item, bool selected);
  virtual void ColClick(TListColumn* column);
  // Runs OnData for an owner-data row.
  virtual void OwnerDataFetch(TListItem* item);
  virtual bool CustomDraw(const RECT& rect, TCustomDrawStage stage);
  virtual bool CustomDrawItem(TListItem* item, TCustomDrawState state, TCustomDrawStage stage);
  virtual bool CustomDrawSubItem(TListItem* item, int subItem, TCustomDrawState state, TCustomDrawStage stage);

 private:
  friend class TListColumn;
  friend class TListColumns;
  friend class TListItem;
  friend class TListItems;

  void CNNotify(TMessage& message);
  void GetDispInfo(NMLVDISPINFOA* info);
  void ItemChanging(NMLISTVIEW* info, LRESULT& result);
  void ItemChanged(NMLISTVIEW* info);
  LRESULT DoCustomDraw(NMLVCUSTOMDRAW* draw);
  HFONT RowFont(const TFont& font);
  void WMEraseBkgnd(TMessage& message);
  void ApplyColors() override;
  void ApplyExtendedStyle();
  void InsertNativeItem(TListItem* item);
  DWORD ExtendedStyle() const;
  // The row of an index: the stored item, or the owner-data row filled from OnData.
  TListItem* RowAt(int index);

  TListColumns columns_{this};
  TListItems items_{this};
  TControlCanvas canvas_{this};
  // The fonts handed to the window for its rows: it may keep one selected after the paint, so
  // they live as long as the list (one per look the handlers used).
  std::vector<std::unique_ptr<TFont>> row_fonts_;
  TViewStyle view_style_ = vsIcon;
  bool checkboxes_ = false;
  bool row_select_ = false;
  bool grid_lines_ = false;
  bool full_drag_ = false;
  bool read_only_ = false;
  bool hide_selection_ = true;
  bool multi_select_ = false;
  bool show_column_headers_ = true;
  bool column_click_ = true;
  bool owner_data_ = false;
  TBorderStyle border_style_ = bsSingle;
  std::string disp_text_;  // text handed to the window in the last LVN_GETDISPINFO
  int changing_ = 0;       // inside our own native changes: no change events
};

class TListView : public TCustomListView {
 public:
  explicit TListView(TComponent* owner) : TCustomListView(owner) {}
};

}  // namespace kw
