#pragma once
// Tree views over the common controls' SysTreeView32. The nodes live in the control object
// (text, data, images, children in order) and the window mirrors them, so a tree survives the
// window being made again. Nodes are numbered in absolute order: parents before their children,
// children in order.
#include <memory>
#include <string>
#include <vector>

#include "gui/Form.h"
#include "gui/ItemsView.h"

namespace kw {

class TCustomImageList;
class TCustomTreeView;
class TTreeNodes;

class TTreeNode {
 public:
  TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}
  ~TTreeNode();

  TTreeNodes* Owner() const { return owner_; }
  TCustomTreeView* TreeView() const;
  TTreeNode* Parent() const { return parent_; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  // Pointer-sized data of the program's own (a pointer, or a plain number such as -100).
  void* Data() const { return data_; }
  void SetData(void* data) { data_ = data; }
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  int SelectedIndex() const { return selected_index_; }
  void SetSelectedIndex(int index);
  int StateIndex() const { return state_index_; }
  void SetStateIndex(int index);

  int Count() const { return static_cast<int>(children_.size()); }
  TTreeNode* Item(int index) const { return children_.at(index).get(); }
  bool HasChildren() const { return !children_.empty(); }
  TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
  TTreeNode* getNextSibling() const;
  TTreeNode* getPrevSibling() const;
  // The node after this one in absolute order, or nullptr.
  TTreeNode* GetNext() const;
  int Index() const;
  int Level() const;
  int AbsoluteIndex() const;

  bool Expanded() const;
  void SetExpanded(bool expanded);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool selected);
  void MakeVisible();
  // The node's rectangle (only its text when text_only), in client coordinates.
  RECT DisplayRect(bool textOnly) const;
  // Frees the node and its children.
  void Delete();

  HTREEITEM ItemId() const { return item_; }

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  void UpdateNative(UINT mask);

  TTreeNodes* owner_;
  TTreeNode* parent_;
  std::vector<std::unique_ptr<TTreeNode>> children_;
  std::string text_;
  void* data_ = nullptr;
  int image_index_ = -1;
  int selected_index_ = -1;
  int state_index_ = -1;
  bool expanded_ = false;
  HTREEITEM item_ = nullptr;
};

class TTreeNodes {
 public:
  explicit TTreeNodes(TCustomTreeView* owner) : owner_(owner) {}
  ~TTreeNodes();

  TCustomTreeView* Owner() const { return owner_; }
  // Adds a node as the last sibling of `sibling` (at the top level when it is nullptr).
  TTreeNode* Add(TTreeNode* sibling, const std::string& text);
  TTreeNode* AddObject(TTreeNode* sibling, const std::string& text, void* data);
  // Adds a node as the last child of `parent` (at the top level when it is nullptr).
  TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
  TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, void* data);
  // The same with the node's images, given to the window in the one insertion (setting them
  // afterwards costs the window an update each).
  TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, void* data, int imageIndex,
                            int selectedIndex);
  TTreeNode* AddFirst(TTreeNode* sibling, const std::string& text);
  TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
  // Inserts a node just before `sibling`.
  TTreeNode* Insert(TTreeNode* sibling, const std::string& text);
  void Delete(TTreeNode* node);
  // Removes every node without raising OnChange or OnChanging.
  void Clear();

  // All nodes, and the node at an absolute index.
  int Count() const;
  TTreeNode* Item(int index) const;
  TTreeNode* operator[](int index) const { return Item(index); }
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
  int RootCount() const { return static_cast<int>(roots_.size()); }
  TTreeNode* Root(int index) const { return roots_.at(index).get(); }

  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* parent) {
    return parent ? parent->children_ : roots_;
  }
  TTreeNode* InsertAt(TTreeNode* parent, int index, const std::string& text, void* data, int imageIndex = -1,
                      int selectedIndex = -1);
  void OrderChanged() { order_valid_ = false; }
  void BuildOrder() const;

  TCustomTreeView* owner_;
  std::vector<std::unique_ptr<TTreeNode>> roots_;
  mutable std::vector<TTreeNode*> order_;
  mutable bool order_valid_ = false;
  int update_count_ = 0;
};

using TTVChangedEvent = TDelegate<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = TDelegate<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = TDelegate<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = TDelegate<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = TDelegate<void(TObject* Sender, TTreeNode* Node)>;

class TCustomTreeView : public TItemsView {
 public:
  explicit TCustomTreeView(TComponent* owner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() { return &items_; }
  TCustomImageList* Images() const { return ImageList(TVSIL_NORMAL); }
  void SetImages(TCustomImageList* images) { SetImageList(TVSIL_NORMAL, images); }
  TCustomImageList* StateImages() const { return ImageList(TVSIL_STATE); }
  void SetStateImages(TCustomImageList* images) { SetImageList(TVSIL_STATE, images); }
  // Pixels by which each level is indented.
  int Indent();
  void SetIndent(int indent);
  bool ShowLines() const { return show_lines_; }
  void SetShowLines(bool value);
  bool ShowRoot() const { return show_root_; }
  void SetShowRoot(bool value);
  bool ShowButtons() const { return show_buttons_; }
  void SetShowButtons(bool value);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value);
  bool HideSelection() const { return hide_selection_; }
  void SetHideSelection(bool value);
  bool RowSelect() const { return row_select_; }
  void SetRowSelect(bool value);
  bool HotTrack() const { return hot_track_; }
  void SetHotTrack(bool value);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style);

  TTreeNode* Selected();
  void SetSelected(TTreeNode* node);
  TTreeNode* TopItem();
  TTreeNode* GetNodeAt(int x, int y);
  void FullExpand();
  void FullCollapse();

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVExpandedEvent OnDeletion;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& message) override;

  virtual void Change(TTreeNode* node);
  virtual bool CanChange(TTreeNode* node);
  virtual bool CanExpand(TTreeNode* node);
  virtual bool CanCollapse(TTreeNode* node);
  virtual void Delete(TTreeNode* node);

 private:
  friend class TTreeNode;
  friend class TTreeNodes;
  void CNNotify(TMessage& message);
  void InsertNative(TTreeNode* node, HTREEITEM after);
  void InsertNativeTree(TTreeNode* node);
  void ApplyColors() override;
  TTreeNode* NodeFromItem(HTREEITEM item);

  TTreeNodes items_{this};
  int indent_ = 19;
  bool show_lines_ = true;
  bool show_root_ = true;
  bool show_buttons_ = true;
  bool read_only_ = false;
  bool hide_selection_ = true;
  bool row_select_ = false;
  bool hot_track_ = false;
  TBorderStyle border_style_ = bsSingle;
  int quiet_ = 0;  // inside Clear or our own rebuilding: no change events
  TTreeNode* saved_selection_ = nullptr;
};

class TTreeView : public TCustomTreeView {
 public:
  explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};

}  // namespace kw
