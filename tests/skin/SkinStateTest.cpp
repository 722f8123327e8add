// The skin command message and the per-control skin state, driven through probe controls on a
// hidden form: what the manager announces on activation, removal, a new name and a new default;
// broadcasts through plain panels; the colour query; categories and hot looks; the cache copy
// around children; hover fades stepped by hand, the change fade's frames and its clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "base/Exceptions.h"
#include "gui/Form.h"
#include "gui/Label.h"
#include "gui/Panel.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sFade.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "support/Screenshot.h"

namespace {

using namespace kw;

// A skinned control that counts the skin commands it gets and answers them as every skinned
// control does. Its new look (on SKC_REBUILDCACHE) is white; fade frames are recorded.
class TProbe : public TCustomControl {
 public:
  explicit TProbe(TComponent* owner, int category = ccButton) : TCustomControl(owner) {
    skin.ControlCategory = category;
  }
  TsCommonData skin{this, true};
  std::vector<int> codes;
  std::vector<int> frames;  // the first pixel's blue byte of every fade frame offered
  bool throwOnFrame = false;
  std::function<void(int)> onCommand;  // told of every command as it comes

  int Count(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
  // The commands received, the broadcasts' "are you skinned" questions aside.
  std::vector<int> Commands() const {
    std::vector<int> commands;
    for (int code : codes)
      if (code != SKC_QUERYSKINNED) commands.push_back(code);
    return commands;
  }

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == SM_ALPHACMD) {
      codes.push_back(SkinCmdCode(m));
      if (onCommand) onCommand(SkinCmdCode(m));
      if (SkinCmdCode(m) == SKC_REBUILDCACHE) {
        Fill(skin.CacheBmp(), 0xFFFFFF);
        return;
      }
      if (SkinCmdCode(m) == SKC_FADEFRAME) {
        if (throwOnFrame) throw EInvalidOperation("The frame could not be painted");
        frames.push_back(reinterpret_cast<TBitmap*>(m.LParam)->ScanLine(0)[0]);
        m.Result = 1;
        return;
      }
    }
    if (CommonWndProc(m, &skin)) return;
    TCustomControl::WndProc(m);
  }

 public:
  static void Fill(TBitmap* bmp, TColor colour) {
    for (int y = 0; y < bmp->Height(); ++y) {
      std::uint8_t* p = bmp->ScanLine(y);
      for (int x = 0; x < bmp->Width(); ++x, p += 3) {
        p[0] = colour >> 16 & 0xFF;
        p[1] = colour >> 8 & 0xFF;
        p[2] = colour & 0xFF;
      }
    }
  }
};

// A plain panel that counts the skin commands reaching it (queries aside).
class TPlainPanel : public TPanel {
 public:
  explicit TPlainPanel(TComponent* owner) : TPanel(owner) {}
  int commands = 0;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == SM_ALPHACMD && SkinCmdCode(m) != SKC_QUERYSKINNED) ++commands;
    TPanel::WndProc(m);
  }
};

// A stored skin with the sections the probes use.
void AddSkin(TsSkinManager& manager, const std::string& name) {
  TsStoredSkin* skin = manager.InternalSkins()->Add();
  skin->Name = name;
  skin->Version = 4.8;
  auto section = [&](const char* sectionName, TColor colour, int transparency, bool fading, int gradient = 0) {
    TsSkinGeneral* item = skin->GeneralData.Add();
    item->SectionName = sectionName;
    item->Color = colour;
    item->Transparency = transparency;
    item->FadingEnabled = fading;
    item->FadingIterations = 5;
    item->GradientPercent = gradient;
    item->GradientData = " ";
  };
  section("GLOBALINFO", 0xF0F0F0, 0, false);
  section("BUTTON", 0xFFFFFF, 0, true);
  section("PANEL", 0xEEEEEE, 0, false);
  section("GRADIENTPANEL", 0xEEEEEE, 0, false, 50);
  section("HALF", 0xFFFFFF, 50, false);
  section("CLEAR", 0xFFFFFF, 100, false);
  section("STILL", 0xFFFFFF, 0, false);
  skin->MasterBitmap.SetSize(30, 20);
  kw::TsSkinImage* frame = skin->Images.Add();
  frame->SectionName = "BUTTON";
  frame->PropertyName = "BORDERSMASK";
  frame->Right = 30;
  frame->Bottom = 20;
  frame->ImageCount = 3;
}

class SkinState : public ::testing::Test {
 protected:
  void SetUp() override {
    form->SetBounds(100, 100, 300, 200);
    manager->ExtraForms().push_back(form.get());
    outer->SetParent(form.get());
    outer->SetBounds(0, 0, 200, 150);
    inner->SetParent(outer);
    inner->SetBounds(10, 10, 150, 120);
    nested->SetParent(inner);
    nested->SetBounds(5, 5, 40, 30);
    direct->SetParent(form.get());
    direct->SetBounds(210, 10, 40, 30);
    nested->HandleNeeded();
    direct->HandleNeeded();
    AddSkin(*manager, "Mine");
  }
  void TearDown() override { manager->ExtraForms().clear(); }
  void ClearCodes() {
    nested->codes.clear();
    direct->codes.clear();
  }

  TOwned<TsSkinManager> manager = CreateOwned<TsSkinManager>(nullptr);
  TOwned<TForm> form = CreateOwned<TForm>(nullptr);
  TPlainPanel* outer = Create<TPlainPanel>(form.get());
  TPlainPanel* inner = Create<TPlainPanel>(form.get());
  TProbe* nested = Create<TProbe>(form.get());
  TProbe* direct = Create<TProbe>(form.get());
};

TEST_F(SkinState, TheManagerAnnouncesNewChangedAndRemovedSkins) {
  ASSERT_TRUE(manager->IsDefault());
  manager->SetSkinName("Mine");
  for (TProbe* probe : {nested, direct}) {
    EXPECT_EQ(probe->Count(SKC_SKINLOADED), 1);
    EXPECT_EQ(probe->Count(SKC_HALTFADE), 1);
    EXPECT_EQ(probe->Count(SKC_SKINUPDATED), 1);
    EXPECT_EQ(probe->skin.SkinSection(), "BUTTON") << "the category's section";
    EXPECT_TRUE(probe->skin.Skinned(true));
    EXPECT_FALSE(probe->skin.Updating);
  }
  EXPECT_EQ(outer->commands + inner->commands, 0) << "plain panels are walked through, not told";
  EXPECT_EQ(manager->SkinInfo(), "4.8");

  // A skin without the control's section: no border of the earlier skin is kept.
  TsStoredSkin* bare = manager->InternalSkins()->Add();
  bare->Name = "Bare";
  TsSkinGeneral* global = bare->GeneralData.Add();
  global->SectionName = "GLOBALINFO";
  global->GradientData = " ";
  ASSERT_GE(direct->skin.BorderIndex, 0);
  manager->SetSkinName("Bare");
  EXPECT_EQ(direct->skin.SkinIndex, -1);
  EXPECT_EQ(direct->skin.BorderIndex, -1);
  manager->SetSkinName("Mine");

  ClearCodes();
  manager->SetActive(false);
  EXPECT_EQ(nested->Commands(), (std::vector<int>{SKC_SKINREMOVED}));
  EXPECT_EQ(nested->skin.SkinIndex, -1);
  EXPECT_EQ(nested->skin.CacheBmp()->Width(), 0);
  EXPECT_EQ(manager->CachedIndexes.GlobalInfo, -1);
  EXPECT_EQ(manager->SkinInfo(), "N/A");

  ClearCodes();
  manager->SetSkinName("Mine");
  EXPECT_TRUE(nested->Commands().empty()) << "inactive: a new name loads and sends nothing";
  manager->SetActive(true);
  EXPECT_EQ(nested->Count(SKC_SKINLOADED), 1);
  EXPECT_TRUE(nested->skin.Skinned(true));

  // A name of no skin: the stored skin is loaded and announced once.
  ClearCodes();
  int changes = 0;
  manager->OnBeforeChange = TNotifyEvent([&](TObject*) { ++changes; });
  manager->SetSkinName("Nobody's");
  EXPECT_EQ(manager->SkinName(), "Mine");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(nested->Count(SKC_SKINLOADED), 1);
  manager->OnBeforeChange = nullptr;

  // A second manager does not take over until it is made the default.
  auto second = CreateOwned<TsSkinManager>(nullptr);
  second->ExtraForms().push_back(form.get());  // each manager keeps the forms it reaches
  AddSkin(*second, "Other");
  ClearCodes();
  second->SetSkinName("Other");
  EXPECT_FALSE(second->IsDefault());
  EXPECT_EQ(nested->Count(SKC_SKINLOADED), 1) << "told, but not its manager";
  EXPECT_EQ(nested->skin.GetSkinManager(), manager.get());
  second->SetIsDefault(true);
  EXPECT_TRUE(second->IsDefault());
  EXPECT_FALSE(manager->IsDefault());
  EXPECT_EQ(nested->skin.GetSkinManager(), second.get());
  EXPECT_TRUE(nested->skin.Skinned(true));
  // Unset while another is the default: nothing happens. Set on the default: its skin is
  // announced anew, or, while it is inactive, the removal.
  ClearCodes();
  manager->SetIsDefault(false);
  EXPECT_TRUE(nested->Commands().empty());
  EXPECT_TRUE(second->IsDefault());
  second->SetIsDefault(true);
  EXPECT_EQ(nested->Count(SKC_SKINLOADED), 1);
  EXPECT_EQ(nested->Count(SKC_SKINUPDATED), 2) << "the new skin's, then the repaint's";
  second->SetActive(false);
  ClearCodes();
  second->SetIsDefault(true);
  EXPECT_EQ(nested->Commands(), (std::vector<int>{SKC_SKINREMOVED}));
  second.reset();
  EXPECT_EQ(DefaultManager, nullptr);
}

TEST_F(SkinState, ALoadThatSwitchesTheManagerOffStillEndsTheChange) {
  // No folder and no stored skin: the load switches the manager off (the removal), and the
  // change still ends as every change does: the new skin, empty, is announced and repainted.
  auto lone = CreateOwned<TsSkinManager>(nullptr);
  lone->ExtraForms().push_back(form.get());
  lone->SetSkinDirectory("Q:\\no such folder");
  int before = 0, after = 0;
  lone->OnBeforeChange = TNotifyEvent([&](TObject*) { ++before; });
  lone->OnAfterChange = TNotifyEvent([&](TObject*) {
    EXPECT_EQ(after, before - 1) << "after its own start";
    ++after;
  });
  ClearCodes();
  lone->SetSkinName("Nowhere");
  EXPECT_FALSE(lone->Active());
  EXPECT_EQ((std::array{before, after}), (std::array{1, 1}));
  EXPECT_EQ(nested->Commands(),
            (std::vector<int>{SKC_SKINREMOVED, SKC_SKINLOADED, SKC_HALTFADE, SKC_SKINUPDATED}));
  EXPECT_EQ(lone->SkinInfo(), "0") << "a skin of no version";
  EXPECT_TRUE(lone->Sections.empty());
  EXPECT_EQ(lone->CachedIndexes.GlobalInfo, -1);
  EXPECT_FALSE(lone->SkinLoading());
}

TEST_F(SkinState, ALoadCalledOnItsOwnHoldsTheFadesBackWhileItRuns) {
  auto lone = CreateOwned<TsSkinManager>(nullptr);
  lone->ExtraForms().push_back(form.get());
  lone->SetSkinDirectory("Q:\\no such folder");
  ASSERT_TRUE(lone->Active());
  std::vector<bool> loadingWhenTold;
  direct->onCommand = [&](int code) {
    if (code == SKC_SKINREMOVED) loadingWhenTold.push_back(lone->SkinLoading());
  };
  lone->LoadSkin();  // finds nothing and switches the manager off from inside the load
  direct->onCommand = nullptr;
  EXPECT_FALSE(lone->Active());
  EXPECT_EQ(loadingWhenTold, (std::vector<bool>{true}));
  EXPECT_FALSE(lone->SkinLoading()) << "and not after it";
}

TEST_F(SkinState, TheManagerPublishesItsSettingsByName) {
  manager->SetSkinName("Mine");
  manager->SetHueOffset(30);
  const std::pair<const char*, std::int32_t> ordinals[] = {
      {"Active", 1}, {"IsDefault", 1}, {"HueOffset", 30}, {"Saturation", 0}, {"SkinnedPopups", 1}, {"SkinName", -1},
  };
  for (auto [name, value] : ordinals) EXPECT_EQ(GetOrdPropByName(manager.get(), name), value) << name;
  EXPECT_EQ(GetObjectPropByName(manager.get(), "InternalSkins"), manager->InternalSkins());
  EXPECT_EQ(GetObjectPropByName(manager.get(), "AnimEffects"), manager->AnimEffects());
  EXPECT_TRUE(HasProperty(manager.get(), "MenuSupport"));
  EXPECT_FALSE(HasProperty(manager.get(), "OptionsEh"));
  for (const char* name : {"SkinName", "SkinDirectory", "SkinInfo", "Version", "OnAfterChange", "OnBeforeChange",
                           "OnGetMenuExtraLineData"})
    EXPECT_TRUE(HasProperty(manager.get(), name)) << name;
  const TPublishedProps& props = manager->PublishedProps();
  EXPECT_EQ((std::array{props.Str("SkinName"), props.Str("SkinInfo"), props.Str("Version")}),
            (std::array<std::string, 3>{"Mine", "4.8", "5.03"}));
  props.SetStr("SkinDirectory", "Q:\\Skins");
  EXPECT_EQ(manager->SkinDirectory(), "Q:\\Skins");
  props.SetStr("SkinName", "Nobody's");
  EXPECT_EQ(manager->SkinName(), "Mine") << "set by name as by its setter: a name of no skin falls back";
  // Set by name as by its setter: switching the manager off removes the skin.
  SetOrdPropByName(manager.get(), "Saturation", -100);
  EXPECT_EQ(manager->Saturation(), -100);
  ClearCodes();
  SetOrdPropByName(manager.get(), "Active", 0);
  EXPECT_EQ(nested->Commands(), (std::vector<int>{SKC_SKINREMOVED}));
}

TEST_F(SkinState, ControlsAndFormsPublishTheirColourAndFontByName) {
  for (TControl* control : std::initializer_list<TControl*>{form.get(), outer, direct}) {
    SCOPED_TRACE(control->ClassName());
    control->SetColor(0x00123456);
    EXPECT_EQ(GetOrdPropByName(control, "Color"), 0x00123456);
    SetOrdPropByName(control, "Color", 0x00654321);
    EXPECT_EQ(control->Color(), 0x00654321);
    EXPECT_EQ(GetOrdPropByName(control, "ParentColor"), 0) << "a colour of its own";
    SetOrdPropByName(control, "ParentColor", 1);
    EXPECT_TRUE(control->ParentColor());
    EXPECT_EQ(GetObjectPropByName(control, "Font"), control->Font());
    EXPECT_FALSE(HasProperty(control, "OptionsEh")) << "not published by a plain control";
    EXPECT_EQ(GetOrdPropByName(control, "FixedColor"), -1);
  }
}

TEST_F(SkinState, QueriesAndBroadcastsSkipWhatTheyMust) {
  manager->SetSkinName("Mine");
  EXPECT_FALSE(QuerySkinCmd(outer, SKC_QUERYSKINNED));
  EXPECT_TRUE(QuerySkinCmd(nested, SKC_QUERYSKINNED));

  // A child being destroyed is skipped; the ones after it still hear the broadcast.
  TProbe* doomed = Create<TProbe>(form.get());
  TProbe* after = Create<TProbe>(form.get());
  doomed->SetParent(form.get());
  after->SetParent(form.get());
  doomed->Destroying();
  TMessage m = MakeSkinCmd(SKC_SETCMDVALUE, 42);
  BroadcastSkinCmd(form.get(), m);
  EXPECT_EQ(doomed->skin.CmdValue, 0);
  EXPECT_EQ(after->skin.CmdValue, 42);
  EXPECT_EQ(nested->skin.CmdValue, 42);

  // A parent that does not answer the cache query gives no picture.
  const TsCacheSource reply = GetParentCache(&nested->skin);
  EXPECT_FALSE(reply.Ready);
  EXPECT_EQ(reply.Bmp, nullptr);
  direct->HandleNeeded();
  nested->SetParent(direct);
  EXPECT_TRUE(GetParentCache(&nested->skin).Ready) << "a skinned parent answers with its cache";
}

// A child asks its parent whether it is repainting, partly covered or textured; the answer is
// the same whether the query reaches the control directly or through its window.
TEST_F(SkinState, RepaintAndCoverQueriesAnswerNoAsWellAsYes) {
  manager->SetSkinName("Mine");
  direct->skin.BGChanged = false;
  direct->skin.Updating = false;
  direct->skin.HalfVisible = false;
  EXPECT_FALSE(QuerySkinCmd(direct, SKC_QUERYREPAINT));
  EXPECT_FALSE(QuerySkinCmd(direct, SKC_QUERYHALFVISIBLE));
  direct->skin.BGChanged = true;
  direct->skin.HalfVisible = true;
  EXPECT_TRUE(QuerySkinCmd(direct, SKC_QUERYREPAINT));
  EXPECT_TRUE(QuerySkinCmd(direct, SKC_QUERYHALFVISIBLE));
  // Whether its background is textured (children on it then repaint when moved): a plain opaque
  // section is not; a gradient one is.
  EXPECT_FALSE(QuerySkinCmd(direct, SKC_QUERYTEXTURED));
  direct->skin.SetSkinSection("GRADIENTPANEL");
  EXPECT_TRUE(QuerySkinCmd(direct, SKC_QUERYTEXTURED));
}

TEST_F(SkinState, TheColourQueryMixesOwnAndParentColours) {
  manager->SetSkinName("Mine");
  outer->SetColor(0);
  inner->SetColor(0);
  nested->SetParentColor(false);
  nested->SetColor(0x00FF00);
  struct Case {
    const char* section;
    TColor expected;
  };
  const Case cases[] = {{"STILL", 0xFFFFFF}, {"HALF", 0xCDCDCD}, {"CLEAR", 0x000000}, {"NONE", 0x00FF00}};
  for (const Case& c : cases) {
    nested->skin.SetSkinSection(c.section);
    SetParentBgColor(0x123456);  // an earlier answer must not leak into this one
    EXPECT_EQ(GetControlColor(nested), c.expected) << c.section;
  }
}

TEST_F(SkinState, CategoriesHotLooksAndMoves) {
  manager->SetSkinName("Mine");
  EXPECT_STREQ(CategorySection(ccButton), "BUTTON");
  EXPECT_STREQ(CategorySection(ccEdit), "EDIT");
  EXPECT_STREQ(CategorySection(ccProgressBar), "GAUGE");
  TProbe* odd = Create<TProbe>(form.get(), 500);
  odd->SetParent(form.get());
  odd->skin.CheckSkinSection();
  EXPECT_EQ(odd->skin.SkinSection(), "TPROBE") << "the class name for a category without a section";

  direct->codes.clear();
  direct->skin.SetSkinSection("");
  EXPECT_EQ(direct->skin.SkinSection(), "UNKNOWN");
  EXPECT_EQ(direct->Count(SKC_SKINREMOVED), 1);
  EXPECT_EQ(direct->skin.BorderIndex, -1);
  direct->skin.SetSkinSection("button");
  EXPECT_EQ(direct->Count(SKC_SKINUPDATED), 1);

  direct->skin.SetSkinManager(manager.get());
  EXPECT_EQ(direct->skin.StoredSkinManager(), nullptr) << "the default manager is not stored";

  TProbe* panel = Create<TProbe>(form.get(), ccPanel);
  panel->SetParent(form.get());
  panel->Perform(CM_MOUSEENTER);
  EXPECT_FALSE(panel->skin.MouseAbove) << "a panel has no hot look";
  direct->Perform(CM_MOUSEENTER);
  EXPECT_TRUE(direct->skin.MouseAbove);
  EXPECT_TRUE(direct->skin.ControlIsActive());
  direct->Perform(CM_MOUSELEAVE);
  EXPECT_FALSE(direct->skin.ControlIsActive());

  direct->skin.SetSkinSection("BUTTON");
  EXPECT_FALSE(direct->skin.RepaintIfMoved());
  direct->skin.ExtFlag = true;
  EXPECT_TRUE(direct->skin.RepaintIfMoved());

  // A resized panel tells its children only when its section has a gradient.
  panel->skin.SetSkinSection("PANEL");
  TProbe* child = Create<TProbe>(form.get());
  child->SetParent(panel);
  child->codes.clear();
  panel->Perform(WM_SIZE);
  EXPECT_EQ(child->Count(SKC_PARENTMOVED), 0);
  panel->skin.SetSkinSection("GRADIENTPANEL");
  panel->Perform(WM_SIZE);
  EXPECT_EQ(child->Count(SKC_PARENTMOVED), 1);
}

TEST_F(SkinState, TheCacheIsCopiedAroundGraphicChildren) {
  direct->SetBounds(0, 0, 40, 40);
  direct->skin.InitCacheBmp();
  TProbe::Fill(direct->skin.CacheBmp(), 0x0000FF);
  TLabel* label = Create<TLabel>(form.get());
  label->SetParent(direct);
  label->SetAutoSize(false);
  label->SetBounds(10, 10, 10, 10);
  TBitmap target(40, 40, pf24bit);
  TProbe::Fill(&target, 0xFFFFFF);
  CopyCacheToDC(direct, &direct->skin, POINT{0, 0}, RECT{0, 0, 40, 40}, target.Canvas()->Handle());
  GdiFlush();
  auto pixel = [&](int x, int y) { return std::array{target.ScanLine(y)[x * 3], target.ScanLine(y)[x * 3 + 2]}; };
  EXPECT_EQ(pixel(5, 5), (std::array<std::uint8_t, 2>{0x00, 0xFF})) << "the cache (red)";
  EXPECT_EQ(pixel(15, 15), (std::array<std::uint8_t, 2>{0xFF, 0xFF})) << "the child's area untouched";
  EXPECT_EQ(pixel(25, 25), (std::array<std::uint8_t, 2>{0x00, 0xFF}));

  // Taken from further into the cache, the picture still goes around the child where it stands:
  // a hole moved by that offset would cover the child's corner and leave a strip beside it bare.
  TProbe::Fill(&target, 0xFFFFFF);
  CopyCacheToDC(direct, &direct->skin, POINT{5, 5}, RECT{0, 0, 35, 35}, target.Canvas()->Handle());
  GdiFlush();
  EXPECT_EQ(pixel(12, 12), (std::array<std::uint8_t, 2>{0xFF, 0xFF})) << "the child's area untouched";
  EXPECT_EQ(pixel(22, 22), (std::array<std::uint8_t, 2>{0x00, 0xFF})) << "the cache right next to the child";
  EXPECT_EQ(pixel(37, 37), (std::array<std::uint8_t, 2>{0xFF, 0xFF})) << "outside the rectangle";
}

class Fades : public SkinState {
 protected:
  void SetUp() override {
    SkinState::SetUp();
    manager->SetSkinName("Mine");
    direct->skin.InitCacheBmp();
    TProbe::Fill(direct->skin.CacheBmp(), 0x000000);  // the old look
    direct->skin.BGChanged = false;
  }
  void TearDown() override {
    FreeFadeTimer(timer);
    SkinState::TearDown();
  }
  // The blue byte of a frame at alpha a: black old look over the white new one.
  static int Expected(int a) { return (255 * (255 - a) + 127) >> 8; }
  TsFadeTimerOwner timer;
};

TEST_F(Fades, AHoverFadeStepsToTheNewLookAndHalts) {
  FadeOrRepaint(timer, &direct->skin, false, fdIn, true);
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(timer->Iterations, 5);
  for (int tick = 0; tick < 5; ++tick) timer->Timer();
  EXPECT_EQ(direct->frames, (std::vector<int>{Expected(204), Expected(153), Expected(102), Expected(51), Expected(0)}));
  EXPECT_EQ(direct->Count(SKC_HALTFADE), 1) << "from the skin load only";
  timer->Timer();
  EXPECT_EQ(direct->Count(SKC_HALTFADE), 2);
  EXPECT_FALSE(timer->Enabled()) << "a finished fade stops its timer";
  EXPECT_EQ(direct->frames.size(), 5u);
}

TEST_F(Fades, AFadeWithAnEmptyPictureRunsItsCourseAndHalts) {
  FadeOrRepaint(timer, &direct->skin, false, fdIn, true);
  ASSERT_NE(timer, nullptr);
  direct->skin.CacheBmp()->SetSize(0, 0);
  for (int tick = 0; tick < 5; ++tick) timer->Timer();
  EXPECT_TRUE(direct->frames.empty()) << "nothing to show";
  EXPECT_EQ(timer->CurrentStep, 6);
  timer->Timer();
  EXPECT_EQ(direct->Count(SKC_HALTFADE), 2) << "the skin load's, then the fade's own end";
  EXPECT_FALSE(timer->Enabled());
}

TEST_F(Fades, TurnaroundsHalfStepsAndADisabledOwner) {
  StartFade(timer, &direct->skin, false, fdIn);
  timer->Timer();
  timer->Timer();
  ASSERT_EQ(timer->CurrentStep, 3);
  StartFade(timer, &direct->skin, false, fdOut);  // the mouse leaves halfway
  EXPECT_EQ(timer->Iterations, 3) << "back only the distance covered";
  EXPECT_EQ(timer->CurrentStep, 1);
  EXPECT_EQ(timer->Direction, fdOut);

  FreeFadeTimer(timer);
  StartFade(timer, &direct->skin, true, fdIn);
  EXPECT_EQ(timer->Iterations, 2) << "half of 5 steps";

  direct->frames.clear();
  direct->SetEnabled(false);
  timer->Timer();
  EXPECT_TRUE(direct->frames.empty());
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(timer->Iterations, 0);
}

// The error boxes of this process now up.
BOOL CALLBACK CollectErrorBox(HWND wnd, LPARAM data) {
  char title[16] = {};
  DWORD process = 0;
  GetWindowThreadProcessId(wnd, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(wnd) && GetWindowTextA(wnd, title, sizeof title) &&
      std::string(title) == "Error")
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(wnd);
  return TRUE;
}

std::vector<HWND> ErrorBoxes() {
  std::vector<HWND> boxes;
  EnumWindows(CollectErrorBox, reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

TEST_F(Fades, AFaultInAFrameStopsTheFadeBeforeItsOneErrorBox) {
  StartFade(timer, &direct->skin, false, fdIn);
  ASSERT_TRUE(timer->Enabled());
  direct->throwOnFrame = true;
  std::atomic<int> seen{0};
  std::thread answer([&] {
    for (int i = 0; i < 500 && ErrorBoxes().empty(); ++i) Sleep(10);
    Sleep(300);  // thirty ticks of a timer that kept running would each open a box
    seen = static_cast<int>(ErrorBoxes().size());
    for (int i = 0; i < 100; ++i) {
      const std::vector<HWND> boxes = ErrorBoxes();
      if (boxes.empty()) break;
      for (HWND box : boxes) PostMessageA(box, WM_COMMAND, IDOK, 0);
      Sleep(20);
    }
  });
  timer->Timer();
  answer.join();
  EXPECT_EQ(seen, 1);
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(timer->Direction, fdStopped);
}

TEST_F(Fades, NoFadeWhileLoadingOrWhenTheSectionDoesNotFade) {
  manager->SetSkinLoading(true);
  FadeOrRepaint(timer, &direct->skin, false, fdIn, true);
  manager->SetSkinLoading(false);
  EXPECT_EQ(timer, nullptr);

  direct->skin.BGChanged = false;
  FadeOrRepaint(timer, &direct->skin, false, fdIn, true);
  ASSERT_NE(timer, nullptr);
  direct->skin.SetSkinSection("STILL");
  FadeOrRepaint(timer, &direct->skin, false, fdOut, true);
  EXPECT_EQ(timer, nullptr) << "a running fade is freed and the control repainted";

  const std::pair<TacAnimatEvents, bool> cases[] = {
      {TacAnimatEvents{aeGlobalDef}, true}, {TacAnimatEvents{aeMouseUp}, false}, {TacAnimatEvents{aeMouseDown}, true}};
  for (auto [events, enabled] : cases) EXPECT_EQ(EventEnabled(aeMouseDown, events), enabled);
  manager->AnimEffects()->Buttons()->SetEvents(TSet<TacBtnEvent>{beMouseEnter, beMouseLeave, beMouseUp});
  EXPECT_FALSE(EventEnabled(aeMouseDown, TacAnimatEvents{aeGlobalDef}));
  EXPECT_FALSE(manager->AnimEffects()->Buttons()->Events().Contains(beMouseDown));
  manager->AnimEffects()->Buttons()->SetEvents(TSet<TacBtnEvent>{beMouseEnter, beMouseLeave, beMouseDown, beMouseUp});
  EXPECT_TRUE(EventEnabled(aeMouseDown, TacAnimatEvents{aeGlobalDef}));

  // A control of another manager follows that manager's effects, not the default one's.
  auto second = CreateOwned<TsSkinManager>(nullptr);
  ASSERT_FALSE(second->IsDefault());
  second->AnimEffects()->Buttons()->SetEvents(TSet<TacBtnEvent>{beMouseEnter, beMouseLeave});
  EXPECT_FALSE(EventEnabled(aeMouseDown, TacAnimatEvents{aeGlobalDef}, second.get()));
  EXPECT_TRUE(EventEnabled(aeMouseEnter, TacAnimatEvents{aeGlobalDef}, second.get()));
  EXPECT_TRUE(EventEnabled(aeMouseDown, TacAnimatEvents{aeGlobalDef}, manager.get()));
  direct->skin.SetSkinManager(second.get());
  EXPECT_FALSE(EventEnabled(aeMouseDown, TacAnimatEvents{aeGlobalDef}, direct->skin.GetSkinManager()));
  direct->skin.SetSkinManager(nullptr);
}

// The frames a change fade puts on its output window, from the old look (black) to the new one
// (white); a long fade, past 255 frames, steps too.
TEST_F(Fades, TheChangeFadeDrawsEachFrameNearerTheNewLook) {
  form->SetColor(0x000000);
  form->Show();
  kwtest::PumpUntilIdle();
  // A point of the form's own face in the window, as in the new picture (from the client's
  // origin): children stand left of and above it.
  const POINT at{form->Width() - 40, form->Height() - 40};
  PrepareForAnimation(form.get());  // the old look: the screen as it is now
  form->SetColor(0xFFFFFF);
  std::vector<int> shown;
  SetChangeFadeFrameHookForTesting([&](int, int, HWND output) {
    HDC dc = GetDC(output);
    shown.push_back(GetBValue(GetPixel(dc, at.x, at.y)));
    ReleaseDC(output, dc);
  });
  PlayChangeFade(form.get(), 2400);
  SetChangeFadeFrameHookForTesting(nullptr);
  ASSERT_EQ(shown.size(), 301u) << "300 steps of 8 ms, and the first frame";
  // Each frame is ((old - new) * alpha + new * 256) >> 8, old black and new white.
  auto frame = [](int alpha) { return (255 * 256 - 255 * alpha) >> 8; };
  EXPECT_EQ((std::array{shown[0], shown[75], shown[150], shown[300]}),
            (std::array{frame(255), frame(ChangeFadeAlpha(75, 300)), frame(ChangeFadeAlpha(150, 300)), frame(0)}));
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "every frame nearer the new look";
  EXPECT_FALSE(OutputWindowExists());
}

TEST_F(Fades, TheChangeFadeLeavesNoWindowBehind) {
  // A fixed step of 255 div 12 = 21 per frame: 255, 234, ..., 171 at frame 4, 3 at the last.
  EXPECT_EQ((std::array{ChangeFadeAlpha(0, 12), ChangeFadeAlpha(1, 12), ChangeFadeAlpha(4, 12),
                        ChangeFadeAlpha(12, 12)}),
            (std::array{255, 234, 171, 3}));
  EXPECT_EQ((std::array{ChangeFadeAlpha(0, 31), ChangeFadeAlpha(31, 31)}), (std::array{255, 7})) << "step 8";
  // Over 255 frames a whole step would be 0: the alpha is spread over them and still gets there.
  EXPECT_EQ((std::array{ChangeFadeAlpha(0, 300), ChangeFadeAlpha(150, 300), ChangeFadeAlpha(300, 300)}),
            (std::array{255, 128, 0}))
      << "long fades still step";
  form->Show();
  PlayChangeFade(form.get(), 7);
  EXPECT_FALSE(OutputWindowExists());
  EXPECT_TRUE(IsWindowVisible(form->Handle())) << "redrawing is back on";
  PlayChangeFade(form.get(), 40);
  EXPECT_FALSE(OutputWindowExists());
  // A fade prepared for one control and played for another: the leftover goes first.
  PrepareForAnimation(form.get());
  EXPECT_TRUE(OutputWindowExists());
  auto other = CreateOwned<TForm>(nullptr);
  other->SetBounds(50, 50, 120, 90);
  other->Show();
  PlayChangeFade(other.get(), 16);
  EXPECT_FALSE(OutputWindowExists());
  EXPECT_EQ(FindWindowA(nullptr, "acOutputWindow"), nullptr);
  EXPECT_TRUE(IsWindowVisible(form->Handle())) << "the first window draws again";
}

}  // namespace
