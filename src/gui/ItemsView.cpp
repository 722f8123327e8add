/*
 * Keeps three image-list slots by role and hands each list's native handle to the window with the
 * set-image-list message given at construction. A list placed in a slot is registered for free and
 * change notifications. Release stops following a list only once no slot holds it, so the slot is
 * cleared with std::exchange before Release is called. ApplyImageLists re-sends every list after a
 * window is made.
 */
#include "gui/ItemsView.h"

#include <algorithm>

#include "gui/ImgList.h"

namespace kw {

TItemsView::TItemsView(TComponent* owner, int width, int height, UINT setImageList)
    : TWinControl(owner), set_image_list_(setImageList) {
  ControlStyle() = {csCaptureMouse, csClickEvents, csDoubleClicks};
  SetBounds(0, 0, width, height);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

TItemsView::~TItemsView() {
  // Each slot is cleared before Release, so the last slot holding a shared list lets it go.
  for (TCustomImageList*& images : images_) Release(std::exchange(images, nullptr));
}

void TItemsView::Release(TCustomImageList* images) {
  // One image list may serve several roles; it stays followed while it serves any.
  if (!images || std::find(images_.begin(), images_.end(), images) != images_.end()) return;
  images->UnRegisterChanges(this);
  images->RemoveFreeNotification(this);
}

void TItemsView::SetImageList(int which, TCustomImageList* images) {
  // at throws std::out_of_range for a role outside 0 to 2.
  TCustomImageList*& field = images_.at(which);
  if (field == images) return;
  // The slot takes the new list before Release checks the old one against all slots.
  Release(std::exchange(field, images));
  if (images) {
    images->FreeNotification(this);
    images->RegisterChanges(this, TNotifyEvent(this, &TItemsView::ImagesChanged));
  }
  ApplyImageList(which);
}

void TItemsView::ApplyImageList(int which) {
  // Without a window nothing is sent; ApplyImageLists sends the lists later.
  if (!HandleAllocated()) return;
  TCustomImageList* images = images_.at(which);
  // A null list sends 0, which removes the list from that role.
  SendMessageA(Handle(), set_image_list_, static_cast<WPARAM>(which),
               images ? reinterpret_cast<LPARAM>(images->Handle()) : 0);
}

void TItemsView::ApplyImageLists() {
  for (int which = 0; which < static_cast<int>(images_.size()); ++which)
    if (images_[which]) ApplyImageList(which);
}

void TItemsView::ImagesChanged(TObject* sender) {
  // A list serving several roles is re-sent for each of them.
  for (int which = 0; which < static_cast<int>(images_.size()); ++which)
    if (images_[which] == sender) ApplyImageList(which);
}

void TItemsView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  // A freed list is only cleared from its slots; nothing is sent to the window here.
  for (TCustomImageList*& images : images_)
    if (images == component) images = nullptr;
}

void TItemsView::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      // The base runs first, so ApplyColors sees the new colour or font.
      TWinControl::Dispatch(message);
      ApplyColors();
      return;
    default: return TWinControl::Dispatch(message);
  }
}

}  // namespace kw
