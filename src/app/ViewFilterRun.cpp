/*
 * Filters the master list's view in slices on the GUI thread. Start begins a pass, and each slice
 * calls ContinueFilter with piece_entries_ entries at a time until the filter ends or slice_ms_
 * has passed, then schedules the next slice through its own utility window. The applied callback
 * runs when a pass ends; Cancel stops one under way. running_ and scheduled_ keep at most one
 * slice pending and let a late message find nothing to do.
 */
#include "app/ViewFilterRun.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/FilesMasterList.h"
#include "engine/UndeleteCore.h"
#include "gui/UtilityWindow.h"

namespace kw {

namespace {

constexpr UINT kSliceMessage = WM_APP + 0x46;
constexpr UINT_PTR kSliceTimer = 0x4B46;

}  // namespace

TViewFilterRun::TViewFilterRun(std::function<void()> applied) : applied_(std::move(applied)) {
  handle_ = AllocateHWnd(TWndMethod(this, &TViewFilterRun::WndProc));
}

TViewFilterRun::~TViewFilterRun() {
  Cancel();
  DeallocateHWnd(handle_);
}

void TViewFilterRun::SetSliceLimits(int32_t pieceEntries, int32_t sliceMs) {
  // A piece covers at least one entry; a zero slice time makes each slice run exactly one piece.
  piece_entries_ = std::max(pieceEntries, 1);
  slice_ms_ = std::max(sliceMs, 0);
}

void TViewFilterRun::Start(const TFileFilter& filter) {
  Cancel();
  if (!MasterList) return;
  ++passes_;
  // When BeginFilter answers false no slice runs, and applied runs at once.
  if (!MasterList->ListFilter().BeginFilter(filter)) {
    if (applied_) applied_();
    return;
  }
  running_ = true;
  RunSlice();
}

void TViewFilterRun::Cancel() {
  if (!running_) return;
  running_ = false;
  if (MasterList) MasterList->ListFilter().CancelFilter();
  // A slice message already posted finds nothing under way; a timer is stopped.
  KillTimer(handle_, kSliceTimer);
  scheduled_ = false;
}

void TViewFilterRun::RunSlice() {
  if (!running_) return;
  if (!MasterList) {
    running_ = false;
    return;
  }
  ++slices_;
  TListFilter& view = MasterList->ListFilter();
  const auto start = std::chrono::steady_clock::now();
  const auto budget = std::chrono::milliseconds(slice_ms_);
  // The first piece runs before the clock is read, so every slice makes progress even with a zero
  // budget.
  bool ended = view.ContinueFilter(piece_entries_);
  while (!ended && std::chrono::steady_clock::now() - start < budget) ended = view.ContinueFilter(piece_entries_);
  if (!ended) {
    ScheduleSlice();
    return;
  }
  // Cleared before applied runs, so a Start called from the callback does not cancel the pass that
  // just ended.
  running_ = false;
  if (applied_) applied_();
}

void TViewFilterRun::ScheduleSlice() {
  if (scheduled_) return;
  scheduled_ = true;
  // A posted message comes before input and painting: while either waits, the next slice comes
  // from a timer, whose message comes after them.
  if (HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT)) != 0)
    SetTimer(handle_, kSliceTimer, USER_TIMER_MINIMUM, nullptr);
  else
    PostMessageA(handle_, kSliceMessage, 0, 0);
}

void TViewFilterRun::WndProc(TMessage& message) {
  if (message.Msg == kSliceMessage || (message.Msg == WM_TIMER && message.WParam == kSliceTimer)) {
    // Whichever message arrives, the timer is killed, so a posted message and a timer never both
    // run a slice; clearing scheduled_ lets this slice schedule the next.
    KillTimer(handle_, kSliceTimer);
    scheduled_ = false;
    RunSlice();
    return;
  }
  message.Result = DefWindowProcA(handle_, message.Msg, message.WParam, message.LParam);
}

}  // namespace kw
