// The routines of sVclUtils that need the window system.
#include "skin/core/sVclUtils.h"

#include <shellapi.h>

#include "base/FileUtils.h"
#include "base/TextUtils.h"
#include "gui/Control.h"
#include "gui/Form.h"
#include "gui/Icon.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sDialogs.h"

namespace kw {

std::int32_t GetCaptionFontSize() {
  // The record as it was before Vista added iPaddedBorderWidth: every system accepts that size.
  constexpr UINT kClassicMetricsSize = 340;
  NONCLIENTMETRICSA metrics{};
  static_assert(sizeof metrics >= kClassicMetricsSize);
  metrics.cbSize = kClassicMetricsSize;
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kClassicMetricsSize, &metrics, 0)) return 0;
  return metrics.lfCaptionFont.lfHeight;
}

TCustomForm* GetOwnerForm(TComponent* component) {
  for (TComponent* c = component; c; c = c->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  return nullptr;
}

UINT DrawTextFlagsFor(TControl* control, TAlignment alignment) {
  UINT flags = DT_VCENTER | DT_EXPANDTABS;
  switch (alignment) {
    case taLeftJustify: flags |= DT_LEFT; break;
    case taRightJustify: flags |= DT_RIGHT; break;
    case taCenter: flags |= DT_CENTER; break;
  }
  return control ? control->DrawTextBiDiModeFlags(flags) : flags;
}

TRect GetWorkArea() {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

void ShowSkinnedError(const std::string& message) {
  ShowSkinnedMessage(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
}

std::unique_ptr<TIcon> GetFileIcon(const std::string& fileName, UINT flags) {
  if (!FileExists(fileName)) return nullptr;
  SHFILEINFOA info{};
  if (!SHGetFileInfoA(fileName.c_str(), 0, &info, sizeof info, flags | SHGFI_ICON) || !info.hIcon) return nullptr;
  auto icon = std::make_unique<TIcon>();
  icon->SetHandle(info.hIcon);
  if (icon->Empty()) return nullptr;
  return icon;
}

namespace {

// One published property: of the objects `Of` accepts, read (and written) as an ordinal, or an
// object.
struct TPublishedProperty {
  const char* Name;
  bool (*Of)(TObject*);
  std::int32_t (*GetOrd)(TObject*) = nullptr;
  void (*SetOrd)(TObject*, std::int32_t) = nullptr;
  TObject* (*GetObject)(TObject*) = nullptr;
};

template <class T>
bool IsA(TObject* object) {
  return dynamic_cast<T*>(object) != nullptr;
}

template <class T>
T* As(TObject* object) {
  return static_cast<T*>(object);
}

const TPublishedProperty kPublished[] = {
    {"Color", IsA<TControl>, [](TObject* o) { return static_cast<std::int32_t>(As<TControl>(o)->Color()); },
     [](TObject* o, std::int32_t v) { As<TControl>(o)->SetColor(static_cast<TColor>(v)); }},
    {"ParentColor", IsA<TControl>, [](TObject* o) { return static_cast<std::int32_t>(As<TControl>(o)->ParentColor()); },
     [](TObject* o, std::int32_t v) { As<TControl>(o)->SetParentColor(v != 0); }},
    {"Enabled", IsA<TControl>, [](TObject* o) { return static_cast<std::int32_t>(As<TControl>(o)->Enabled()); },
     [](TObject* o, std::int32_t v) { As<TControl>(o)->SetEnabled(v != 0); }},
    {"Visible", IsA<TControl>, [](TObject* o) { return static_cast<std::int32_t>(As<TControl>(o)->Visible()); },
     [](TObject* o, std::int32_t v) { As<TControl>(o)->SetVisible(v != 0); }},
    {"Font", IsA<TControl>, nullptr, nullptr, [](TObject* o) -> TObject* { return As<TControl>(o)->Font(); }},
    {"Active", IsA<TsSkinManager>, [](TObject* o) { return static_cast<std::int32_t>(As<TsSkinManager>(o)->Active()); },
     [](TObject* o, std::int32_t v) { As<TsSkinManager>(o)->SetActive(v != 0); }},
    {"IsDefault", IsA<TsSkinManager>, [](TObject* o) { return static_cast<std::int32_t>(As<TsSkinManager>(o)->IsDefault()); },
     [](TObject* o, std::int32_t v) { As<TsSkinManager>(o)->SetIsDefault(v != 0); }},
    {"HueOffset", IsA<TsSkinManager>, [](TObject* o) { return As<TsSkinManager>(o)->HueOffset(); },
     [](TObject* o, std::int32_t v) { As<TsSkinManager>(o)->SetHueOffset(v); }},
    {"Saturation", IsA<TsSkinManager>, [](TObject* o) { return As<TsSkinManager>(o)->Saturation(); },
     [](TObject* o, std::int32_t v) { As<TsSkinManager>(o)->SetSaturation(v); }},
    {"SkinnedPopups", IsA<TsSkinManager>,
     [](TObject* o) { return static_cast<std::int32_t>(As<TsSkinManager>(o)->SkinnedPopups()); },
     [](TObject* o, std::int32_t v) { As<TsSkinManager>(o)->SetSkinnedPopups(v != 0); }},
    {"AnimEffects", IsA<TsSkinManager>, nullptr, nullptr,
     [](TObject* o) -> TObject* { return As<TsSkinManager>(o)->AnimEffects(); }},
    {"MenuSupport", IsA<TsSkinManager>, nullptr, nullptr,
     [](TObject* o) -> TObject* { return As<TsSkinManager>(o)->MenuSupport(); }},
    {"InternalSkins", IsA<TsSkinManager>, nullptr, nullptr,
     [](TObject* o) -> TObject* { return As<TsSkinManager>(o)->InternalSkins(); }},
};

const TPublishedProperty* FindPublished(TObject* object, const std::string& name) {
  if (!object) return nullptr;
  for (const TPublishedProperty& p : kPublished)
    if (SameText(p.Name, name) && p.Of(object)) return &p;
  return nullptr;
}

}  // namespace

bool HasProperty(TObject* object, const std::string& name) { return FindPublished(object, name) != nullptr; }

TObject* GetObjectPropByName(TObject* object, const std::string& name) {
  const TPublishedProperty* p = FindPublished(object, name);
  return p && p->GetObject ? p->GetObject(object) : nullptr;
}

std::int32_t GetOrdPropByName(TObject* object, const std::string& name) {
  const TPublishedProperty* p = FindPublished(object, name);
  return p && p->GetOrd ? p->GetOrd(object) : -1;
}

void SetOrdPropByName(TObject* object, const std::string& name, std::int32_t value) {
  const TPublishedProperty* p = FindPublished(object, name);
  if (p && p->SetOrd) p->SetOrd(object, value);
}

}  // namespace kw
