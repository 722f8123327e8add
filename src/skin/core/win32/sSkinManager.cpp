#include "skin/core/win32/sSkinManager.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "base/Exceptions.h"
#include "base/FileUtils.h"
#include "base/IniFile.h"
#include "base/Stream.h"
#include "base/TextUtils.h"
#include "gui/Application.h"
#include "gui/Menus.h"
#include "skin/core/win32/sFade.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sSkinLoading.h"
#include "skin/core/sVclUtils.h"

namespace kw {

TsSkinManager* DefaultManager = nullptr;

namespace {

bool ReadNTFamily() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

std::string& AppFolderOverride() {
  static std::string folder;
  return folder;
}

// The manager's SkinLoading for the length of a load (or a change around one), given back as
// it was however the load ends: a change that loads keeps it set until the change is over, and
// a load called on its own does not leave the fades held back after it.
class TLoadingFlag {
 public:
  explicit TLoadingFlag(TsSkinManager& manager) : manager_(manager), was_(manager.SkinLoading()) {
    manager_.SetSkinLoading(true);
  }
  ~TLoadingFlag() { manager_.SetSkinLoading(was_); }
  TLoadingFlag(const TLoadingFlag&) = delete;
  TLoadingFlag& operator=(const TLoadingFlag&) = delete;

 private:
  TsSkinManager& manager_;
  bool was_;
};

constexpr std::pair<TacBtnEvent, TacAnimatEvent> kButtonEvents[] = {
    {beMouseEnter, aeMouseEnter}, {beMouseLeave, aeMouseLeave}, {beMouseDown, aeMouseDown}, {beMouseUp, aeMouseUp}};

// A skin file's bytes; nullopt when it is missing, cannot be read or is larger than maxBytes
// (then it is never read into memory).
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, std::int64_t maxBytes) {
  if (!FileExists(path)) return std::nullopt;
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    if (file.Size() > maxBytes) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<size_t>(file.Size()));
    if (!bytes.empty()) file.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

TsSkinManager::TFileReader& FileReader() {
  static TsSkinManager::TFileReader reader = ReadWholeFile;
  return reader;
}

std::string LoadErrorText(const std::string& skinName, const std::exception& e) {
  const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
  return "Skin \"" + skinName + "\" could not be loaded: " + (outOfMemory ? "out of memory" : e.what());
}

}  // namespace

bool IsNTFamily() { return DefaultManager ? DefaultManager->IsNTFamily() : ReadNTFamily(); }

TsSkinData::~TsSkinData() = default;

TSet<TacBtnEvent> TacBtnEffects::Events() const {
  TSet<TacBtnEvent> events;
  for (auto [button, event] : kButtonEvents)
    if (events_.Contains(event)) events.Include(button);
  return events;
}

void TacBtnEffects::SetEvents(TSet<TacBtnEvent> events) {
  for (auto [button, event] : kButtonEvents) {
    if (events.Contains(button)) events_.Include(event);
    else events_.Exclude(event);
  }
}

TsSkinManager::TsSkinManager(TComponent* owner)
    : TComponent(owner), skinable_menus_(NewManagerMenus(this)), is_nt_family_(ReadNTFamily()) {
  Publish();
  if (!DefaultManager) {
    DefaultManager = this;
    if (is_nt_family_) {
      if (TApplication* app = Application) {
        hook_ = TWindowHook(this, &TsSkinManager::MainWindowHook);
        app->HookMainWindow(hook_);
      }
    }
  }
}

void TsSkinManager::Publish() {
  auto flag = [](bool value) { return static_cast<std::int32_t>(value); };
  published_.AddOrd("Active", [this, flag] { return flag(active_); }, [this](std::int32_t v) { SetActive(v != 0); });
  published_.AddOrd("IsDefault", [this, flag] { return flag(IsDefault()); },
                    [this](std::int32_t v) { SetIsDefault(v != 0); });
  published_.AddOrd("HueOffset", [this] { return hue_offset_; }, [this](std::int32_t v) { SetHueOffset(v); });
  published_.AddOrd("Saturation", [this] { return saturation_; }, [this](std::int32_t v) { SetSaturation(v); });
  published_.AddOrd("SkinnedPopups", [this, flag] { return flag(skinned_popups_); },
                    [this](std::int32_t v) { SetSkinnedPopups(v != 0); });
  published_.AddObject("AnimEffects", &anim_effects_);
  published_.AddObject("CommonSections", &common_sections_);
  published_.AddObject("InternalSkins", &internal_skins_);
  published_.AddObject("MenuSupport", &menu_support_);
  published_.AddString("SkinName", [this] { return skin_name_; }, [this](const std::string& v) { SetSkinName(v); });
  published_.AddString("SkinDirectory", [this] { return skin_directory_; },
                       [this](const std::string& v) { SetSkinDirectory(v); });
  published_.AddString("SkinInfo", [this] { return SkinInfo(); });
  published_.AddString("Version", [this] { return Version(); });
  for (const char* event : {"OnAfterChange", "OnBeforeChange", "OnGetMenuExtraLineData"}) published_.AddEvent(event);
}

void TsSkinManager::AfterConstruction() {
  TComponent::AfterConstruction();
  if (skin_directory_.empty()) skin_directory_ = "c:\\Skins";
}

void TsSkinManager::BeforeDestruction() {
  TComponent::BeforeDestruction();
  SetActive(false);
}

TsSkinManager::~TsSkinManager() {
  FreePatterns();
  FreeMasks();
  Sections.clear();
  // Each manager takes its own hook away, default or not, so none outlives its manager.
  if (hook_)
    if (TApplication* app = Application) app->UnhookMainWindow(hook_);
  if (DefaultManager == this) DefaultManager = nullptr;
}

void TsSkinManager::Loaded() {
  TComponent::Loaded();
  if (skin_directory_.empty()) skin_directory_ = "c:\\Skins";
  if (menu_support_.IcoLineSkin().empty()) menu_support_.SetIcoLineSkin(skinfile::IcoLine);
  if (active_ && !skin_name_.empty()) SendNewSkin();
}

bool TsSkinManager::IsDefault() const { return DefaultManager == this; }

void TsSkinManager::SetIsDefault(bool value) {
  // A manager stops being the default only when another one takes over; set otherwise, it
  // becomes (or stays) the default and announces its skin, or its lack of one, anew.
  if (!value && DefaultManager && DefaultManager != this) return;
  DefaultManager = this;
  if (!active_) {
    SendRemoveSkin();
  } else {
    SendNewSkin();
    RepaintForms();
  }
}

void TsSkinManager::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  if (!value) {
    if (!IsLoading()) SendRemoveSkin();
    UpdateCachedIndexes();
  } else {
    SetSkinName(skin_name_);
  }
}

void TsSkinManager::SetCommonSections(const TStrings& lines) {
  common_sections_.Clear();
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines[i];
    common_sections_.Add(!line.empty() && line[0] == ';' ? line : RemoveChar(line, ' '));
  }
  SetSkinName(skin_name_);
}

void TsSkinManager::ReloadForColours() {
  if (!skin_data_.Active) return;
  {
    TLoadingFlag loading(*this);
    LoadSkin();
    UpdateCachedIndexes();
  }
  if (active_ && !IsLoading()) RepaintForms();
}

void TsSkinManager::SetSaturation(std::int32_t value) {
  if (value == saturation_) return;
  saturation_ = value;
  ReloadForColours();
}

void TsSkinManager::SetHueOffset(std::int32_t value) {
  if (value == hue_offset_) return;
  hue_offset_ = value;
  ReloadForColours();
}

void TsSkinManager::SetSkinnedPopups(bool value) {
  if (value == skinned_popups_) return;
  // Skinned menus hook popups only while this is set: they are unhooked under the old value
  // and hooked again under the new one, or the change would wait for the next skin.
  if (skinable_menus_->Active()) skinable_menus_->SetActive(false);
  skinned_popups_ = value;
  skinable_menus_->UpdateMenus();
}

void TsSkinManager::SetSkinDirectory(const std::string& directory) {
  if (directory == skin_directory_) return;
  skin_directory_ = directory;
  skin_data_.SkinPath = GetFullSkinDirectory();
}

void TsSkinManager::SetSkinName(const std::string& name) {
  skin_name_ = name;
  if (!active_) return;
  if (OnBeforeChange) OnBeforeChange(this);
  {
    TLoadingFlag loading(*this);
    skin_data_.Active = false;
    LoadSkin();
    // Announced even when the load found no skin at all and switched the manager off: the
    // receivers then read no sections and stay unskinned.
    SendNewSkin();
  }
  if (OnAfterChange) OnAfterChange(this);
}

std::string TsSkinManager::SkinInfo() const {
  if (!skin_data_.Active) return "N/A";
  return FloatToStr(skin_data_.Version);
}

void TsSkinManager::SendNewSkin() {
  // The lock is taken only when RepaintForms, at the end, can take it off again.
  const bool lock = !IsLoading() && Application && Application->MainForm();
  if (lock) LockFormsRedraw();
  skinable_menus_->SetSkinBorderWidth(-1);
  skin_data_.Active = false;
  UpdateCachedIndexes();
  TMessage m = MakeSkinCmd(SKC_SKINLOADED, reinterpret_cast<LPARAM>(this));
  BroadcastToForms(m);
  skin_data_.Active = true;
  skinable_menus_->UpdateMenus();
  RepaintForms();
}

void TsSkinManager::RepaintForms() {
  TMessage halt = MakeSkinCmd(SKC_HALTFADE, reinterpret_cast<LPARAM>(this));
  BroadcastToForms(halt);
  TMessage updated = MakeSkinCmd(SKC_SKINUPDATED, reinterpret_cast<LPARAM>(this));
  const bool lock = !IsLoading() && Application && Application->MainForm();
  if (lock) LockFormsRedraw();
  BroadcastToForms(updated);
  if (lock) UnlockFormsRedraw(this, true);
}

void TsSkinManager::SendRemoveSkin() {
  skin_data_.Active = false;
  skinable_menus_->UpdateMenus();
  TMessage m = MakeSkinCmd(SKC_SKINREMOVED, reinterpret_cast<LPARAM>(this));
  BroadcastToForms(m);
  FreeMasks();
  FreePatterns();
  Sections.clear();
}

void TsSkinManager::FreeMasks() {
  Masks.clear();
  master_bitmap_.reset();
}

void TsSkinManager::FreePatterns() { Patterns.clear(); }

std::string TsSkinManager::GetSkinNames(TStrings& list) {
  list.Clear();
  TStringList names;
  for (int i = 0; i < internal_skins_.Count(); ++i) names.Add(internal_skins_.Items(i)->Name);
  const std::string folder = GetFullSkinDirectory();
  if (DirectoryExists(folder)) {
    TSearchRec rec;
    for (int found = FindFirst(folder + "*.*", faDirectory, rec); found == 0; found = FindNext(rec)) {
      if (rec.Name.empty() || rec.Name[0] == '.' || !(rec.Attr & faDirectory)) continue;
      if (FileExists(folder + rec.Name + "\\" + skinfile::OptionsFileName)) names.Add(rec.Name);
    }
    FindClose(rec);
  }
  const std::string first = names.Count() > 0 ? names[0] : std::string();
  names.Sort();
  list.Assign(names);
  return first;
}

std::string TsSkinManager::GetFullSkinDirectory() const {
  std::string app = AppFolderOverride().empty() ? GetAppFolder() : AppFolderOverride();
  std::string dir = skin_directory_;
  if (dir.rfind("..", 0) == 0) {
    std::string parent = app;
    if (!parent.empty()) parent.pop_back();
    while (!parent.empty() && parent.back() != '\\' && parent.back() != '/') parent.pop_back();
    dir = parent + dir.substr(std::min<size_t>(3, dir.size()));
  } else if (dir.rfind(".\\", 0) == 0 || dir.rfind("./", 0) == 0) {
    dir = app + dir.substr(2);
  } else if (dir.find(':') == std::string::npos && dir.find("\\\\") == std::string::npos) {
    dir = app + dir;
  }
  return NormalizeDir(dir);
}

void TsSkinManager::SetAppFolderForTesting(const std::string& folder) { AppFolderOverride() = folder; }

const TsStoredSkin* TsSkinManager::CurrentStoredSkin() const {
  const int index = internal_skins_.IndexOf(skin_name_);
  return index >= 0 ? internal_skins_.Items(index) : nullptr;
}

void TsSkinManager::SetFileReaderForTesting(TFileReader reader) {
  FileReader() = reader ? std::move(reader) : TFileReader(ReadWholeFile);
}

void TsSkinManager::OpenSkinFolder(const std::string& folder) {
  const std::string iniName = folder + "\\" + skinfile::OptionsFileName;
  auto bytes = FileReader()(iniName, skinfile::MaxOptionsBytes);
  if (!bytes) throw skinfile::ESkinTooLarge("its " + iniName + " cannot be read or is too large");
  TStringList lines;
  lines.SetText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  bytes.reset();
  ini_ = std::make_unique<TMemIniFile>();
  ini_->SetStrings(lines);
  skin_data_.SkinPath = folder + "\\";
}

void TsSkinManager::LoadTables() {
  TsSkinLoadTarget target{*this, master_bitmap_, skin_data_, this};
  TsSkinSource source;
  source.Common = &common_sections_;
  if (ini_) {
    source.Ini = ini_.get();
  } else {
    source.Stored = CurrentStoredSkin();
  }
  // The common sections of a stored skin name their files too: they are read the same way
  // (under no skin folder, a relative name is taken as it stands).
  const std::string path = skin_data_.SkinPath;
  auto bytesRead = std::make_shared<std::int64_t>(0);
  source.Read = [path, bytesRead](const std::string& name) {
    auto bytes = FileReader()(name.find(':') != std::string::npos ? name : path + name, skinfile::MaxImageFileBytes);
    if (bytes && (*bytesRead += static_cast<std::int64_t>(bytes->size())) > skinfile::MaxSkinFileBytes)
      throw skinfile::ESkinTooLarge("its files hold more than " + std::to_string(skinfile::MaxSkinFileBytes) +
                                    " bytes");
    return bytes;
  };
  kw::LoadMasks(target, source);
  kw::LoadPatterns(target, source);
  kw::LoadGeneralData(target, source);
  kw::ApplyHueOffset(target, hue_offset_);
  kw::ApplySaturation(target, saturation_);
}

void TsSkinManager::EmptyTables() {
  FreeMasks();
  FreePatterns();
  Sections.clear();
  UpdateCachedIndexes();
}

bool TsSkinManager::TryLoad(const std::string& folder) {
  // Whatever fails (a malformed value, a bound of the skin, memory) makes the skin a broken
  // one: it never stays half loaded and never reaches the caller.
  try {
    if (!folder.empty()) OpenSkinFolder(folder);
    LoadTables();
    ini_.reset();
    return true;
  } catch (const std::exception& e) {
    if (last_load_error_.empty()) last_load_error_ = LoadErrorText(skin_name_, e);
  } catch (...) {
    if (last_load_error_.empty()) last_load_error_ = "Skin \"" + skin_name_ + "\" could not be loaded";
  }
  OutputDebugStringA((last_load_error_ + "\n").c_str());
  ini_.reset();
  EmptyTables();
  skin_data_.SkinPath.clear();
  return false;
}

void TsSkinManager::LoadSkin() {
  if (!active_) return;
  TLoadingFlag loading(*this);
  ini_.reset();
  last_load_error_.clear();
  const std::string folder = GetFullSkinDirectory() + skin_name_;
  const bool fromFolder = FileExists(folder + "\\" + skinfile::OptionsFileName);
  if (!fromFolder) {
    skin_data_.SkinPath.clear();
    if (internal_skins_.Count() == 0) {
      EmptyTables();
      SetActive(false);
      return;
    }
    // The name is set as a field: the load goes on with the stored skin, without a second load.
    if (internal_skins_.IndexOf(skin_name_) < 0) skin_name_ = internal_skins_.Items(0)->Name;
  }
  if (TryLoad(fromFolder ? folder : std::string())) return;
  // A skin that failed is replaced by a stored skin (the one of the same name when a folder
  // failed), or the manager goes inactive.
  std::string fallback;
  if (fromFolder && internal_skins_.IndexOf(skin_name_) >= 0) fallback = skin_name_;
  else if (internal_skins_.Count() > 0 && (fromFolder || internal_skins_.Items(0)->Name != skin_name_))
    fallback = internal_skins_.Items(0)->Name;
  if (!fallback.empty()) {
    skin_name_ = fallback;
    if (TryLoad(std::string())) return;
  }
  SetActive(false);
}

void TsSkinManager::ApplyHueOffset() {
  TsSkinLoadTarget target{*this, master_bitmap_, skin_data_, this};
  kw::ApplyHueOffset(target, hue_offset_);
}

void TsSkinManager::ApplySaturation() {
  TsSkinLoadTarget target{*this, master_bitmap_, skin_data_, this};
  kw::ApplySaturation(target, saturation_);
}

bool TsSkinManager::MainWindowHook(TMessage& message) {
  switch (message.Msg) {
    case WM_THEMECHANGED: return true;
    case WM_ACPOPUPWINDOW: {
      // Posted by a menu item drawn before its popup window was known: the window is the one
      // under the item.
      if (!skinable_menus_) return false;
      auto* item = reinterpret_cast<TMenuItem*>(message.LParam);
      TMenuItem* parent = item ? item->Parent() : nullptr;
      if (!parent) return true;
      // The native menu holds the visible items only.
      int position = 0;
      for (int i = 0; i < item->MenuIndex(); ++i)
        if (parent->Items(i)->Visible()) ++position;
      RECT r{};
      if (!GetMenuItemRect(nullptr, parent->Handle(), position, &r) &&
          !(Application && GetMenuItemRect(Application->Handle(), parent->Handle(), position, &r)))
        return true;
      HWND wnd = WindowFromPoint(POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2});
      // Only a menu window is taken: any other window there would lose its frame and background.
      char name[16] = {};
      if (wnd && GetClassNameA(wnd, name, sizeof name) && std::string(name) == "#32768")
        skinable_menus_->HookPopupWindow(wnd, skinable_menus_->PopupPicture());
      return true;
    }
    case WM_ACPOPUPWINDOW2:
      if (!skinable_menus_) return false;
      skinable_menus_->HookPopupWindow(reinterpret_cast<HWND>(message.LParam), skinable_menus_->PopupPicture());
      return true;
    default: return false;
  }
}

}  // namespace kw
