// The skin manager: the component a form holds that owns the loaded skin (the tables, the
// master bitmap) and its settings (skin name and folder, active flag, hue and saturation,
// animations, common sections, stored skins), and tells every form and control about a new,
// changed or removed skin. The first manager made is the DefaultManager, which skin states
// without a manager of their own follow.
//
// Settings are applied in the order a form sets them: the stored skins and the skin folder
// before the skin name, since setting the name loads the skin.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/PublishedProps.h"
#include "base/StringList.h"
#include "gui/Bitmap.h"
#include "gui/Component.h"
#include "gui/Application.h"
#include "base/Delegate.h"
#include "skin/core/sConst.h"
#include "skin/core/win32/sMenuSupport.h"
#include "skin/core/sSkinTables.h"
#include "skin/core/win32/acSBMouse.h"
#include "skin/core/win32/sStoredSkins.h"

namespace kw {

class TCustomForm;
class TMemIniFile;
class TsSkinableMenus;

// What the manager knows of the loaded skin besides its tables.
class TsSkinData {
 public:
  ~TsSkinData();
  std::string SkinPath;  // the skin folder with a trailing "\"; empty for a stored skin
  bool Active = false;   // false while a skin is loaded or removed, true once it was broadcast
  double Version = 0;
  std::string Author, Description;
  std::int32_t Shadow1Color = 0, Shadow1Offset = 0, Shadow1Blur = -1, Shadow1Transparency = 0;
};

// One animation of windows: how long it plays (milliseconds) and whether it plays.
class TacFormAnimation : public TPersistent {
 public:
  explicit TacFormAnimation(std::uint16_t time = 0) : time_(time) {}
  std::uint16_t Time() const { return time_; }
  void SetTime(std::uint16_t value) { time_ = value; }
  bool Active() const { return active_; }
  void SetActive(bool value) { active_ = value; }

 private:
  std::uint16_t time_;
  bool active_ = true;
};

class TacDialogShow : public TacFormAnimation {
 public:
  TacDialogShow() : TacFormAnimation(100) {}
};
class TacFormShow : public TacFormAnimation {};
class TacSkinChanging : public TacFormAnimation {
 public:
  TacSkinChanging() : TacFormAnimation(100) {}
};
class TacPageChange : public TacFormAnimation {};

// The buttons' hover fades: which mouse events fade for a control whose own events defer to
// its manager's (aeGlobalDef).
class TacBtnEffects : public TPersistent {
 public:
  TSet<TacBtnEvent> Events() const;
  void SetEvents(TSet<TacBtnEvent> events);
  const TacAnimatEvents& AnimatEvents() const { return events_; }

 private:
  TacAnimatEvents events_{aeMouseEnter, aeMouseLeave, aeMouseDown, aeMouseUp};
};

class TacAnimEffects : public TPersistent {
 public:
  TacBtnEffects* Buttons() { return &buttons_; }
  TacDialogShow* DialogShow() { return &dialog_show_; }
  TacFormShow* FormShow() { return &form_show_; }
  TacSkinChanging* SkinChanging() { return &skin_changing_; }
  TacPageChange* PageChange() { return &page_change_; }

 private:
  TacBtnEffects buttons_;
  TacDialogShow dialog_show_;
  TacFormShow form_show_;
  TacSkinChanging skin_changing_;
  TacPageChange page_change_;
};

// Its published settings are reachable by name too (base/PublishedProps): the ordinal Active,
// IsDefault, HueOffset, Saturation and SkinnedPopups, the objects AnimEffects, CommonSections,
// InternalSkins and MenuSupport, the strings SkinName, SkinDirectory, SkinInfo and Version (the
// last two read-only) and the events OnAfterChange, OnBeforeChange and OnGetMenuExtraLineData.
class TsSkinManager : public TComponent, public TsSkinTables, public IPublished {
 public:
  explicit TsSkinManager(TComponent* owner);
  ~TsSkinManager() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TacAnimEffects* AnimEffects() { return &anim_effects_; }
  bool IsDefault() const;
  void SetIsDefault(bool value);
  bool Active() const { return active_; }
  void SetActive(bool value);
  // Lines merged into every skin; blanks are taken out of every line but comments.
  const TStringList& CommonSections() const { return common_sections_; }
  void SetCommonSections(const TStrings& lines);
  std::int32_t Saturation() const { return saturation_; }
  void SetSaturation(std::int32_t value);
  std::int32_t HueOffset() const { return hue_offset_; }
  void SetHueOffset(std::int32_t value);
  TsStoredSkins* InternalSkins() { return &internal_skins_; }
  void SetInternalSkins(const TsStoredSkins& skins) { internal_skins_.Assign(skins); }
  TacMenuSupport* MenuSupport() { return &menu_support_; }
  const std::string& SkinDirectory() const { return skin_directory_; }
  void SetSkinDirectory(const std::string& directory);
  const std::string& SkinName() const { return skin_name_; }
  void SetSkinName(const std::string& name);
  // The loaded skin's version ("4.8"); "N/A" while no skin is active.
  std::string SkinInfo() const;
  std::string Version() const { return "5.03"; }
  bool SkinnedPopups() const { return skinned_popups_; }
  // Hooks or unhooks the popup menus at once while the menus are skinned.
  void SetSkinnedPopups(bool value);
  TNotifyEvent OnAfterChange;
  TNotifyEvent OnBeforeChange;
  // Asked once per popup menu for its extra line.
  TacGetExtraLineData OnGetMenuExtraLineData;

  const TPublishedProps& PublishedProps() const override { return published_; }

  // The skinned menus of this manager; nullptr only while it is made or freed. Their type comes
  // from the menus unit above core (forms/sSkinMenus.h), which the caller includes.
  template <class TMenus = TsSkinableMenus>
  TMenus* SkinableMenus() { return static_cast<TMenus*>(skinable_menus_.get()); }

  TsSkinData* SkinData() { return &skin_data_; }
  const TsSkinData* SkinData() const { return &skin_data_; }
  // The master bitmap most skin images are rectangles of; empty when the skin has none.
  TBitmap* MasterBitmap() { return master_bitmap_.get(); }

  // The broadcasts of a new, removed or changed skin.
  void SendNewSkin();
  void SendRemoveSkin();
  void RepaintForms();
  // Every available skin's name (stored skins and skin folders), sorted; answers the first
  // name found, stored skins first.
  std::string GetSkinNames(TStrings& list);

  // Loads the skin named SkinName: from its folder, else from the stored skin of that name. A
  // skin that fails to load for any reason (a malformed value, one of the bounds of what a skin
  // may cost, memory) leaves the tables empty, falls back to a stored skin (or switches the
  // manager off) and is logged; nothing of the failure reaches the caller. SkinLoading is set
  // while it runs.
  void LoadSkin();
  std::string GetFullSkinDirectory() const;
  void FreeMasks();
  void FreePatterns();
  void ApplyHueOffset();
  void ApplySaturation();

  // Why the last skin failed to load; empty after a good load.
  const std::string& LastLoadError() const { return last_load_error_; }

  // The hook on the application's main window (popup menus, theme changes).
  bool MainWindowHook(TMessage& message);

  // The folder the program runs from, for tests (empty: the executable's folder).
  static void SetAppFolderForTesting(const std::string& folder);
  // Reads a skin file of at most maxBytes (nullopt: missing, unreadable or larger). Tests put
  // another in place of the real one; an empty reader puts the real one back.
  using TFileReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path,
                                                                            std::int64_t maxBytes)>;
  static void SetFileReaderForTesting(TFileReader reader);

  // The skin's shared state, kept by its manager rather than in globals; code that has no
  // manager of its own reaches it through DefaultManager.
  // True while this manager loads a skin; fades do not start meanwhile.
  bool SkinLoading() const { return skin_loading_; }
  void SetSkinLoading(bool value) { skin_loading_ = value; }
  // The system is of the Windows NT family (read when the manager is made; tests take the
  // other path by clearing it).
  bool IsNTFamily() const { return is_nt_family_; }
  void SetIsNTFamily(bool value) { is_nt_family_ = value; }
  // Forms outside the application's components that take part in every form-wide broadcast.
  std::vector<TCustomForm*>& ExtraForms() { return extra_forms_; }
  // The colour transparent mask pixels take when no parent picture is used; clNoColor = none.
  // A control sets it to its parent's colour around one paint and resets it afterwards.
  TColor MaskFillColor() const { return mask_fill_color_; }
  void SetMaskFillColor(TColor color) { mask_fill_color_ = color; }
  // The parent's colour for the cache build under way (clNoColor when none is set).
  TColor ParentBgColor() const { return parent_bg_color_; }
  void SetParentBgColor(TColor color) { parent_bg_color_ = color; }

 protected:
  void Loaded() override;

 private:
  void OpenSkinFolder(const std::string& folder);
  void LoadTables();
  // One attempt at a load (from the folder, or the stored skin when it is empty); false and
  // empty tables when it failed.
  bool TryLoad(const std::string& folder);
  void EmptyTables();
  void ReloadForColours();
  void Publish();
  const TsStoredSkin* CurrentStoredSkin() const;

  std::unique_ptr<TacManagerMenus> skinable_menus_;
  TacAnimEffects anim_effects_;
  TsSkinData skin_data_;
  TsStoredSkins internal_skins_{this};
  TStringList common_sections_;
  TacMenuSupport menu_support_;
  std::unique_ptr<TBitmap> master_bitmap_;
  std::unique_ptr<TMemIniFile> ini_;  // open only while a skin folder is loaded
  std::string skin_name_;
  std::string skin_directory_;
  std::int32_t saturation_ = 0;
  std::int32_t hue_offset_ = 0;
  bool active_ = true;
  bool skinned_popups_ = true;
  std::string last_load_error_;
  TWindowHook hook_;
  TPublishedProps published_;
  bool skin_loading_ = false;
  bool is_nt_family_ = false;
  std::vector<TCustomForm*> extra_forms_;
  TColor mask_fill_color_ = clNoColor;
  TColor parent_bg_color_ = clNoColor;

  // ----- State the skinned windows share, kept here rather than in globals -----
 public:
  // The mouse over the skinned scroll bars: one bar hot and one pressed over all windows.
  const std::shared_ptr<TacScrollMouse>& ScrollMouse() const { return scroll_mouse_; }
  // Set while a control adapter adds or removes its items: no adapter starts a walk meanwhile.
  bool AdapterBusy = false;

 private:
  std::shared_ptr<TacScrollMouse> scroll_mouse_ = std::make_shared<TacScrollMouse>();
};

// The manager skin states follow when they have none of their own; nullptr when none exists.
extern TsSkinManager* DefaultManager;
// Whether the system is of the Windows NT family: the default manager's word, the system's own
// when there is no manager.
bool IsNTFamily();

}  // namespace kw
