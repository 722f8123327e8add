#pragma once
// TItemsView: what the list view and the tree view share. A tab stop over a window of the
// system's, in the window colour; the image lists it shows in their roles (numbered as the
// window numbers them: LVSIL_* or TVSIL_*), followed when they change or are freed; and the
// colours handed to the window whenever the control's colour or font colour changes.
#include <array>

#include "gui/WinControl.h"

namespace kw {

class TCustomImageList;

class TItemsView : public TWinControl {
 protected:
  // `setImageList` is the window's message that sets an image list (LVM_ or TVM_SETIMAGELIST).
  TItemsView(TComponent* owner, int width, int height, UINT setImageList);
  ~TItemsView() override;

  TCustomImageList* ImageList(int which) const { return images_.at(which); }
  void SetImageList(int which, TCustomImageList* images);
  // Hands every image list set to a newly made window.
  void ApplyImageLists();
  // Hands the control's colours to the window.
  virtual void ApplyColors() {}

  void Dispatch(TMessage& message) override;
  void FontColorChanged() override { ApplyColors(); }
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void ApplyImageList(int which);
  void ImagesChanged(TObject* sender);
  // Stops following an image list that serves no role any more.
  void Release(TCustomImageList* images);

  UINT set_image_list_;
  std::array<TCustomImageList*, 3> images_{};
};

}  // namespace kw
