#include "app/FoundFilesView.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "app/DiskUtils.h"
#include "app/Pictures.h"
#include "base/Format.h"
#include "base/TextUtils.h"
#include "engine/RegEx.h"
#include "gui/TreeView.h"

namespace kw {

namespace {

// The folder parts of a path: every non-empty piece before a "\", the file name left out.
std::vector<std::string> FolderParts(const std::string& Path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t slash = Path.find('\\'); slash != std::string::npos; slash = Path.find('\\', start)) {
    if (slash > start) parts.push_back(Path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

bool IsPlainNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '.' || c == '_';
}

// True when two names of plain characters alone differ beyond letter case. The system's comparison
// cannot find such names the same, so it need not be asked: under Wine each call costs about a
// microsecond, and a new folder is compared with every sibling before it. Names with other
// characters are left to it (it ignores some, such as the soft hyphen).
bool PlainNamesDiffer(std::string_view a, std::string_view b) {
  if (!std::all_of(a.begin(), a.end(), IsPlainNameChar) || !std::all_of(b.begin(), b.end(), IsPlainNameChar))
    return false;
  return !SameText(a, b);
}

// The first node among Parent's children (the top-level nodes when Parent is nil) whose text is
// Text in any letter case and that Accepts; nil when there is none.
template <class Accept>
TTreeNode* FindChild(TTreeNodes& Nodes, TTreeNode* Parent, const std::string& Text, Accept&& Accepts) {
  const int count = Parent ? Parent->Count() : Nodes.RootCount();
  for (int i = 0; i < count; ++i) {
    TTreeNode* node = Parent ? Parent->Item(i) : Nodes.Root(i);
    if (PlainNamesDiffer(node->Text(), Text)) continue;
    if (AnsiSameText(node->Text(), Text) && Accepts(node)) return node;
  }
  return nullptr;
}

TTreeNode* AddFolderNode(TTreeNodes& Nodes, TTreeNode* Parent, const std::string& Text) {
  return Nodes.AddChildObject(Parent, Text, PASSED_FOLDER_NODE, Parent ? pictures::kFolderClosed : pictures::kFolderDrive,
                              Parent ? pictures::kFolderOpen : pictures::kFolderDrive);
}

}  // namespace

std::string ScanRootOfCaption(const std::string& Caption) {
  std::string root = Caption;
  if (root.size() > 2 && root[2] != '\\') root.resize(2);
  if (root.empty() || root.back() != '\\') root += '\\';
  return root;
}

bool NameFilterMasks(const std::string& Text, std::string& Masks) {
  Masks.clear();
  if (Text.empty() || Text == "*.*" || Text == "*." || Text == ".*" || Text == "*") return false;
  Masks = Text;
  WildcardToRegEx(Masks);
  return true;
}

namespace {

// Up to Most of Lines, one a line after a line break, and how many of Total were left out.
std::string FirstLines(const std::vector<std::string>& Lines, size_t Most, size_t Total) {
  std::string text;
  const size_t shown = std::min(Lines.size(), Most);
  for (size_t i = 0; i < shown; ++i) text += "\r\n" + Lines[i];
  if (Total > shown) text += Format("\r\n... and %d more", static_cast<int32_t>(Total - shown));
  return text;
}

}  // namespace

std::string ScanCompletionText(int32_t FilesFound, const std::vector<TVolumeReadErrors>& Unread,
                               const std::vector<std::string>& Problems) {
  std::string text = Format("Scan completed, %d file(s) found", FilesFound);
  for (const TVolumeReadErrors& volume : Unread) {
    text += Format("\r\n\r\nDrive %s: could not be read whole; %d file(s) were still found on it:",
                   std::string(1, volume.DriveLetter), volume.FilesFound);
    text += FirstLines(volume.Lines, MaxReadErrorLines, static_cast<size_t>(volume.Count));
  }
  const auto saidAbove = [&](const std::string& line) {
    return std::ranges::any_of(Unread, [&](const TVolumeReadErrors& volume) {
      return std::ranges::find(volume.Lines, line) != volume.Lines.end();
    });
  };
  std::vector<std::string> others;
  std::ranges::copy_if(Problems, std::back_inserter(others), [&](const std::string& line) { return !saidAbove(line); });
  if (!others.empty()) text += "\r\n" + FirstLines(others, MaxProblemLines, others.size());
  return text;
}

std::string SelectionText(int64_t Size, int32_t Count) {
  return Format("Total %s in %d file(s) selected", SizeToText(Size), Count);
}

TTreeNode* AddFolderChain(TTreeNodes& Nodes, const std::string& FullPath, PFileInfo Folder) {
  const std::vector<std::string> parts = FolderParts(FullPath);
  TTreeNode* node = nullptr;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i];
    if (!node && part.size() == 2 && part[1] == ':') part += '\\';
    const bool last = i + 1 == parts.size();
    // The last level must be free for Folder: passed on the way so far, or Folder's already.
    TTreeNode* found = FindChild(Nodes, node, part, [&](TTreeNode* candidate) {
      return !last || candidate->Data() == PASSED_FOLDER_NODE || candidate->Data() == Folder;
    });
    node = found ? found : AddFolderNode(Nodes, node, part);
  }
  if (node) node->SetData(Folder);
  return node;
}

}  // namespace kw
