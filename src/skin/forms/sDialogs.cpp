#include "skin/forms/sDialogs.h"

#include <algorithm>
#include <array>

#include "gui/Application.h"
#include "gui/GdiHandle.h"
#include "gui/Image.h"
#include "gui/Screen.h"
#include "skin/controls/sBitBtn.h"
#include "skin/controls/sLabel.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sVclUtils.h"
#include "skin/forms/sSkinProvider.h"

namespace kw {

namespace {

constexpr int ButtonKinds = 11;

struct TButtonKind {
  const char* name;
  const char* caption;
  TModalResult result;
};
constexpr std::array<TButtonKind, ButtonKinds> Kinds{{
    {"Yes", "&Yes", mrYes},
    {"No", "&No", mrNo},
    {"OK", "OK", mrOk},
    {"Cancel", "Cancel", mrCancel},
    {"Abort", "&Abort", mrAbort},
    {"Retry", "&Retry", mrRetry},
    {"Ignore", "&Ignore", mrIgnore},
    {"All", "&All", mrAll},
    {"NoToAll", "N&o to All", mrNoToAll},
    {"YesToAll", "Yes to &All", mrYesToAll},
    {"Help", "&Help", mrNone},
}};

struct TDialogKind {
  const char* caption;  // nullptr: the application's title
  LPCSTR icon;          // nullptr: none
};
const std::array<TDialogKind, 5> DialogKinds{{
    {"Warning", IDI_EXCLAMATION},
    {"Error", IDI_HAND},
    {"Information", IDI_ASTERISK},
    {"Confirm", IDI_QUESTION},
    {nullptr, nullptr},
}};

// A button kind's width, measured once per run: a later dialog keeps it.
std::array<int, ButtonKinds> ButtonWidths{};

TMsgDlgBtn KindAt(int i) { return static_cast<TMsgDlgBtn>(i); }

// Text measured in the form's font without a window of its own.
class TMeasure {
 public:
  explicit TMeasure(TCustomForm* form) : font_(dc_.Get(), form->Font()->Handle()) {}
  HDC DC() const { return dc_.Get(); }

 private:
  TMemoryDC dc_;  // made first, so the font is put back before it goes
  TSelectedObject font_;
};

}  // namespace

const char* MessageButtonName(TMsgDlgBtn kind) { return Kinds.at(static_cast<std::size_t>(kind)).name; }

TsMessageForm::TsMessageForm(TComponent* owner) : TForm(owner) {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = 340;  // the record without the padded border width, which every system knows
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
    Font()->AssignLogFont(metrics.lfMessageFont);
  provider_ = Create<TsSkinProvider>(this);
  provider_->SkinData()->SetSkinSection(skinfile::Dialog);
  provider_->SetMakeSkinMenu(false);
  provider_->PrepareForm();
}

// A command with no control behind it names a button by its result (as a system message box
// takes IDOK or IDCANCEL): it answers the dialog as that button would.
void TsMessageForm::WndProc(TMessage& message) {
  if (message.Msg == WM_COMMAND && message.LParam == 0 && HIWORD(message.WParam) == 0) {
    const int id = LOWORD(message.WParam);
    for (int i = 0; i < ControlCount(); ++i)
      if (auto* button = dynamic_cast<TButton*>(Controls(i)); button && button->ModalResult() == id && id != mrNone) {
        SetModalResult(id);
        return;
      }
  }
  TForm::WndProc(message);
}

void TsMessageForm::HelpButtonClick(TObject*) {
  if (Application) Application->HelpContext(help_context_, help_file_);
}

TOwned<TsMessageForm> BuildMessageForm(const std::string& title, const std::string& msg, TMsgDlgType dlgType,
                                       TMsgDlgButtons buttons) {
  TOwned<TsMessageForm> form = CreateOwned<TsMessageForm>(Application);
  form->SetBiDiMode(Application->BiDiMode());
  form->SetBorderStyle(bsDialog);
  TMeasure measure(form.get());
  HDC dc = measure.DC();

  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPointA(dc, letters, 52, &extent);
  const int unitX = extent.cx / 52, unitY = extent.cy;
  const int horzMargin = MulDiv(16, unitX, 4), vertMargin = MulDiv(12, unitY, 8);
  const int horzSpacing = MulDiv(10, unitX, 4), vertSpacing = MulDiv(10, unitY, 8);
  int buttonWidth = MulDiv(50, unitX, 4);
  const UINT reading = form->DrawTextBiDiModeFlagsReadingOnly();
  int count = 0;
  for (int i = 0; i < ButtonKinds; ++i) {
    if (!buttons.Contains(KindAt(i))) continue;
    ++count;
    if (ButtonWidths[i] == 0) {
      RECT r{0, 0, 0, 0};
      DrawTextA(dc, Kinds[i].caption, -1, &r, DT_CALCRECT | DT_SINGLELINE | reading);
      ButtonWidths[i] = r.right - r.left + 8;
    }
    buttonWidth = std::max(buttonWidth, ButtonWidths[i]);
  }
  const int buttonHeight = MulDiv(14, unitY, 8), buttonSpacing = MulDiv(4, unitX, 4);

  RECT text{0, 0, Screen->Width() / 2, 0};
  DrawTextA(dc, msg.c_str(), static_cast<int>(msg.size()) + 1, &text,
            DT_EXPANDTABS | DT_CALCRECT | DT_WORDBREAK | reading);
  const int textWidth = text.right - text.left, textHeight = text.bottom - text.top;
  const TDialogKind& kind = DialogKinds.at(static_cast<std::size_t>(dlgType));
  int iconTextWidth = textWidth, iconTextHeight = textHeight;
  if (kind.icon) {
    iconTextWidth += horzSpacing + 32;
    iconTextHeight = std::max(iconTextHeight, 32);
  }
  const int groupWidth = count > 0 ? count * buttonWidth + (count - 1) * buttonSpacing : 0;
  form->SetClientWidth(std::max(iconTextWidth, groupWidth) + 2 * horzMargin);
  form->SetClientHeight(iconTextHeight + buttonHeight + vertSpacing + 2 * vertMargin);
  form->SetLeft(Screen->Width() / 2 - form->Width() / 2);
  form->SetTop(Screen->Height() / 2 - form->Height() / 2);
  form->SetCaption(!title.empty() ? title : kind.caption ? kind.caption : Application->Title());

  if (kind.icon) {
    auto* image = Create<TImage>(form.get());
    image->SetName("Image");
    image->SetParent(form.get());
    image->Picture()->Icon()->SetHandle(CopyIcon(LoadIconA(nullptr, kind.icon)));
    image->SetBounds(horzMargin, vertMargin, 32, 32);
  }

  auto* label = Create<TsLabel>(form.get());
  label->SetName("Message");
  label->SetParent(form.get());
  label->SetWordWrap(true);
  label->SetCaption(msg);
  label->SetBiDiMode(form->BiDiMode());
  int left = iconTextWidth - textWidth + horzMargin;
  if (label->UseRightToLeftAlignment()) left = form->ClientWidth() - left - textWidth;
  label->SetBounds(left, vertMargin, textWidth, textHeight);

  const TMsgDlgBtn defaultKind = buttons.Contains(TMsgDlgBtn::mbOK)    ? TMsgDlgBtn::mbOK
                                 : buttons.Contains(TMsgDlgBtn::mbYes) ? TMsgDlgBtn::mbYes
                                                                       : TMsgDlgBtn::mbRetry;
  const TMsgDlgBtn cancelKind = buttons.Contains(TMsgDlgBtn::mbCancel) ? TMsgDlgBtn::mbCancel
                                : buttons.Contains(TMsgDlgBtn::mbNo)   ? TMsgDlgBtn::mbNo
                                                                       : TMsgDlgBtn::mbOK;
  int x = (form->ClientWidth() - groupWidth) / 2;
  for (int i = 0; i < ButtonKinds; ++i) {
    if (!buttons.Contains(KindAt(i))) continue;
    auto* button = Create<TsBitBtn>(form.get());
    button->SetName(Kinds[i].name);
    button->SetParent(form.get());
    button->SetCaption(Kinds[i].caption);
    button->SetModalResult(Kinds[i].result);
    if (KindAt(i) == defaultKind) button->SetDefault(true);
    if (KindAt(i) == cancelKind) button->SetCancel(true);
    button->SetBounds(x, iconTextHeight + vertMargin + vertSpacing, buttonWidth, buttonHeight);
    if (KindAt(i) == TMsgDlgBtn::mbHelp) button->OnClick = TNotifyEvent(form.get(), &TsMessageForm::HelpButtonClick);
    x += buttonWidth + buttonSpacing;
  }
  return form;
}

TModalResult ShowSkinnedMessagePos(const std::string& title, const std::string& msg, TMsgDlgType dlgType,
                                   TMsgDlgButtons buttons, int helpCtx, int x, int y, const std::string& helpFile) {
  TOwned<TsMessageForm> form = BuildMessageForm(title, msg, dlgType, buttons);
  form->SetHelpContext(helpCtx);
  form->SetHelpFile(helpFile);
  if (x >= 0) form->SetLeft(x);
  if (y >= 0) form->SetTop(y);
  if (x < 0 && y < 0) form->SetPosition(poScreenCenter);
  return form->ShowModal();
}

TModalResult ShowSkinnedMessage(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx) {
  return ShowSkinnedMessagePos("", msg, dlgType, buttons, helpCtx, -1, -1, "");
}

void ShowSkinnedError(const std::string& message) {
  ShowSkinnedMessage(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
}

}  // namespace kw
