// The skin state every skinned control, skin provider, adapter item and subclassed window owns:
// which skin section it is drawn from and that section's indexes in the manager's tables, the
// 24-bit cache picture of its look with the flag that says it must be rebuilt, and its focus and
// mouse-over state. The owner calls CommonWndProc from its window procedure; it answers the
// common SM_ALPHACMD codes.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "base/Object.h"
#include "gui/Bitmap.h"
#include "gui/Messages.h"
#include "gui/WinControl.h"
#include "skin/core/sConst.h"

namespace kw {

class TsSkinManager;
struct TsGeneralData;

// Marks a control whose picture its parent paints whole (a skinned page control's sheet): moved,
// it is always repainted.
class TacPaintedByParent {
 public:
  virtual ~TacPaintedByParent() = default;
};

// Categories the owners set; they pick the default section and whether a hot look exists.
inline constexpr int ccSubclassedWindow = 0, ccEdit = 3, ccListView = 10, ccCheckBox = 32, ccRadioButton = 33,
                     ccPanel = 51, ccGroupBox = 74, ccSplitter = 75, ccButton = 93, ccBitBtn = 94, ccTreeView = 96,
                     ccEditLike = 97, ccPageControl = 141, ccProgressBar = 161, ccSkinProvider = 224,
                     ccAdapterItem = 227;

// The section a category is drawn from when none is named; "" for the owner's class name.
const char* CategorySection(int category);
// Whether a category has a hot (mouse-over) look.
bool CategoryHasHotLook(int category);

class TsCommonData : public TPersistent {
 public:
  // With createCacheBmp the state keeps a 24-bit picture of the owner's look.
  explicit TsCommonData(TObject* owner, bool createCacheBmp = false);
  ~TsCommonData() override;

  bool Updating = false;      // the owner must not repaint yet (a new skin until its repaint broadcast)
  int BorderIndex = -1;       // the section's BORDERSMASK
  int SkinIndex = -1;         // the section
  int Texture = -1;           // the section's PATTERN texture
  int HotTexture = -1;        // the section's HOTPATTERN texture
  // The three below keep the names their skin commands give them (SKC_SETCMDVALUE,
  // SKC_SETEXTFLAG, SKC_SETHALFVISIBLE), so a sender and its reader are found together.
  // For a skin provider: the one child control to paint alone (a TControl*); 0 paints the form.
  LPARAM CmdValue = 0;
  // The owner's picture depends on what lies under it; it is built when the flag is set, not
  // on every paint.
  bool ExtFlag = false;
  bool BGChanged = true;      // the cache picture must be rebuilt before the next paint
  // The owner was seen partly covered or partly outside its parent: its next paint rebuilds.
  bool HalfVisible = true;
  int ControlCategory = 0;    // set by the owner
  bool Focused = false;
  bool MouseAbove = false;

  TControl* OwnerControl() const { return owner_control_; }
  TObject* OwnerObject() const { return owner_object_; }
  TBitmap* CacheBmp() const { return cache_bmp_.get(); }

  // Upper-case section name; "" until loaded means the category's default.
  const std::string& SkinSection() const { return skin_section_; }
  void SetSkinSection(const std::string& section);
  bool CustomFont() const { return custom_font_; }
  void SetCustomFont(bool value);
  bool CustomColor() const { return custom_color_; }
  void SetCustomColor(bool value);
  // The own manager, else the DefaultManager (nullptr when there is none).
  TsSkinManager* GetSkinManager() const;
  // The DefaultManager is stored as none, so the state follows whichever manager is default.
  TsSkinManager* StoredSkinManager() const { return skin_manager_; }
  void SetSkinManager(TsSkinManager* manager);

  // The category's section when none is named, else the indexes looked up again.
  void CheckSkinSection();
  // For a new skin: the category's section when none is named (without announcing it, the
  // skin's own announcements follow), and the indexes looked up again.
  void LookUpIndexes();
  void UpdateIndexes();
  // Called from the owner's Loaded.
  void Loaded();

  bool Skinned(bool checkActive = false) const;
  // The owner is painted hot: focused, or under the mouse with a category that has a hot look.
  bool ControlIsActive() const;
  bool IsTransparent() const;
  bool GetUpdating() const;
  void BeginUpdate() { Updating = true; }
  void EndUpdate() { Updating = false; }
  void SetUpdating(bool value) { Updating = value; }
  // A 24-bit cache picture of the owner's size.
  void InitCacheBmp();
  void Invalidate();
  bool ParentIsTextured() const;
  // The owner's picture depends on the background under it and must be rebuilt when it moves.
  bool RepaintIfMoved() const;

  // Edit-type owners take the section's colours unless they keep their own.
  void ApplyEditColors();
  // Without the skin they take the window colours back, unless they keep their own.
  void RestoreWindowColors();
  // The section's skin record, nullptr when not skinned.
  const TsGeneralData* Section() const;

 private:
  bool OwnerBeingDestroyed() const;
  bool IsEditType(bool loaded) const;
  void AnnounceSectionChange(TsSkinManager* manager);

  TObject* owner_object_;
  TControl* owner_control_;
  std::unique_ptr<TBitmap> cache_bmp_;
  std::string skin_section_;
  bool custom_font_ = false;
  bool custom_color_ = false;
  TsSkinManager* skin_manager_ = nullptr;
};

// The parent's picture under the owner (SKC_QUERYCACHE); Ready false when the parent has none.
TsCacheSource GetParentCache(const TsCommonData* state);
// Answers a query in LParam and in the result: a query sent through the window reads its result
// as the answer, so the result is the answer itself, not a mere "handled".
void AnswerInResult(TMessage& message, bool answer);
// The common answers to SM_ALPHACMD; true only for the codes answered whole (queries).
bool HandleSkinCmd(TMessage& message, TsCommonData* state);
// What every skinned window procedure does first; true when the message was handled whole.
bool CommonWndProc(TMessage& message, TsCommonData* state);
// Copies the cache picture from `source` (its top-left) to `rect` of the DC, leaving the
// areas of the control's graphic and opaque children alone. With paintBorders the corners the
// border image leaves open are first filled in the cache with what lies under the control. The
// control's client area, where its children stand, starts at rect's corner of the DC (a form's
// window DC holds its frame before the client area). What `covered` (DC coordinates) holds, a
// child window that paints itself there, is not copied.
void CopyCacheToDC(TWinControl* control, TsCommonData* state, POINT source, const RECT& rect, HDC dc,
                   bool paintBorders = false, const RECT* covered = nullptr);
// The bounds of the shown child window that covers the most of the control, which a paint on
// the control's own DC (children clipped) need not copy; false when it has none.
bool LargestShownChild(TWinControl* control, RECT& bounds);

}  // namespace kw
