/*
 * Builds an in-memory INI model from lines. Parse fills sections_ in file order and indexes each
 * section name and each valued key by the position of its first occurrence, using a hash and an
 * equality that both fold letters with sys::UpperAnsi. Every read goes through FindSection and
 * FindEntry, which return pointers into sections_, and the typed readers convert the value text
 * they find.
 */
#include "base/IniFile.h"

#include "base/FileUtils.h"
#include "base/StringList.h"
#include "base/TextUtils.h"
#include "sys/Text.h"

namespace kw {

size_t TMemIniFile::FoldedHash::operator()(std::string_view name) const {
  // FNV-1a of the size_t's width.
  constexpr bool wide = sizeof(size_t) == 8;
  constexpr size_t prime = wide ? static_cast<size_t>(1099511628211ull) : 16777619u;
  size_t hash = wide ? static_cast<size_t>(14695981039346656037ull) : 2166136261u;
  // Letters are folded before hashing, so names that differ only in case land in the same bucket,
  // which FoldedEqual requires.
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(sys::UpperAnsi(c))) * prime;
  return hash;
}

bool TMemIniFile::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (sys::UpperAnsi(a[i]) != sys::UpperAnsi(b[i])) return false;
  return true;
}

TMemIniFile::TMemIniFile(const std::string& fileName) : file_name_(fileName) {
  // A missing file leaves the object empty, but the file name is still kept.
  if (!FileExists(fileName)) return;
  TStringList lines;
  lines.LoadFromFile(fileName);
  Parse(lines);
}

void TMemIniFile::SetStrings(const TStrings& lines) {
  Clear();
  Parse(lines);
}

void TMemIniFile::Clear() {
  sections_.clear();
  section_index_.clear();
}

void TMemIniFile::Parse(const TStrings& lines) {
  Section* current = nullptr;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = Trim(lines.Get(i));
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      // The brackets are removed and the inner blanks trimmed, so "[ Main ]" names "Main".
      sections_.push_back(Section{Trim(line.substr(1, line.size() - 2)), {}, {}});
      // current points into sections_, and a later push_back may move the elements. It is used
      // only until the next section is pushed, when it is taken afresh from back().
      current = &sections_.back();
      // try_emplace keeps the existing index for a repeated name, so lookups find the first
      // section while sections_ still holds both.
      section_index_.try_emplace(current->name, sections_.size() - 1);
      continue;
    }
    // Lines before the first section have no section to go into.
    if (!current) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      current->entries.push_back(Entry{line, {}, false});
      continue;
    }
    // Only the first "=" splits the line, so "a = b=c" gives the key "a" and the value "b=c".
    current->entries.push_back(Entry{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), true});
    // The index stores a position rather than a pointer, so it stays valid as entries grows.
    current->keys.try_emplace(current->entries.back().key, current->entries.size() - 1);
  }
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const {
  const auto found = section_index_.find(name);
  return found == section_index_.end() ? nullptr : &sections_[found->second];
}

const TMemIniFile::Entry* TMemIniFile::FindEntry(std::string_view section, std::string_view key) const {
  const Section* inSection = FindSection(section);
  if (!inSection) return nullptr;
  const auto found = inSection->keys.find(key);
  return found == inSection->keys.end() ? nullptr : &inSection->entries[found->second];
}

bool TMemIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindEntry(section, key) != nullptr;
}

void TMemIniFile::ReadSections(TStrings& sections) const {
  sections.BeginUpdate();
  sections.Clear();
  for (const Section& section : sections_) sections.Add(section.name);
  sections.EndUpdate();
}

void TMemIniFile::ReadSection(std::string_view section, TStrings& keys) const {
  keys.BeginUpdate();
  keys.Clear();
  if (const Section* found = FindSection(section))
    for (const Entry& entry : found->entries)
      if (entry.hasValue) keys.Add(entry.key);
  keys.EndUpdate();
}

void TMemIniFile::ReadSectionValues(std::string_view section, TStrings& values) const {
  values.BeginUpdate();
  values.Clear();
  if (const Section* found = FindSection(section))
    for (const Entry& entry : found->entries) values.Add(entry.hasValue ? entry.key + "=" + entry.value : entry.key);
  values.EndUpdate();
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key, const std::string& fallback) const {
  const Entry* entry = FindEntry(section, key);
  return entry ? entry->value : fallback;
}

int TMemIniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
  const Entry* entry = FindEntry(section, key);
  return entry ? StrToIntDef(entry->value, fallback) : fallback;
}

double TMemIniFile::ReadFloat(std::string_view section, std::string_view key, double fallback) const {
  const Entry* entry = FindEntry(section, key);
  return entry ? StrToFloatDef(entry->value, fallback) : fallback;
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  // The fallback is passed as 1 or 0, so text that is not a number yields the fallback; "2" reads
  // as true.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

}  // namespace kw
