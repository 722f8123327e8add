/*
 * Keeps a class's published properties in a name-keyed map of getter and setter pairs or an object
 * pointer, and lets the free functions reach them through any TObject that implements IPublished.
 * Adding a name again replaces its earlier entry, whatever its kind. Lookups answer -1, "" or
 * nullptr for a missing name or a property of another kind, and setters then do nothing.
 */
#include "base/PublishedProps.h"

#include <utility>

namespace kw {

void TPublishedProps::AddOrd(const std::string& name, OrdGetter get, OrdSetter set) {
  props_[name] = TProp{std::move(get), std::move(set), nullptr, {}, {}};
}

void TPublishedProps::AddObject(const std::string& name, TObject* value) { props_[name] = TProp{{}, {}, value, {}, {}}; }

void TPublishedProps::AddString(const std::string& name, StrGetter get, StrSetter set) {
  props_[name] = TProp{{}, {}, nullptr, std::move(get), std::move(set)};
}

// An empty entry: Has finds it, while Ord gives -1, Str gives "" and Object gives nullptr.
void TPublishedProps::AddEvent(const std::string& name) { props_[name] = TProp{}; }

TObject* TPublishedProps::Object(const std::string& name) const {
  const auto found = props_.find(name);
  return found == props_.end() ? nullptr : found->second.object;
}

std::int32_t TPublishedProps::Ord(const std::string& name) const {
  const auto found = props_.find(name);
  // A property added by AddObject, AddString or AddEvent has no ordinal getter, so it reads as -1.
  return found == props_.end() || !found->second.get ? -1 : found->second.get();
}

void TPublishedProps::SetOrd(const std::string& name, std::int32_t value) const {
  const auto found = props_.find(name);
  if (found != props_.end() && found->second.set) found->second.set(value);
}

std::string TPublishedProps::Str(const std::string& name) const {
  const auto found = props_.find(name);
  return found == props_.end() || !found->second.getStr ? std::string() : found->second.getStr();
}

void TPublishedProps::SetStr(const std::string& name, const std::string& value) const {
  const auto found = props_.find(name);
  if (found != props_.end() && found->second.setStr) found->second.setStr(value);
}

namespace {

// A cross-cast from TObject to the unrelated IPublished interface; an object without it yields
// nullptr, so every caller treats it as publishing nothing.
const TPublishedProps* PropsOf(const TObject* object) {
  const auto* published = dynamic_cast<const IPublished*>(object);
  return published ? &published->PublishedProps() : nullptr;
}

}  // namespace

bool HasProperty(const TObject* object, const std::string& name) {
  const TPublishedProps* props = PropsOf(object);
  return props && props->Has(name);
}

TObject* GetObjectPropByName(const TObject* object, const std::string& name) {
  const TPublishedProps* props = PropsOf(object);
  return props ? props->Object(name) : nullptr;
}

std::int32_t GetOrdPropByName(const TObject* object, const std::string& name) {
  const TPublishedProps* props = PropsOf(object);
  return props ? props->Ord(name) : -1;
}

void SetOrdPropByName(const TObject* object, const std::string& name, std::int32_t value) {
  if (const TPublishedProps* props = PropsOf(object)) props->SetOrd(name, value);
}

}  // namespace kw
