// TMemIniFile: an INI text read whole into memory.
// Lines are "[section]", "key=value", comments (";" first) and blanks; blanks around names and
// values are dropped. Section and key names compare ignoring case. As in the class library:
// lines before the first section are ignored; a line without "=" stays in its section (it is
// listed by ReadSectionValues) but names no key; when a section name appears twice, reading
// finds the first one, while ReadSections lists both; the first of two equal keys wins.
// Sections and keys are indexed once by their names (letters compared as upper case), so a
// lookup costs the same however long the file is.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kw {

class TStrings;

class TMemIniFile {
 public:
  // Reads the file when it exists (a missing file gives an empty INI). Raises EFOpenError
  // when it exists but cannot be read.
  explicit TMemIniFile(const std::string& fileName);
  TMemIniFile() = default;

  void SetStrings(const TStrings& lines);
  void Clear();
  const std::string& FileName() const { return file_name_; }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Names in file order, as written.
  void ReadSections(TStrings& sections) const;
  void ReadSection(std::string_view section, TStrings& keys) const;
  // "key=value" lines of a section.
  void ReadSectionValues(std::string_view section, TStrings& values) const;

  std::string ReadString(std::string_view section, std::string_view key, const std::string& fallback) const;
  // Integers as StrToIntDef reads them ("0x" and "$" hex included).
  int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
  // Locale-free ("." separator).
  double ReadFloat(std::string_view section, std::string_view key, double fallback) const;
  // A number: 0 is false, anything else true; text that is no number gives the fallback.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

 private:
  struct Entry {
    std::string key;  // the whole line when it has no "="
    std::string value;
    bool hasValue = true;
  };
  // Names hashed and compared by their upper-case letters, looked up without a copy.
  struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  // Name -> position of the first of that name.
  using NameIndex = std::unordered_map<std::string, size_t, FoldedHash, FoldedEqual>;
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    NameIndex keys;  // entries with a value
  };
  void Parse(const TStrings& lines);
  const Section* FindSection(std::string_view name) const;
  const Entry* FindEntry(std::string_view section, std::string_view key) const;

  std::string file_name_;
  std::vector<Section> sections_;
  NameIndex section_index_;
};

}  // namespace kw
