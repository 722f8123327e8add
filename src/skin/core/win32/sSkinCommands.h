// The skin commands every skinned control answers alike, answered in one place. A control's
// message map hands SM_ALPHACMD here first and returns when it was handled whole; what the
// control does besides the common answer it says through the steps of TsSkinChangeSteps.
#pragma once

#include "gui/Messages.h"

namespace kw {

class TWinControl;
class TsCommonData;

// An SM_ALPHACMD whose LParam is the state's own manager (or the DefaultManager it falls back to).
bool IsOwnManager(const TMessage& message, const TsCommonData* state);
// The answer every skinned control gives SKC_QUERYSKINNED, skinned or not.
void AnswerSkinned(TMessage& message);

// What a control adds to the common answer when its own manager loads, removes or updates a
// skin (code SKC_SKINLOADED, SKC_SKINREMOVED or SKC_SKINUPDATED). The defaults add nothing.
class TsSkinChangeSteps {
 public:
  virtual ~TsSkinChangeSteps() = default;
  // Before the common answer (a running fade stopped, say).
  virtual void BeforeSkinChange(int /*code*/) {}
  // Right after it (a repaint, the window colours back).
  virtual void AfterSkinChange(int /*code*/) {}
  // A container whose children hear every skin change too, or nullptr: they learn of a new skin
  // before the container looks it up, of a removed or updated one after its own answer.
  virtual TWinControl* SkinChildren() { return nullptr; }
  // For a container, once the children know.
  virtual void AfterChildrenKnow(int /*code*/) {}
};

// Answers SKC_QUERYSKINNED and the own manager's skin changes (steps before, the common answer,
// steps after); a container passes every skin change on to its children. True when the command
// was handled whole; a plain control leaves another manager's change to the rest of its map.
bool HandleControlSkinCmd(TMessage& message, TsCommonData* state, TsSkinChangeSteps& steps);

}  // namespace kw
