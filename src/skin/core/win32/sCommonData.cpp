/*
 * Keeps per-control skin state: which section of the current skin manager the control draws with,
 * its cached face bitmap, and the flags (BGChanged, Updating, Focused, MouseAbove) that decide
 * when that face is rebuilt. Setting a section or a manager recomputes the indexes through
 * UpdateIndexes and tells the owner with an SM_ALPHACMD skin command. HandleSkinCmd answers the
 * skin commands a control receives, and CommonWndProc turns ordinary window messages into state
 * changes. Both return true for the skinned, repaint, half-visible, textured and colour queries,
 * and CommonWndProc also does so for WM_UPDATEUISTATE on a skinned control. The free helpers copy
 * the cache to a DC around covered children and mix a background colour from the section's
 * transparency.
 */
#include "skin/core/win32/sCommonData.h"

#include <algorithm>
#include <vector>

#include "base/TextUtils.h"
#include "gui/Edit.h"
#include "gui/GdiHandle.h"
#include "gui/GraphicControl.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sFormSkin.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sRedraw.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinCommands.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/sVclUtils.h"

namespace kw {
namespace {

namespace sf = skinfile;

// The visual-style library, loaded by name: missing (or switched off) means no themes.
struct ThemeLibrary {
  using IsActiveFn = BOOL(WINAPI*)();
  using SetThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  // A missing library or a missing function leaves its pointer null, and the callers test for
  // that.
  HMODULE module = LoadLibraryA("uxtheme.dll");
  IsActiveFn isThemeActive = module ? reinterpret_cast<IsActiveFn>(GetProcAddress(module, "IsThemeActive")) : nullptr;
  IsActiveFn isAppThemed = module ? reinterpret_cast<IsActiveFn>(GetProcAddress(module, "IsAppThemed")) : nullptr;
  SetThemeFn setWindowTheme =
      module ? reinterpret_cast<SetThemeFn>(GetProcAddress(module, "SetWindowTheme")) : nullptr;
};

const ThemeLibrary& Themes() {
  // A function-local static, so the library is loaded on the first call only.
  static const ThemeLibrary library;
  return library;
}

bool ThemesActive() {
  const ThemeLibrary& t = Themes();
  // Both functions must exist and must both report true.
  return t.isThemeActive && t.isAppThemed && t.isThemeActive() && t.isAppThemed();
}

bool IsBeingLoaded(const TComponent* c) {
  // Being loaded and being read from a stream both count.
  return c->ComponentState().Contains(csLoading) || c->ComponentState().Contains(csReading);
}

}  // namespace

// Maps a control category to the skin section it draws with. An unlisted category gives an empty
// string, and CheckSkinSection then falls back to the owner's class name.
const char* CategorySection(int category) {
  switch (category) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 41: case 76: case 78: case 83: case 84:
    case 96: case 97: case 131: case 140: case 227:
      return sf::Edit;
    case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 81: case 82: return sf::ComboBox;
    case 19: return sf::Bar;
    case 20: return sf::BarTitle;
    case 32: case 152: return sf::CheckBox;
    case 33: return sf::RadioButton;
    case 51: case 59: case 68: case 73: return sf::Panel;
    case 52: case 58: return sf::PanelLow;
    case 53: case 54: case 60: return sf::ToolBar;
    case 56: return sf::DragBar;
    case 57: return sf::TabSheet;
    case 74: case 226: return sf::GroupBox;
    case 75: return sf::Splitter;
    case 92: case 95: return sf::SpeedButton;
    case 93: case 94: return sf::Button;
    case 98: return sf::ToolButton;
    case 141: return sf::PageControl;
    case 143: return sf::TabControl;
    case 151: return sf::StatusBar;
    case 161: return sf::Gauge;
    case 165: return sf::TrackBar;
    default: return "";
  }
}

bool CategoryHasHotLook(int category) {
  // Categories outside 0..255 always get the hot look; inside that range, the listed ranges and
  // 110 do not. For example 60 gives false and 75 gives true.
  if (category >= 256 || category < 0) return true;
  return !((category >= 51 && category <= 74) || category == 110 || (category >= 141 && category <= 161));
}

TsCommonData::TsCommonData(TObject* owner, bool createCacheBmp)
    : owner_object_(owner), owner_control_(dynamic_cast<TControl*>(owner)) {
  // The cache starts empty, at 0 by 0 and 24 bits per pixel.
  if (createCacheBmp) cache_bmp_ = std::make_unique<TBitmap>(0, 0, pf24bit);
}

TsCommonData::~TsCommonData() {
  SkinIndex = Texture = HotTexture = -1;
  owner_control_ = nullptr;
  owner_object_ = nullptr;
  skin_manager_ = nullptr;
}

// A null skin_manager_ means DefaultManager.
TsSkinManager* TsCommonData::GetSkinManager() const { return skin_manager_ ? skin_manager_ : DefaultManager; }

const TsGeneralData* TsCommonData::Section() const {
  TsSkinManager* manager = GetSkinManager();
  // Null when there is no manager or when SkinIndex is outside the manager's range.
  return manager && manager->IsValidSkinIndex(SkinIndex) ? &manager->Sections[SkinIndex] : nullptr;
}

bool TsCommonData::OwnerBeingDestroyed() const {
  // No owner at all counts as being destroyed, which makes Skinned false.
  if (!owner_object_) return true;
  auto* component = dynamic_cast<const TComponent*>(owner_object_);
  return component && component->IsDestroying();
}

void TsCommonData::AnnounceSectionChange(TsSkinManager* manager) {
  // The state counts as skinned only with a manager that has sections and knows the index;
  // otherwise the owner is told the skin was removed.
  const bool skinned = manager && !manager->Sections.empty() && manager->IsValidSkinIndex(SkinIndex);
  const int code = skinned ? SKC_SKINUPDATED : SKC_SKINREMOVED;
  // A form skin provider gets the command through AlphaMessage. A control gets it only when it has
  // a parent and is not being destroyed.
  if (auto* provider = dynamic_cast<TacFormSkin*>(owner_object_)) {
    TMessage m = MakeSkinCmd(code, reinterpret_cast<LPARAM>(manager));
    provider->AlphaMessage(m);
  } else if (owner_control_ && owner_control_->Parent() && !owner_control_->IsDestroying()) {
    owner_control_->Perform(SM_ALPHACMD, SkinCmdWParam(code), reinterpret_cast<LPARAM>(manager));
  }
}

void TsCommonData::SetSkinSection(const std::string& section) {
  // An empty name becomes sf::Unknown, and setting the same name again does nothing.
  const std::string name = section.empty() ? sf::Unknown : UpperCase(section);
  if (name == skin_section_) return;
  skin_section_ = name;
  TsSkinManager* manager = GetSkinManager();
  if (manager && !manager->Sections.empty()) UpdateIndexes();
  else SkinIndex = -1;
  // Unlike AnnounceSectionChange, this does not tell an owner that is a form skin provider.
  if (owner_control_ && owner_control_->Parent() && !owner_control_->IsDestroying()) {
    const bool skinned = manager && !manager->Sections.empty() && manager->IsValidSkinIndex(SkinIndex);
    owner_control_->Perform(SM_ALPHACMD, SkinCmdWParam(skinned ? SKC_SKINUPDATED : SKC_SKINREMOVED),
                            reinterpret_cast<LPARAM>(manager));
  }
}

void TsCommonData::SetSkinManager(TsSkinManager* manager) {
  // DefaultManager is stored as null, so the state keeps following whatever DefaultManager is.
  TsSkinManager* stored = manager == DefaultManager ? nullptr : manager;
  if (stored == skin_manager_) return;
  skin_manager_ = stored;
  // While the owner is loading, only the pointer is stored; Loaded later fills in the indexes
  // through CheckSkinSection.
  if (auto* component = dynamic_cast<TComponent*>(owner_object_); component && IsBeingLoaded(component)) return;
  TsSkinManager* current = GetSkinManager();
  if (current && !current->Sections.empty()) UpdateIndexes();
  else SkinIndex = -1;
  AnnounceSectionChange(current);
}

void TsCommonData::SetCustomFont(bool value) {
  if (value == custom_font_) return;
  custom_font_ = value;
  Invalidate();
}

void TsCommonData::SetCustomColor(bool value) {
  if (value == custom_color_) return;
  custom_color_ = value;
  // Edit colours are applied at once only for a skinned TCustomEdit that is not loading;
  // Invalidate then marks the face for a rebuild.
  if (Skinned() && IsEditType(false) && !IsBeingLoaded(owner_control_)) ApplyEditColors();
  Invalidate();
}

bool TsCommonData::IsEditType(bool loaded) const {
  // A TCustomEdit always counts. With loaded set, any control whose category is ccEditLike counts
  // as well.
  if (dynamic_cast<TCustomEdit*>(owner_control_)) return true;
  return loaded && owner_control_ && ControlCategory == ccEditLike;
}

void TsCommonData::ApplyEditColors() {
  const TsGeneralData* section = Section();
  if (!section || !owner_control_) return;
  // A custom colour or font keeps the user's value; the others take the section's Color and
  // FontColor.
  if (!custom_color_ && owner_control_->Color() != section->Color) owner_control_->SetColor(section->Color);
  if (!custom_font_ && owner_control_->Font()->Color() != section->FontColor)
    owner_control_->Font()->SetColor(section->FontColor);
}

void TsCommonData::RestoreWindowColors() {
  if (!owner_control_) return;
  // Back to the system window colours, again leaving custom values alone.
  if (!custom_color_) owner_control_->SetColor(clWindow);
  if (!custom_font_) owner_control_->Font()->SetColor(clWindowText);
}

void TsCommonData::CheckSkinSection() {
  if (skin_section_.empty()) {
    const std::string section = CategorySection(ControlCategory);
    // With no section yet, the category's section is used, or else the owner's class name; an
    // empty result becomes sf::Unknown in SetSkinSection, which also tells the owner.
    SetSkinSection(section.empty() && owner_object_ ? owner_object_->ClassName() : section);
  } else {
    UpdateIndexes();
  }
}

void TsCommonData::LookUpIndexes() {
  if (skin_section_.empty()) {
    const std::string section = CategorySection(ControlCategory);
    // Makes the same choice as CheckSkinSection but stores the name directly without telling the
    // owner; with no owner and no category section, the name stays empty.
    skin_section_ = section.empty() && owner_object_ ? UpperCase(owner_object_->ClassName()) : section;
  }
  UpdateIndexes();
}

void TsCommonData::UpdateIndexes() {
  // Every lookup marks the face for a rebuild.
  BGChanged = true;
  TsSkinManager* manager = GetSkinManager();
  SkinIndex = manager ? manager->GetSkinIndex(skin_section_) : -1;
  if (manager && SkinIndex >= 0) {
    BorderIndex = manager->GetMaskIndex(SkinIndex, skin_section_, sf::BordersMask);
    Texture = manager->GetTextureIndex(SkinIndex, skin_section_, sf::Pattern);
    HotTexture = manager->GetTextureIndex(SkinIndex, skin_section_, sf::HotPattern);
  } else {
    // A stale border index would paint another skin's corners.
    BorderIndex = Texture = HotTexture = -1;
  }
}

void TsCommonData::Loaded() {
  CheckSkinSection();
  // An unskinned control under active themes drops csParentBackground.
  if (!Skinned() && ThemesActive() && owner_control_) owner_control_->ControlStyle().Exclude(csParentBackground);
  if (Skinned() && owner_control_ && owner_control_->Parent() && IsEditType(true) && !IsBeingLoaded(owner_control_))
    ApplyEditColors();
}

bool TsCommonData::Skinned(bool checkActive) const {
  // Checked in order: the owner is alive, a manager exists and is not dying, and the index is
  // known. With checkActive, the manager's skin must also be active.
  if (OwnerBeingDestroyed()) return false;
  TsSkinManager* manager = GetSkinManager();
  if (!manager || manager->IsDestroying() || !manager->IsValidSkinIndex(SkinIndex)) return false;
  return !checkActive || manager->SkinData()->Active;
}

bool TsCommonData::ControlIsActive() const {
  if (!owner_control_ || owner_control_->IsDestroying() || !owner_control_->Enabled()) return false;
  // Active through the Focused flag or through the window that actually holds focus. Hovering
  // counts only for categories with the hot look.
  if (Focused) return true;
  if (auto* windowed = dynamic_cast<TWinControl*>(owner_control_); windowed && windowed->HandleAllocated() &&
                                                                     GetFocus() == windowed->Handle())
    return true;
  return MouseAbove && CategoryHasHotLook(ControlCategory);
}

bool TsCommonData::IsTransparent() const {
  const TsGeneralData* section = Section();
  // Any Transparency of 1 or more counts.
  return section && section->Transparency >= 1;
}

bool TsCommonData::GetUpdating() const {
  TsSkinManager* manager = GetSkinManager();
  // No manager, or an inactive skin, counts as updating.
  if (!manager || !manager->SkinData()->Active) return true;
  // A missing owner, or one being destroyed, reports only its own flag.
  if (!owner_control_ || owner_control_->IsDestroying()) return Updating;
  if (Updating || !owner_control_->Parent()) return true;
  // The parent is asked with SKC_QUERYREPAINT. A parent handled by HandleSkinCmd answers with its
  // own BGChanged or GetUpdating, so the question can climb the parent chain.
  return QuerySkinCmd(owner_control_->Parent(), SKC_QUERYREPAINT);
}

void TsCommonData::InitCacheBmp() {
  if (!cache_bmp_) cache_bmp_ = std::make_unique<TBitmap>(0, 0, pf24bit);
  // The cache is made to exist at 24 bits, and it is resized only when it differs from the owner's
  // size.
  if (cache_bmp_->PixelFormat() != pf24bit) cache_bmp_->SetPixelFormat(pf24bit);
  if (owner_control_ &&
      (cache_bmp_->Width() != owner_control_->Width() || cache_bmp_->Height() != owner_control_->Height()))
    cache_bmp_->SetSize(owner_control_->Width(), owner_control_->Height());
}

void TsCommonData::Invalidate() {
  // Skipped while the owner is loading or being destroyed; BGChanged is left untouched then.
  if (!owner_control_ || IsBeingLoaded(owner_control_) || owner_control_->IsDestroying()) return;
  BGChanged = true;
  if (ControlIsReady(owner_control_)) owner_control_->Invalidate();
}

bool TsCommonData::ParentIsTextured() const {
  TWinControl* parent = owner_control_ ? owner_control_->Parent() : nullptr;
  return parent && parent->HandleAllocated() && QuerySkinCmd(parent, SKC_QUERYTEXTURED);
}

bool TsCommonData::RepaintIfMoved() const {
  // True means a move needs a repaint: with ExtFlag set, when unskinned, with no control, or for a
  // control painted by its parent, one being created or one that is hidden.
  if (ExtFlag || !Skinned()) return true;
  if (!owner_control_ || dynamic_cast<TacPaintedByParent*>(owner_control_) ||
      owner_control_->ControlState().Contains(csCreating) || !owner_control_->Visible())
    return true;
  const TsGeneralData* section = Section();
  if (!section) return false;
  // An enabled, opaque control keeps its face when moved. A disabled or transparent one depends on
  // whether its parent is textured.
  if (owner_control_->Enabled() && section->Transparency < 1) return false;
  TWinControl* parent = owner_control_->Parent();
  // Without a parent window to ask, a repaint is assumed.
  if (!parent || !parent->HandleAllocated()) return true;
  return QuerySkinCmd(parent, SKC_QUERYTEXTURED);
}

TsCacheSource GetParentCache(const TsCommonData* state) {
  TsCacheSource reply;
  // With no owner or no parent, the reply stays empty; otherwise the parent fills it through
  // SKC_QUERYCACHE.
  if (!state || !state->OwnerControl() || !state->OwnerControl()->Parent()) return reply;
  SendSkinCmd(state->OwnerControl()->Parent(), SKC_QUERYCACHE, ReplyParam(reply));
  return reply;
}

namespace {

TColor ParentColorOf(TControl* owner) {
  TWinControl* parent = owner->Parent();
  // With no parent, the owner's own colour as RGB is used.
  if (!parent) return static_cast<TColor>(ColorToRGB(owner->Color()));
  TColor reply = clNoColor;
  SendSkinCmd(parent, SKC_QUERYCOLOR, ReplyParam(reply));
  // A parent that leaves the reply at clNoColor has its Color property used instead.
  if (reply == clNoColor) return static_cast<TColor>(ColorToRGB(parent->Color()));
  return reply;
}

TColor BackgroundColor(TsCommonData* state) {
  TControl* owner = state->OwnerControl();
  const TsGeneralData* section = state->Skinned() ? state->Section() : nullptr;
  if (!section) return owner ? static_cast<TColor>(ColorToRGB(owner->Color())) : clNoColor;
  // Transparency is clamped to 0..100. At 0 the section's colour is used as is, at 100 the
  // parent's colour, and in between the two are mixed.
  const int t = std::clamp(section->Transparency, 0, 100);
  const TColor own = static_cast<TColor>(ColorToRGB(section->Color));
  if (t == 0 || !owner) return own;
  const TColor parent = ParentColorOf(owner);
  if (t == 100) return parent;
  TColor mixed = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // Each 8-bit channel is weighted by 256 - t and t, then divided by 256: with t 50, own 200 and
    // parent 100, (200*206 + 100*50) >> 8 = 46200 >> 8 = 180.
    const int c = (((own >> shift) & 0xFF) * (256 - t) + ((parent >> shift) & 0xFF) * t) >> 8;
    mixed |= std::clamp(c, 0, 255) << shift;
  }
  return mixed;
}

void ParentMoved(TMessage& message, TsCommonData* state) {
  const bool repaint = state->RepaintIfMoved();
  // Only ever set here, never cleared.
  state->BGChanged = state->BGChanged || repaint;
  auto* windowed = dynamic_cast<TWinControl*>(state->OwnerControl());
  if (!windowed) return;
  // With low word 1 and a handle, the window is redrawn with RedrawChildrenLater.
  if (message.WParamLo() == 1 && windowed->HandleAllocated())
    RedrawWindow(windowed->Handle(), nullptr, nullptr, RedrawChildrenLater);
  if (!repaint) return;
  // The move is passed on to each child that is not being destroyed, and only when this control
  // repaints.
  for (int i = 0; i < windowed->ControlCount(); ++i) {
    TControl* child = windowed->Controls(i);
    if (!child->IsDestroying()) SendSkinCmd(child, SKC_PARENTMOVED);
  }
}

// A new, removed or updated skin of the state's own manager.
void AnswerSkinChange(TMessage& message, TsCommonData* state) {
  if (!IsOwnManager(message, state)) return;
  auto* edit = dynamic_cast<TCustomEdit*>(state->OwnerControl());
  switch (SkinCmdCode(message)) {
    case SKC_SKINLOADED:
      // Updating stays set until SKC_SKINUPDATED clears it.
      state->Updating = true;
      state->LookUpIndexes();
      break;
    case SKC_SKINREMOVED:
      // A dying manager is dropped, so the state falls back to DefaultManager.
      if (TsSkinManager* manager = state->GetSkinManager(); manager && manager->IsDestroying())
        state->SetSkinManager(nullptr);
      state->BorderIndex = state->SkinIndex = state->Texture = state->HotTexture = -1;
      state->Updating = true;
      // The cache is emptied to 0 by 0.
      if (state->CacheBmp()) state->CacheBmp()->SetSize(0, 0);
      // Edits get the system window colours back.
      if (edit) state->RestoreWindowColors();
      break;
    case SKC_SKINUPDATED:
      state->BGChanged = true;
      state->Updating = false;
      if (state->Skinned() && edit) state->ApplyEditColors();
      break;
  }
}

}  // namespace

void AnswerInResult(TMessage& message, bool answer) {
  // The answer is written as 1 or 0 into both LParam and Result.
  message.LParam = answer ? 1 : 0;
  message.Result = message.LParam;
}

namespace {

bool AnswerTextured(TMessage& message, TsCommonData* state) {
  const TsGeneralData* section = state->Section();
  if (!section) return false;
  // Textured when the section has any gradient or image, or when the control repaints on a move.
  // Without a section, false is returned and the message is left unanswered.
  AnswerInResult(message, section->GradientPercent + section->ImagePercent > 0 || state->RepaintIfMoved());
  return true;
}

}  // namespace

bool HandleSkinCmd(TMessage& message, TsCommonData* state) {
  if (!state || message.Msg != SM_ALPHACMD) return false;
  // The set commands carry their flag in the low word of WParam, with 1 meaning on.
  const bool low = message.WParamLo() == 1;
  switch (SkinCmdCode(message)) {
    case SKC_SKINLOADED:
    case SKC_SKINREMOVED:
    // The state is updated, but false is returned.
    case SKC_SKINUPDATED: AnswerSkinChange(message, state); return false;
    case SKC_QUERYCACHE:
      AnswerCache(message, state->CacheBmp() ? MakeCacheSource(state->CacheBmp(), 0, 0) : TsCacheSource{});
      return false;
    case SKC_QUERYSKINNED: AnswerSkinned(message); return true;
    case SKC_SETUPDATING: state->Updating = low; return false;
    case SKC_SETEXTFLAG: state->ExtFlag = low; return false;
    case SKC_QUERYREPAINT: AnswerInResult(message, state->BGChanged || state->GetUpdating()); return true;
    case SKC_QUERYHALFVISIBLE: AnswerInResult(message, state->HalfVisible); return true;
    case SKC_TRANSPARENTCHANGED:
      if (state->IsTransparent() && low) state->BGChanged = true;
      return false;
    case SKC_SETCMDVALUE: state->CmdValue = message.LParam; return false;
    case SKC_MARKCHANGED: state->BGChanged = true; return false;
    case SKC_QUERYTEXTURED: return AnswerTextured(message, state);
    case SKC_PARENTMOVED: ParentMoved(message, state); return false;
    case SKC_QUERYCOLOR:
      AnswerColor(message, BackgroundColor(state));
      message.Result = 1;
      return true;
    // Only ever set here, never cleared.
    case SKC_SETHALFVISIBLE: state->HalfVisible = true; return false;
    default: return false;
  }
}

bool CommonWndProc(TMessage& message, TsCommonData* state) {
  if (!state) return false;
  TControl* owner = state->OwnerControl();
  auto* windowed = dynamic_cast<TWinControl*>(owner);
  switch (message.Msg) {
    case SM_ALPHACMD: return HandleSkinCmd(message, state);
    case WM_MOVE:
      // The move goes to the owner itself as SKC_PARENTMOVED with low word 1, which HandleSkinCmd
      // passes on to ParentMoved.
      if (owner && state->RepaintIfMoved()) owner->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_PARENTMOVED, 1));
      return false;
    case WM_SIZE:
      if (!state->Skinned()) return false;
      state->BGChanged = true;
      // Children are told of a resize only when the section has a gradient.
      if (const TsGeneralData* section = state->Section(); windowed && section && section->GradientPercent >= 1)
        for (int i = 0; i < windowed->ControlCount(); ++i) {
          TControl* child = windowed->Controls(i);
          if (!child->IsDestroying()) child->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_PARENTMOVED, 1));
        }
      return false;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Focus changes count only for a control that can take focus.
      if (windowed && windowed->CanFocus()) {
        state->BGChanged = true;
        state->Focused = message.Msg == WM_SETFOCUS;
      }
      return false;
    case WM_FONTCHANGE:
    case CM_ENABLEDCHANGED:
      // A font change or an enabled change clears both hover and focus.
      state->Focused = state->MouseAbove = false;
      return false;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      if (CategoryHasHotLook(state->ControlCategory)) state->MouseAbove = message.Msg == CM_MOUSEENTER;
      return false;
    case WM_UPDATEUISTATE:
      // A skinned control answers WM_UPDATEUISTATE by returning true. An unskinned, themed one
      // gets empty theme names, which switches visual styles off for that window.
      if (state->Skinned()) return true;
      if (ThemesActive() && windowed && windowed->HandleAllocated() && Themes().setWindowTheme)
        Themes().setWindowTheme(windowed->Handle(), L"", L"");
      return false;
    default: return false;
  }
}

void CopyCacheToDC(TWinControl* control, TsCommonData* state, POINT source, const RECT& rect, HDC dc,
                   bool paintBorders, const RECT* covered) {
  // Nothing is copied without a control, state and cache, or when the rectangle is empty.
  if (!control || !state || !state->CacheBmp() || IsRectEmpty(&rect)) return;
  if (paintBorders) PaintSkinBorders(state, 0);
  TSavedDC saved(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* child = control->Controls(i);
    // Each visible graphic or opaque child that overlaps rect is cut out of the clip, so the copy
    // does not paint over it.
    if (!child->Visible()) continue;
    RECT bounds = child->BoundsRect(), meet;
    if (!IntersectRect(&meet, &bounds, &rect)) continue;
    // The children stand in the control's client area, which starts at rect's corner of the DC:
    // where the picture is taken from in the cache does not move them.
    if (dynamic_cast<TGraphicControl*>(child) || child->ControlStyle().Contains(csOpaque)) {
      OffsetRect(&bounds, rect.left, rect.top);
      ExcludeClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    }
  }
  // A blit reads the whole of its source rectangle, however little of it the clip lets through:
  // around a covered part, only the four strips that show are copied.
  RECT hole{};
  std::vector<RECT> parts{rect};
  // With rect (0,0,100,100) and hole (20,30,60,70), the strips are top (0,0,100,30), bottom
  // (0,70,100,100), left (0,30,20,70) and right (60,30,100,70).
  if (covered && IntersectRect(&hole, covered, &rect))
    parts = {{rect.left, rect.top, rect.right, hole.top},
             {rect.left, hole.bottom, rect.right, rect.bottom},
             {rect.left, hole.top, hole.left, hole.bottom},
             {hole.right, hole.top, rect.right, hole.bottom}};
  HDC cache = state->CacheBmp()->Canvas()->Handle();
  for (const RECT& part : parts) {
    if (IsRectEmpty(&part)) continue;
    // The source point moves with each part: source plus the part's corner minus rect's corner.
    BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, cache,
           source.x + part.left - rect.left, source.y + part.top - rect.top, SRCCOPY);
  }
}

bool LargestShownChild(TWinControl* control, RECT& bounds) {
  // Works only for a window with WS_CLIPCHILDREN. It finds the visible windowed child with the
  // largest area and writes that child's bounds. On a tie the first child is kept, and bounds is
  // left untouched when the result is false.
  if (!control->HandleAllocated() || !(GetWindowLongPtrA(control->Handle(), GWL_STYLE) & WS_CLIPCHILDREN)) return false;
  int64_t largest = 0;
  for (int i = 0; i < control->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(control->Controls(i));
    if (!child || !child->HandleAllocated() || !IsWindowVisible(child->Handle())) continue;
    // Computed in 64 bits so that width times height cannot overflow.
    const int64_t area = int64_t(child->Width()) * child->Height();
    if (area <= largest) continue;
    largest = area;
    bounds = child->BoundsRect();
  }
  return largest > 0;
}

}  // namespace kw
