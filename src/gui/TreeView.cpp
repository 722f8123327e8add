/*
 * Keeps the tree as owned TTreeNode objects, with TTreeNodes holding the roots and each node
 * holding its children, and mirrors them into a native tree-view control while a window exists.
 * Each native item carries its node pointer in lParam, so notifications and hit tests map back to
 * nodes through NodeFromItem. DestroyWnd saves the selection, indent and expanded states and drops
 * the item handles; CreateWnd rebuilds every item from the nodes and restores them. The quiet_
 * counter silences selection and expansion events while the code itself inserts, clears or tears
 * down. order_ is a pre-order list that BuildOrder fills for Count, Item and AbsoluteIndex.
 */
#include "gui/TreeView.h"

#include <algorithm>
#include <cstring>

#include "gui/ImgList.h"

namespace kw {

namespace {

// A negative index means no image, and I_IMAGENONE tells the control to draw none.
int NativeImage(int index) { return index >= 0 ? index : I_IMAGENONE; }

}  // namespace

// ---- TTreeNode ---------------------------------------------------------------------------------

TTreeNode::~TTreeNode() = default;

TCustomTreeView* TTreeNode::TreeView() const { return owner_->Owner(); }

void TTreeNode::UpdateNative(UINT mask) {
  // Until the node has a native item only the fields change. They are sent later, when
  // InsertNative creates the item.
  if (!item_) return;
  TVITEMA item{};
  // TVIF_HANDLE is always added so the control finds the item by hItem. The caller's mask picks
  // which of the filled fields the control applies.
  item.mask = mask | TVIF_HANDLE;
  item.hItem = item_;
  item.pszText = text_.data();
  item.iImage = NativeImage(image_index_);
  // With no selected index, the selected image falls back to the normal one. For example, image 3
  // with selected -1 sends 3 for both.
  item.iSelectedImage = NativeImage(selected_index_ >= 0 ? selected_index_ : image_index_);
  item.stateMask = TVIS_STATEIMAGEMASK;
  // A state index of 0 or below clears the state image.
  item.state = INDEXTOSTATEIMAGEMASK(state_index_ > 0 ? state_index_ : 0);
  SendMessageA(TreeView()->Handle(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void TTreeNode::SetText(const std::string& text) {
  text_ = text;
  UpdateNative(TVIF_TEXT);
}

void TTreeNode::SetImageIndex(int index) {
  image_index_ = index;
  // The selected image is resent too, because it may fall back to the normal image.
  UpdateNative(TVIF_IMAGE | TVIF_SELECTEDIMAGE);
}

void TTreeNode::SetSelectedIndex(int index) {
  selected_index_ = index;
  UpdateNative(TVIF_SELECTEDIMAGE);
}

void TTreeNode::SetStateIndex(int index) {
  state_index_ = index;
  UpdateNative(TVIF_STATE);
}

// This is a linear search among the siblings, giving -1 if the node is not found.
int TTreeNode::Index() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return -1;
}

TTreeNode* TTreeNode::getNextSibling() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  // Each call searches the siblings through Index, so walking siblings this way is quadratic in
  // their number.
  const int next = Index() + 1;
  return next < static_cast<int>(siblings.size()) ? siblings[next].get() : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
  const int prev = Index() - 1;
  return prev >= 0 ? owner_->SiblingsOf(parent_)[prev].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
  // This is a pre-order step. It takes the first child; otherwise it takes the next sibling of the
  // nearest node, this one or an ancestor, that has one. It gives null after the last node.
  if (!children_.empty()) return children_.front().get();
  for (const TTreeNode* node = this; node; node = node->parent_)
    if (TTreeNode* sibling = node->getNextSibling()) return sibling;
  return nullptr;
}

int TTreeNode::Level() const {
  int level = 0;
  // Root nodes are at level 0, their children at 1, and so on.
  for (const TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

int TTreeNode::AbsoluteIndex() const {
  // BuildOrder makes order_ current first, so the result is the node's pre-order position, the
  // same index that Item uses.
  owner_->BuildOrder();
  const auto it = std::find(owner_->order_.begin(), owner_->order_.end(), this);
  return it == owner_->order_.end() ? -1 : static_cast<int>(it - owner_->order_.begin());
}

bool TTreeNode::Expanded() const {
  // Without a native item, the remembered flag answers; with one, the control's state is read.
  if (!item_) return expanded_;
  return (SendMessageA(TreeView()->Handle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item_), TVIS_EXPANDED) &
          TVIS_EXPANDED) != 0;
}

void TTreeNode::SetExpanded(bool expanded) {
  if (expanded)
    Expand(false);
  else
    Collapse(false);
}

void TTreeNode::Expand(bool recurse) {
  // expanded_ is set even without a window, so InsertNativeTree can reapply it when the window is
  // built.
  expanded_ = true;
  if (item_) SendMessageA(TreeView()->Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item_));
  if (recurse)
    for (auto& child : children_) child->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
  expanded_ = false;
  if (item_) SendMessageA(TreeView()->Handle(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(item_));
  if (recurse)
    for (auto& child : children_) child->Collapse(true);
}

bool TTreeNode::Selected() const { return TreeView()->Selected() == this; }

// Deselecting clears the view's selection only when this node is the selected one.
void TTreeNode::SetSelected(bool selected) {
  if (selected)
    TreeView()->SetSelected(this);
  else if (Selected())
    TreeView()->SetSelected(nullptr);
}

void TTreeNode::MakeVisible() {
  if (item_) SendMessageA(TreeView()->Handle(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item_));
}

RECT TTreeNode::DisplayRect(bool textOnly) const {
  RECT r{};
  if (!item_) return r;
  // TVM_GETITEMRECT takes the item in the rectangle's first bytes.
  std::memcpy(&r, &item_, sizeof item_);
  // textOnly chooses between the label's rectangle and the whole row. The result is in the
  // control's client coordinates, and an empty rectangle is returned when the node has no item.
  SendMessageA(TreeView()->Handle(), TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r));
  return r;
}

void TTreeNode::Delete() { owner_->Delete(this); }

// ---- TTreeNodes --------------------------------------------------------------------------------

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int index, const std::string& text, void* data, int imageIndex,
                                 int selectedIndex) {
  auto& siblings = SiblingsOf(parent);
  // The index is clamped into 0..count, so a negative index inserts first and an oversized one
  // last.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  auto* node = siblings.insert(siblings.begin() + index, std::make_unique<TTreeNode>(this, parent))->get();
  node->text_ = text;
  node->data_ = data;
  node->image_index_ = imageIndex;
  node->selected_index_ = selectedIndex;
  OrderChanged();
  // A native item is made now only when the window exists and the parent already has its item.
  // Otherwise the node is created with the whole tree in CreateWnd.
  if (owner_->HandleAllocated() && (!parent || parent->item_))
    owner_->InsertNative(node, index == 0 ? TVI_FIRST : siblings[index - 1]->item_);
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) { return AddObject(sibling, text, nullptr); }

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& text, void* data) {
  // The new node is appended after the last sibling of the given node, or at root level when
  // sibling is null.
  TTreeNode* parent = sibling ? sibling->Parent() : nullptr;
  return InsertAt(parent, static_cast<int>(SiblingsOf(parent).size()), text, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
  return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data) {
  return AddChildObject(parent, text, data, -1, -1);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data, int imageIndex,
                                       int selectedIndex) {
  // Image indexes of -1 mean no image, both here and for the selected image.
  return InsertAt(parent, static_cast<int>(SiblingsOf(parent).size()), text, data, imageIndex, selectedIndex);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& text) {
  return InsertAt(sibling ? sibling->Parent() : nullptr, 0, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) {
  return InsertAt(parent, 0, text, nullptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text) {
  if (!sibling) return Add(nullptr, text);
  // Taking the sibling's index inserts the new node before it and pushes the sibling one place
  // down.
  return InsertAt(sibling->Parent(), sibling->Index(), text, nullptr);
}

void TTreeNodes::Delete(TTreeNode* node) {
  // Null nodes and nodes belonging to another collection are ignored.
  if (!node || node->owner_ != this) return;
  // OnDeletion is reported for the whole subtree, children before parents, while the node still
  // exists.
  owner_->Delete(node);
  // Deleting the native item also removes its native children.
  if (node->item_ && owner_->HandleAllocated())
    SendMessageA(owner_->Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node->item_));
  auto& siblings = SiblingsOf(node->parent_);
  const int index = node->Index();
  OrderChanged();
  // A saved selection on this node is forgotten, so CreateWnd does not reselect it.
  if (owner_->saved_selection_ == node) owner_->saved_selection_ = nullptr;
  // Erasing the owning pointer destroys the node and, through children_, its whole subtree, so
  // node must not be used afterwards.
  siblings.erase(siblings.begin() + index);
}

void TTreeNodes::Clear() {
  // quiet_ stays raised for the whole clear, so selection changes caused by removing every item
  // reach no handler.
  ++owner_->quiet_;
  if (owner_->OnDeletion) {
    BuildOrder();
    // A copy of order_ is walked, so a handler that calls Count or Item while rebuilding order_
    // cannot disturb the loop.
    for (TTreeNode* node : std::vector<TTreeNode*>(order_)) owner_->OnDeletion(owner_, node);
  }
  // TVI_ROOT deletes every native item in one message.
  if (owner_->HandleAllocated()) SendMessageA(owner_->Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  roots_.clear();
  owner_->saved_selection_ = nullptr;
  OrderChanged();
  --owner_->quiet_;
}

void TTreeNodes::BuildOrder() const {
  // The cached order is reused until order_valid_ is cleared.
  if (order_valid_) return;
  order_.clear();
  // Parents before their children, children in order.
  auto visit = [this](auto& self, const std::vector<std::unique_ptr<TTreeNode>>& nodes) -> void {
    for (const auto& node : nodes) {
      order_.push_back(node.get());
      self(self, node->children_);
    }
  };
  // The lambda recurses by passing itself as self, and starts from the roots.
  visit(visit, roots_);
  order_valid_ = true;
}

int TTreeNodes::Count() const {
  BuildOrder();
  return static_cast<int>(order_.size());
}

TTreeNode* TTreeNodes::Item(int index) const {
  BuildOrder();
  // An index outside 0..Count-1 gives null.
  return index >= 0 && index < static_cast<int>(order_.size()) ? order_[index] : nullptr;
}

void TTreeNodes::BeginUpdate() { BeginRedrawLock(*owner_, update_count_); }

void TTreeNodes::EndUpdate() { EndRedrawLock(*owner_, update_count_); }

// ---- TCustomTreeView ---------------------------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* owner) : TItemsView(owner, 121, 97, TVM_SETIMAGELIST) {
  // The tree's window follows a press itself, in a loop of its own that takes the button's
  // release: a capture taken for it here would never see that release and keep the mouse.
  ControlStyle().Exclude(csCaptureMouse);
}

// Raising quiet_ keeps notifications sent while the window and items are torn down from reaching
// handlers.
TCustomTreeView::~TCustomTreeView() { ++quiet_; }

void TCustomTreeView::CreateParams(TCreateParams& params) {
  TItemsView::CreateParams(params);
  CreateSubClass(params, WC_TREEVIEWA);
  if (show_lines_) params.Style |= TVS_HASLINES;
  if (show_root_) params.Style |= TVS_LINESATROOT;
  if (show_buttons_) params.Style |= TVS_HASBUTTONS;
  if (!read_only_) params.Style |= TVS_EDITLABELS;
  // TVS_SHOWSELALWAYS keeps the selection drawn when the tree loses focus.
  if (!hide_selection_) params.Style |= TVS_SHOWSELALWAYS;
  if (row_select_) params.Style |= TVS_FULLROWSELECT;
  if (hot_track_) params.Style |= TVS_TRACKSELECT;
  if (border_style_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomTreeView::CreateWnd() {
  TItemsView::CreateWnd();
  // quiet_ stays raised for the whole rebuild, so inserting, expanding and reselecting fire no
  // events.
  ++quiet_;
  ApplyColors();
  ApplyImageLists();
  // indent_ holds the value read in DestroyWnd, or one set before any window existed.
  SendMessageA(Handle(), TVM_SETINDENT, static_cast<WPARAM>(indent_), 0);
  for (auto& root : items_.roots_) InsertNativeTree(root.get());
  // saved_selection_ is cleared afterwards, because Selected reads the window from now on.
  if (saved_selection_) SetSelected(saved_selection_);
  saved_selection_ = nullptr;
  --quiet_;
}

void TCustomTreeView::DestroyWnd() {
  // These values are read from the window before the base class destroys it.
  saved_selection_ = Selected();
  indent_ = Indent();
  items_.BuildOrder();
  for (TTreeNode* node : items_.order_) {
    node->expanded_ = node->Expanded();
    // Item handles are dropped, so node calls use the remembered fields until CreateWnd inserts
    // the items again.
    node->item_ = nullptr;
  }
  TItemsView::DestroyWnd();
}

void TCustomTreeView::InsertNative(TTreeNode* node, HTREEITEM after) {
  TVINSERTSTRUCTA insert{};
  // The parent's item must already exist; InsertNativeTree and InsertAt insert parents before
  // their children.
  insert.hParent = node->parent_ ? node->parent_->item_ : TVI_ROOT;
  insert.hInsertAfter = after ? after : TVI_LAST;
  TVITEMA& item = insert.item;
  item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
  item.pszText = node->text_.data();
  // lParam holds the node pointer that NodeFromItem and the notifications read back.
  item.lParam = reinterpret_cast<LPARAM>(node);
  item.iImage = NativeImage(node->image_index_);
  item.iSelectedImage = NativeImage(node->selected_index_ >= 0 ? node->selected_index_ : node->image_index_);
  item.stateMask = TVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(node->state_index_ > 0 ? node->state_index_ : 0);
  ++quiet_;
  node->item_ = reinterpret_cast<HTREEITEM>(SendMessageA(Handle(), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  --quiet_;
}

void TCustomTreeView::InsertNativeTree(TTreeNode* node) {
  InsertNative(node, TVI_LAST);
  for (auto& child : node->children_) InsertNativeTree(child.get());
  // The expanded state is reapplied after all of the node's children are inserted.
  if (node->expanded_) node->Expand(false);
}

TTreeNode* TCustomTreeView::NodeFromItem(HTREEITEM item) {
  if (!item || !HandleAllocated()) return nullptr;
  TVITEMA native{};
  native.mask = TVIF_PARAM | TVIF_HANDLE;
  native.hItem = item;
  // A failed lookup gives null rather than a stale pointer.
  if (!SendMessageA(Handle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&native))) return nullptr;
  return reinterpret_cast<TTreeNode*>(native.lParam);
}

void TCustomTreeView::ApplyColors() {
  if (!HandleAllocated()) return;
  SendMessageA(Handle(), TVM_SETBKCOLOR, 0, ColorToRGB(Color()));
  SendMessageA(Handle(), TVM_SETTEXTCOLOR, 0, ColorToRGB(Font()->Color()));
}

int TCustomTreeView::Indent() {
  if (HandleAllocated()) indent_ = static_cast<int>(SendMessageA(Handle(), TVM_GETINDENT, 0, 0));
  return indent_;
}

void TCustomTreeView::SetIndent(int indent) {
  indent_ = indent;
  if (HandleAllocated()) SendMessageA(Handle(), TVM_SETINDENT, static_cast<WPARAM>(indent), 0);
}

void TCustomTreeView::SetShowLines(bool value) { SetWindowParam(show_lines_, value); }
void TCustomTreeView::SetShowRoot(bool value) { SetWindowParam(show_root_, value); }
void TCustomTreeView::SetShowButtons(bool value) { SetWindowParam(show_buttons_, value); }
void TCustomTreeView::SetReadOnly(bool value) { SetWindowParam(read_only_, value); }
void TCustomTreeView::SetHideSelection(bool value) { SetWindowParam(hide_selection_, value); }
void TCustomTreeView::SetRowSelect(bool value) { SetWindowParam(row_select_, value); }
void TCustomTreeView::SetHotTrack(bool value) { SetWindowParam(hot_track_, value); }

void TCustomTreeView::SetBorderStyle(TBorderStyle style) { SetWindowParam(border_style_, style); }

TTreeNode* TCustomTreeView::Selected() {
  // Without a window, the saved selection stands in for the control's.
  if (!HandleAllocated()) return saved_selection_;
  return NodeFromItem(reinterpret_cast<HTREEITEM>(SendMessageA(Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

void TCustomTreeView::SetSelected(TTreeNode* node) {
  if (!HandleAllocated()) {
    saved_selection_ = node;
    return;
  }
  // A null node sends 0, which clears the control's selection.
  SendMessageA(Handle(), TVM_SELECTITEM, TVGN_CARET, node ? reinterpret_cast<LPARAM>(node->item_) : 0);
}

TTreeNode* TCustomTreeView::TopItem() {
  if (!HandleAllocated()) return nullptr;
  return NodeFromItem(reinterpret_cast<HTREEITEM>(SendMessageA(Handle(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) {
  if (!HandleAllocated()) return nullptr;
  TVHITTESTINFO hit{};
  hit.pt = {x, y};
  SendMessageA(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // Only hits on an item's label, icon, indent, button or the space to its right count. For
  // example, a click below the last item gives null.
  if (!(hit.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT | TVHT_ONITEMBUTTON))) return nullptr;
  return NodeFromItem(hit.hItem);
}

void TCustomTreeView::FullExpand() {
  for (auto& root : items_.roots_) root->Expand(true);
}

void TCustomTreeView::FullCollapse() {
  for (auto& root : items_.roots_) root->Collapse(true);
}

void TCustomTreeView::Change(TTreeNode* node) { Fire(OnChange, this, node); }

bool TCustomTreeView::CanChange(TTreeNode* node) {
  bool allow = true;
  if (OnChanging) OnChanging(this, node, allow);
  return allow;
}

bool TCustomTreeView::CanExpand(TTreeNode* node) {
  bool allow = true;
  if (OnExpanding) OnExpanding(this, node, allow);
  return allow;
}

bool TCustomTreeView::CanCollapse(TTreeNode* node) {
  bool allow = true;
  if (OnCollapsing) OnCollapsing(this, node, allow);
  return allow;
}

void TCustomTreeView::Delete(TTreeNode* node) {
  // The subtree is walked only when a handler is set, and children are reported before their
  // parent.
  if (!OnDeletion) return;
  for (auto& child : node->children_) Delete(child.get());
  OnDeletion(this, node);
}

void TCustomTreeView::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_NOTIFY: return CNNotify(message);
    default: return TItemsView::Dispatch(message);
  }
}

void TCustomTreeView::CNNotify(TMessage& message) {
  auto* info = message.LParamAs<NMTREEVIEWA>();
  switch (NotifyHeader(message)->code) {
    case TVN_SELCHANGINGA:
    case TVN_SELCHANGINGW:
      // A nonzero Result forbids the change; while quiet_ is raised, every change is allowed.
      message.Result = !quiet_ && !CanChange(reinterpret_cast<TTreeNode*>(info->itemNew.lParam));
      return;
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
      if (!quiet_) Change(reinterpret_cast<TTreeNode*>(info->itemNew.lParam));
      return;
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
      auto* node = reinterpret_cast<TTreeNode*>(info->itemNew.lParam);
      if (!node || quiet_) return;
      // Only an action that masks to TVE_EXPAND asks CanExpand; any other action asks CanCollapse.
      const bool expanding = (info->action & (TVE_EXPAND | TVE_COLLAPSE | TVE_TOGGLE)) == TVE_EXPAND;
      message.Result = expanding ? !CanExpand(node) : !CanCollapse(node);
      return;
    }
    case TVN_ITEMEXPANDEDA:
    case TVN_ITEMEXPANDEDW: {
      auto* node = reinterpret_cast<TTreeNode*>(info->itemNew.lParam);
      if (!node) return;
      // expanded_ is updated even while quiet, so the remembered state tracks the control; only
      // the events are held back.
      node->expanded_ = (info->action & (TVE_EXPAND | TVE_COLLAPSE | TVE_TOGGLE)) == TVE_EXPAND;
      if (!quiet_) Fire(node->expanded_ ? OnExpanded : OnCollapsed, this, node);
      return;
    }
    // Other notifications go to the base class.
    default: return TItemsView::Dispatch(message);
  }
}

}  // namespace kw
