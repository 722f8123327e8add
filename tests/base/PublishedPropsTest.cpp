// Properties reached by name: what a class publishes answers, anything else answers as missing.
#include <gtest/gtest.h>

#include "base/PublishedProps.h"

namespace {

using namespace kw;

// Publishes a read-write ordinal, a read-only ordinal with a null setter, an object, a read-write
// string, a read-only string given only a getter, and an event. All of them go through the one
// TPublishedProps that PublishedProps returns.
class TPublishing : public TObject, public IPublished {
 public:
  TPublishing() {
    props_.AddOrd("Color", [this] { return color; }, [this](std::int32_t v) { color = v; });
    props_.AddOrd("ReadOnlyCount", [] { return 3; }, nullptr);
    props_.AddObject("Font", &font);
    props_.AddString("Name", [this] { return name; }, [this](const std::string& v) { name = v; });
    props_.AddString("Version", [] { return std::string("5.03"); });
    props_.AddEvent("OnChange");
  }
  const TPublishedProps& PublishedProps() const override { return props_; }
  std::int32_t color = 0x123456;
  TObject font;
  std::string name = "first";

 private:
  TPublishedProps props_;
};

TEST(PublishedProps, PublishedPropertiesAnswerByNameAndOthersAsMissing) {
  TPublishing publishing;
  TObject plain;
  // For each name the case gives whether it exists, its ordinal value (or -1 when it is absent or
  // not ordinal), and its object or null.
  const struct {
    const TObject* object;
    const char* name;
    bool has;
    std::int32_t ord;
    const TObject* value;
  } cases[] = {
      {&publishing, "Color", true, 0x123456, nullptr},
      {&publishing, "ReadOnlyCount", true, 3, nullptr},
      {&publishing, "Font", true, -1, &publishing.font},
      {&publishing, "Name", true, -1, nullptr},  // a string or an event is there, but not ordinal
      {&publishing, "OnChange", true, -1, nullptr},
      {&publishing, "color", false, -1, nullptr},  // names are matched exactly
      {&publishing, "OptionsEh", false, -1, nullptr},
      {&plain, "Color", false, -1, nullptr},
      {nullptr, "Color", false, -1, nullptr},
  };
  // A null object and a plain TObject that publishes nothing both answer as missing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasProperty(c.object, c.name), c.has);
    EXPECT_EQ(GetOrdPropByName(c.object, c.name), c.ord);
    EXPECT_EQ(GetObjectPropByName(c.object, c.name), c.value);
  }
}

TEST(PublishedProps, SettingChangesOnlyAWritableOrdinalProperty) {
  TPublishing publishing;
  // Only a property that has a setter and holds an ordinal takes the new value.
  SetOrdPropByName(&publishing, "Color", 0xABCDEF);
  EXPECT_EQ(publishing.color, 0xABCDEF);
  // A read-only property, a missing name, an object property and a plain TObject are each left
  // unchanged.
  SetOrdPropByName(&publishing, "ReadOnlyCount", 9);
  EXPECT_EQ(GetOrdPropByName(&publishing, "ReadOnlyCount"), 3);
  SetOrdPropByName(&publishing, "Missing", 1);
  SetOrdPropByName(&publishing, "Font", 1);
  EXPECT_EQ(GetObjectPropByName(&publishing, "Font"), &publishing.font);
  TObject plain;
  SetOrdPropByName(&plain, "Color", 1);

  // The props are reached through a const reference, yet SetStr still changes the value through
  // its stored setter.
  const TPublishedProps& props = publishing.PublishedProps();
  props.SetStr("Name", "second");
  EXPECT_EQ(props.Str("Name"), "second");
  props.SetStr("Version", "6");
  EXPECT_EQ(props.Str("Version"), "5.03") << "read-only";
  SetOrdPropByName(&publishing, "Name", 1);
  EXPECT_EQ(publishing.name, "second");
  // Str on an ordinal property gives an empty string.
  EXPECT_EQ(props.Str("Color"), "");
}

}  // namespace
