// The skinned progress bar: its own section paints the trough, a second section ("PROGRESSH" or
// "PROGRESSV" by orientation, unless ProgressSkin names another) the filled part, as one smooth
// piece or as a row of chunks with gaps. With no active skin it is the plain progress bar.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "gui/ProgressBar.h"
#include "skin/controls/sControlShared.h"
#include "skin/core/win32/sCommonData.h"

namespace kw {

// Where the chunks of a bar of `length` pixels go: `count` chunks `size` long with `gap`
// between them. Fewer than two chunks leave no gap.
struct TacChunkLayout {
  int Size = 0;
  int Count = 0;
  int Gap = 0;
};
TacChunkLayout ChunkLayout(int length, int chunkSize);
// How many chunks a position fills; none when Max is not above Min or not above 0.
int FilledChunks(int position, int min, int max, int count);

class TsProgressBar : public TProgressBar, private TsSkinChangeSteps {
 public:
  explicit TsProgressBar(TComponent* owner);
  ~TsProgressBar() override;
  void AfterConstruction() override;

  TsCommonData* SkinData() { return skin_data_.get(); }
  // The section of the filled part; empty: "PROGRESSH" or "PROGRESSV" by orientation.
  const std::string& ProgressSkin() const { return progress_skin_; }
  void SetProgressSkin(const std::string& section);

  // The client rectangle moved by (1, 1).
  RECT InnerRect();
  // The filled part; empty when Max is not above Min.
  RECT ProgressRect();
  // One chunk (or the smooth piece) across and along the bar.
  SIZE ChunkSize();
  // The section the filled part is painted from.
  std::string FillSection() const;
  // Rebuilds the cache picture from the skin (only when Min < Max).
  void PrepareCache();

 protected:
  void Loaded() override;
  void WndProc(TMessage& message) override;

 private:
  void AfterSkinChange(int code) override;
  // The inner margin.
  int Margin() const { return BorderWidth() + 1; }
  void WMPaint(HDC given);
  void PaintPieces(const RECT& filled, const SIZE& chunk);

  std::unique_ptr<TsCommonData> skin_data_;
  std::string progress_skin_;
};

}  // namespace kw
