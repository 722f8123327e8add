#pragma once
// Splitters: a bar between two aligned controls that the user drags to resize the control on
// its aligned side (the one it is aligned against).
#include "gui/GraphicControl.h"

namespace kw {

// rsUpdate resizes while dragging; rsLine and rsPattern show an inverted line until the drop.
enum class TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using enum TResizeStyle;

using TCanResizeEvent = TDelegate<void(TObject* Sender, int& NewSize, bool& Accept)>;

class TSplitter : public TGraphicControl {
 public:
  explicit TSplitter(TComponent* owner);
  ~TSplitter() override;

  // The smallest size the resized control keeps (0 with AutoSnap when dragged below it).
  int MinSize() const { return min_size_; }
  void SetMinSize(int size) { min_size_ = size < 1 ? 1 : size; }
  bool AutoSnap() const { return auto_snap_; }
  void SetAutoSnap(bool value) { auto_snap_ = value; }
  bool Beveled() const { return beveled_; }
  void SetBeveled(bool value);
  TResizeStyle ResizeStyle() const { return resize_style_; }
  void SetResizeStyle(TResizeStyle style) { resize_style_ = style; }

  TCanResizeEvent OnCanResize;
  TNotifyEvent OnMoved;
  // Called after the bar is painted, to draw over it.
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // The control the splitter resizes: the visible sibling touching its aligned side.
  TControl* FindResizedControl();

 private:
  bool Horizontal() const;
  int SizeFromPoint(int x, int y);
  void ApplySize(int size);
  void DrawLine();
  void StopSizing();

  int min_size_ = 30;
  bool auto_snap_ = true;
  bool beveled_ = false;
  TResizeStyle resize_style_ = rsPattern;
  TControl* control_ = nullptr;  // being resized, between mouse down and up
  POINT down_{};
  int old_size_ = 0;
  int max_size_ = 0;
  int new_size_ = 0;
  int line_pos_ = 0;
  bool line_visible_ = false;
};

}  // namespace kw
