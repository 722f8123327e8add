// Properties a class publishes by name, for code that knows a class only by what it publishes
// (the skin adapts third-party grids through their "OptionsEh", "TitleFont", "FixedColor" and
// the like). A class that publishes implements IPublished and lists its properties once; the
// functions below ask any object and answer as for a class that publishes nothing when it does
// not implement the interface.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "base/Object.h"

namespace kw {

class TPublishedProps {
 public:
  using OrdGetter = std::function<std::int32_t()>;
  using OrdSetter = std::function<void(std::int32_t)>;
  using StrGetter = std::function<std::string()>;
  using StrSetter = std::function<void(const std::string&)>;

  // An ordinal property (integer, colour, enumeration, Boolean) read and written through the pair.
  void AddOrd(const std::string& name, OrdGetter get, OrdSetter set);
  // An object property (a font, a collection, an options set).
  void AddObject(const std::string& name, TObject* value);
  // A string property; without a setter it is read-only.
  void AddString(const std::string& name, StrGetter get, StrSetter set = {});
  // An event property: it exists by name, but has neither an ordinal nor an object value.
  void AddEvent(const std::string& name);

  bool Has(const std::string& name) const { return props_.contains(name); }
  TObject* Object(const std::string& name) const;
  // -1 for a missing or non-ordinal property.
  std::int32_t Ord(const std::string& name) const;
  void SetOrd(const std::string& name, std::int32_t value) const;
  // "" for a missing or non-string property.
  std::string Str(const std::string& name) const;
  void SetStr(const std::string& name, const std::string& value) const;

 private:
  struct TProp {
    OrdGetter get;
    OrdSetter set;
    TObject* object = nullptr;
    StrGetter getStr;
    StrSetter setStr;
  };
  std::map<std::string, TProp, std::less<>> props_;
};

class IPublished {
 public:
  virtual const TPublishedProps& PublishedProps() const = 0;

 protected:
  ~IPublished() = default;
};

// Whether the object's class publishes a property of that name.
bool HasProperty(const TObject* object, const std::string& name);
// The object value of that published property; nullptr when it does not exist.
TObject* GetObjectPropByName(const TObject* object, const std::string& name);
// The ordinal value of that published property; -1 when it does not exist.
std::int32_t GetOrdPropByName(const TObject* object, const std::string& name);
// Sets the ordinal published property when it exists.
void SetOrdPropByName(const TObject* object, const std::string& name, std::int32_t value);

}  // namespace kw
