// The skinned check box. Its check glyph can come from an image list: ImgChecked and
// ImgUnchecked name the two looks there.
#pragma once

#include "gui/CheckBox.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsCheckBox : public TCustomCheckBox {
 public:
  explicit TsCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }
  int ImgChecked() const { return img_checked_; }
  void SetImgChecked(int index) { img_checked_ = index; }
  int ImgUnchecked() const { return img_unchecked_; }
  void SetImgUnchecked(int index) { img_unchecked_ = index; }

 private:
  TsCommonData skin_data_{this};
  int img_checked_ = 0;
  int img_unchecked_ = 0;
};

}  // namespace kw
