// Message boxes skinned like the rest of the program: a form with its own skin provider (section
// "DIALOG"), laid out in dialog units of the system's message font, with a skinned label for the
// text, the system icon of the box's type and one skinned button per requested button.
#pragma once

#include <string>

#include "gui/Form.h"
#include "base/Set.h"

namespace kw {

class TsSkinProvider;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;


class TsMessageForm : public TForm {
 public:
  // A form in the system's message font, skinned with the "DIALOG" section.
  explicit TsMessageForm(TComponent* owner);

  TsSkinProvider* Provider() const { return provider_; }
  int HelpContext() const { return help_context_; }
  void SetHelpContext(int value) { help_context_ = value; }
  const std::string& HelpFile() const { return help_file_; }
  void SetHelpFile(const std::string& value) { help_file_ = value; }

  // The help button's click.
  void HelpButtonClick(TObject* sender);

 protected:
  void WndProc(TMessage& message) override;

 private:

  TsSkinProvider* provider_;
  int help_context_ = 0;
  std::string help_file_;
};

// The laid-out dialog, not shown; the caller owns it.
TOwned<TsMessageForm> BuildMessageForm(const std::string& title, const std::string& msg, TMsgDlgType dlgType,
                                       TMsgDlgButtons buttons);
// Shows the dialog modally and gives its modal result. X or Y at 0 or more place it; with both
// negative it is centred on the screen.
TModalResult ShowSkinnedMessagePos(const std::string& title, const std::string& msg, TMsgDlgType dlgType,
                                   TMsgDlgButtons buttons, int helpCtx, int x, int y, const std::string& helpFile);
TModalResult ShowSkinnedMessage(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx);

// The name a button kind's control gets ("Yes", "No", "OK", ...).
const char* MessageButtonName(TMsgDlgBtn kind);

}  // namespace kw
