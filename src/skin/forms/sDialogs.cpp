#include "skin/forms/sDialogs.h"

#include <algorithm>
#include <array>

#include "gui/Application.h"
#include "gui/GdiHandle.h"
#include "gui/Image.h"
#include "gui/MessageText.h"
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

namespace {

// The measures of one message box, in the dialog units of its font.
struct TDialogLayout {
  int horzMargin = 0, vertMargin = 0, horzSpacing = 0, vertSpacing = 0;
  int buttonWidth = 0, buttonHeight = 0, buttonSpacing = 0, buttonCount = 0;
  int textWidth = 0, textHeight = 0;
  int iconTextWidth = 0, iconTextHeight = 0;
  int GroupWidth() const { return buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * buttonSpacing : 0; }
};

// The margins and spacings from the font's average letter, and the widest button's width (each
// caption's width is measured once and kept).
void MeasureButtons(HDC dc, UINT reading, TMsgDlgButtons buttons, TDialogLayout& layout) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPointA(dc, letters, 52, &extent);
  const int unitX = extent.cx / 52, unitY = extent.cy;
  layout.horzMargin = MulDiv(16, unitX, 4);
  layout.vertMargin = MulDiv(12, unitY, 8);
  layout.horzSpacing = MulDiv(10, unitX, 4);
  layout.vertSpacing = MulDiv(10, unitY, 8);
  layout.buttonWidth = MulDiv(50, unitX, 4);
  for (int i = 0; i < ButtonKinds; ++i) {
    if (!buttons.Contains(KindAt(i))) continue;
    ++layout.buttonCount;
    if (ButtonWidths[i] == 0) {
      RECT r{0, 0, 0, 0};
      DrawTextA(dc, Kinds[i].caption, -1, &r, DT_CALCRECT | DT_SINGLELINE | reading);
      ButtonWidths[i] = r.right - r.left + 8;
    }
    layout.buttonWidth = std::max(layout.buttonWidth, ButtonWidths[i]);
  }
  layout.buttonHeight = MulDiv(14, unitY, 8);
  layout.buttonSpacing = MulDiv(4, unitX, 4);
}

// The message as the dialog shows it: wrapped at half the screen's width, a word wider than that
// broken, and no more lines than leave the dialog with its caption and buttons inside the work
// area (a last line counts those left out).
std::string FitMessage(HDC dc, const std::string& msg, const TDialogLayout& layout, int frameHeight) {
  RECT work{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) work = RECT{0, 0, Screen->Width(), Screen->Height()};
  TEXTMETRICA font{};
  GetTextMetricsA(dc, &font);
  const int room = (work.bottom - work.top) - frameHeight - layout.buttonHeight - layout.vertSpacing - 2 * layout.vertMargin;
  TBoxTextLayout box;
  box.MaxWidth = Screen->Width() / 2;
  box.MaxLines = static_cast<size_t>(std::max(1, room / std::max<int>(1, font.tmHeight)));
  box.WidthOf = [dc](std::string_view line) {
    SIZE extent{};
    GetTextExtentPoint32A(dc, line.data(), static_cast<int>(line.size()), &extent);
    return static_cast<int>(extent.cx);
  };
  return LayOutText(msg, box);
}

// The text wrapped at half the screen's width, beside the icon when the kind has one.
void MeasureText(HDC dc, UINT reading, const std::string& msg, bool withIcon, TDialogLayout& layout) {
  RECT text{0, 0, Screen->Width() / 2, 0};
  DrawTextA(dc, msg.c_str(), static_cast<int>(msg.size()) + 1, &text,
            DT_EXPANDTABS | DT_CALCRECT | DT_WORDBREAK | reading);
  layout.textWidth = text.right - text.left;
  layout.textHeight = text.bottom - text.top;
  layout.iconTextWidth = layout.textWidth;
  layout.iconTextHeight = layout.textHeight;
  if (withIcon) {
    layout.iconTextWidth += layout.horzSpacing + 32;
    layout.iconTextHeight = std::max(layout.iconTextHeight, 32);
  }
}

void AddIcon(TsMessageForm* form, const TDialogKind& kind, const TDialogLayout& layout) {
  auto* image = Create<TImage>(form);
  image->SetName("Image");
  image->SetParent(form);
  image->Picture()->Icon()->SetHandle(CopyIcon(LoadIconA(nullptr, kind.icon)));
  image->SetBounds(layout.horzMargin, layout.vertMargin, 32, 32);
}

void AddMessageLabel(TsMessageForm* form, const std::string& msg, const TDialogLayout& layout) {
  auto* label = Create<TsLabel>(form);
  label->SetName("Message");
  label->SetParent(form);
  label->SetWordWrap(true);
  label->SetCaption(msg);
  label->SetBiDiMode(form->BiDiMode());
  int left = layout.iconTextWidth - layout.textWidth + layout.horzMargin;
  if (label->UseRightToLeftAlignment()) left = form->ClientWidth() - left - layout.textWidth;
  label->SetBounds(left, layout.vertMargin, layout.textWidth, layout.textHeight);
}

// One button per kind asked for, centred in a row under the text; OK (else Yes, else Retry) is
// the default, Cancel (else No, else OK) answers Escape.
void AddButtons(TsMessageForm* form, TMsgDlgButtons buttons, const TDialogLayout& layout) {
  const TMsgDlgBtn defaultKind = buttons.Contains(TMsgDlgBtn::mbOK)    ? TMsgDlgBtn::mbOK
                                 : buttons.Contains(TMsgDlgBtn::mbYes) ? TMsgDlgBtn::mbYes
                                                                       : TMsgDlgBtn::mbRetry;
  const TMsgDlgBtn cancelKind = buttons.Contains(TMsgDlgBtn::mbCancel) ? TMsgDlgBtn::mbCancel
                                : buttons.Contains(TMsgDlgBtn::mbNo)   ? TMsgDlgBtn::mbNo
                                                                       : TMsgDlgBtn::mbOK;
  int x = (form->ClientWidth() - layout.GroupWidth()) / 2;
  for (int i = 0; i < ButtonKinds; ++i) {
    if (!buttons.Contains(KindAt(i))) continue;
    auto* button = Create<TsBitBtn>(form);
    button->SetName(Kinds[i].name);
    button->SetParent(form);
    button->SetCaption(Kinds[i].caption);
    button->SetModalResult(Kinds[i].result);
    if (KindAt(i) == defaultKind) button->SetDefault(true);
    if (KindAt(i) == cancelKind) button->SetCancel(true);
    button->SetBounds(x, layout.iconTextHeight + layout.vertMargin + layout.vertSpacing, layout.buttonWidth,
                      layout.buttonHeight);
    if (KindAt(i) == TMsgDlgBtn::mbHelp) button->OnClick = TNotifyEvent(form, &TsMessageForm::HelpButtonClick);
    x += layout.buttonWidth + layout.buttonSpacing;
  }
}

}  // namespace

TOwned<TsMessageForm> BuildMessageForm(const std::string& title, const std::string& msg, TMsgDlgType dlgType,
                                       TMsgDlgButtons buttons) {
  TOwned<TsMessageForm> form = CreateOwned<TsMessageForm>(Application);
  form->SetBiDiMode(Application->BiDiMode());
  form->SetBorderStyle(bsDialog);
  const TDialogKind& kind = DialogKinds.at(static_cast<std::size_t>(dlgType));
  TDialogLayout layout;
  std::string shown;
  {
    TMeasure measure(form.get());
    const UINT reading = form->DrawTextBiDiModeFlagsReadingOnly();
    MeasureButtons(measure.DC(), reading, buttons, layout);
    shown = FitMessage(measure.DC(), msg, layout, form->Height() - form->ClientHeight());
    MeasureText(measure.DC(), reading, shown, kind.icon != nullptr, layout);
  }
  form->SetClientWidth(std::max(layout.iconTextWidth, layout.GroupWidth()) + 2 * layout.horzMargin);
  form->SetClientHeight(layout.iconTextHeight + layout.buttonHeight + layout.vertSpacing + 2 * layout.vertMargin);
  form->SetLeft(Screen->Width() / 2 - form->Width() / 2);
  form->SetTop(Screen->Height() / 2 - form->Height() / 2);
  form->SetCaption(!title.empty() ? title : kind.caption ? kind.caption : Application->Title());
  if (kind.icon) AddIcon(form.get(), kind, layout);
  AddMessageLabel(form.get(), shown, layout);
  AddButtons(form.get(), buttons, layout);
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
