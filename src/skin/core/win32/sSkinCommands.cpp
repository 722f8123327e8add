#include "skin/core/win32/sSkinCommands.h"

#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {
namespace {

bool IsSkinChange(int code) { return code == SKC_SKINLOADED || code == SKC_SKINREMOVED || code == SKC_SKINUPDATED; }

void AnswerOwnChange(TMessage& message, TsCommonData* state, TsSkinChangeSteps& steps, int code) {
  steps.BeforeSkinChange(code);
  HandleSkinCmd(message, state);
  steps.AfterSkinChange(code);
}

// The children learn of a new skin first, so that none repaints with the old one after the
// container has; a removed or updated skin reaches them once the container has taken it.
void AnswerContainerChange(TMessage& message, TsCommonData* state, TsSkinChangeSteps& steps, TWinControl* container) {
  const int code = SkinCmdCode(message);
  const bool own = IsOwnManager(message, state);
  if (code == SKC_SKINLOADED) BroadcastSkinCmd(container, message);
  if (own) AnswerOwnChange(message, state, steps, code);
  if (code == SKC_SKINLOADED) return;
  BroadcastSkinCmd(container, message);
  if (own) steps.AfterChildrenKnow(code);
}

}  // namespace

bool IsOwnManager(const TMessage& message, const TsCommonData* state) {
  return reinterpret_cast<TsSkinManager*>(message.LParam) == state->GetSkinManager();
}

void AnswerSkinned(TMessage& message) {
  message.LParam = 1;
  message.Result = 1;
}

bool HandleControlSkinCmd(TMessage& message, TsCommonData* state, TsSkinChangeSteps& steps) {
  const int code = SkinCmdCode(message);
  if (code == SKC_QUERYSKINNED) {
    AnswerSkinned(message);
    return true;
  }
  if (!IsSkinChange(code)) return false;
  if (TWinControl* container = steps.SkinChildren()) {
    AnswerContainerChange(message, state, steps, container);
    return true;
  }
  if (!IsOwnManager(message, state)) return false;
  AnswerOwnChange(message, state, steps, code);
  return true;
}

}  // namespace kw
