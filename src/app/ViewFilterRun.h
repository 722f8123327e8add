// Applies a filter to the found-files view in slices that the window's message loop runs one
// at a time, behind the input and painting that wait: a filter of a long list never keeps the
// window from its user, and a newer filter ends the one under way.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "engine/UndeleteTypes.h"
#include "gui/Messages.h"

namespace kw {

class TViewFilterRun {
 public:
  // `applied` runs on the GUI thread once a pass has ended and its rows are shown.
  explicit TViewFilterRun(std::function<void()> applied);
  ~TViewFilterRun();
  TViewFilterRun(const TViewFilterRun&) = delete;
  TViewFilterRun& operator=(const TViewFilterRun&) = delete;

  // Applies `filter` to the master list's view, ending the pass under way. The first slice runs
  // at once, so a short list is filtered before this returns; a filter already shown is only
  // announced.
  void Start(const TFileFilter& filter);
  // Ends the pass under way; the rows shown stay.
  void Cancel();
  bool Running() const { return running_; }
  // Passes started and slices run since the run was made.
  int32_t Passes() const { return passes_; }
  int32_t Slices() const { return slices_; }
  // A slice tests entries `pieceEntries` at a time until `sliceMs` have passed (0: one piece).
  void SetSliceLimits(int32_t pieceEntries, int32_t sliceMs);

 private:
  void WndProc(TMessage& message);
  void RunSlice();
  void ScheduleSlice();

  std::function<void()> applied_;
  HWND handle_ = nullptr;
  bool running_ = false;
  bool scheduled_ = false;  // the next slice's message or timer is on its way
  int32_t passes_ = 0;
  int32_t slices_ = 0;
  int32_t piece_entries_ = 512;
  int32_t slice_ms_ = 15;
};

}  // namespace kw
