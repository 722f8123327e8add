// The scroll window of an MDI parent form's client window: while the form is skinned, the MDI
// area and its frame are copied from the form's picture (none of it while a child is
// maximized, which covers the area), and the client's skin commands are answered by the form.
#pragma once

#include <memory>

#include "skin/core/win32/acScrollWnds.h"

namespace kw {

class TBitmap;
class TCustomForm;

class TacMDIWnd : public TacBaseWnd {
 public:
  ~TacMDIWnd() override;
  TCustomForm* Form = nullptr;
  TsCommonData* FormSkinData = nullptr;

  void WndProc(TMessage& message) override;
  // The bars are painted over the form's picture.
  POINT PictureOffset() const override;

 protected:
  using TacBaseWnd::TacBaseWnd;

 private:
  // The form's picture while both are skinned and it has been painted; nullptr otherwise.
  TBitmap* FormPicture() const;
  bool ChildMaximized();
  // The client's origin inside the form's picture.
  POINT OffsetInForm() const;
  void WMPaint(TMessage& message);
  void WMEraseBkgnd(TMessage& message);
  void WMNCPaint(TMessage& message);
  void SkinCommand(TMessage& message);
  void RedrawOn(TMessage& message);
  // The MDI client's own bars came or went.
  void BarsChanged(TMessage& message);
};

}  // namespace kw
