// The skinned progress bar. ProgressSkin names the skin section of the filled part.
#pragma once

#include <string>

#include "gui/ProgressBar.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsProgressBar : public TProgressBar {
 public:
  explicit TsProgressBar(TComponent* owner) : TProgressBar(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }
  const std::string& ProgressSkin() const { return progress_skin_; }
  void SetProgressSkin(const std::string& section) { progress_skin_ = section; }

 private:
  TsCommonData skin_data_{this};
  std::string progress_skin_;
};

}  // namespace kw
