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
std::vector<std::string> FolderParts(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', start)) {
    if (slash > start) parts.push_back(path.substr(start, slash - start));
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

// The first node among `parent`'s children (the top-level nodes when `parent` is nil) whose text is
// `text` in any letter case and that `accepts`; nil when there is none.
template <class Accept>
TTreeNode* FindChild(TTreeNodes& nodes, TTreeNode* parent, const std::string& text, Accept&& accepts) {
  const int count = parent ? parent->Count() : nodes.RootCount();
  for (int i = 0; i < count; ++i) {
    TTreeNode* node = parent ? parent->Item(i) : nodes.Root(i);
    if (PlainNamesDiffer(node->Text(), text)) continue;
    if (AnsiSameText(node->Text(), text) && accepts(node)) return node;
  }
  return nullptr;
}

TTreeNode* AddFolderNode(TTreeNodes& nodes, TTreeNode* parent, const std::string& text) {
  return nodes.AddChildObject(parent, text, PASSED_FOLDER_NODE, parent ? pictures::kFolderClosed : pictures::kFolderDrive,
                              parent ? pictures::kFolderOpen : pictures::kFolderDrive);
}

}  // namespace

std::string ScanRootOfCaption(const std::string& caption) {
  std::string root = caption;
  if (root.size() > 2 && root[2] != '\\') root.resize(2);
  if (root.empty() || root.back() != '\\') root += '\\';
  return root;
}

bool NameFilterMasks(const std::string& text, std::string& masks) {
  masks.clear();
  if (text.empty() || text == "*.*" || text == "*." || text == ".*" || text == "*") return false;
  masks = text;
  WildcardToRegEx(masks);
  return true;
}

namespace {

// Up to `most` of `lines`, one a line after a line break, and how many of `total` were left out.
std::string FirstLines(const std::vector<std::string>& lines, size_t most, size_t total) {
  std::string text;
  const size_t shown = std::min(lines.size(), most);
  for (size_t i = 0; i < shown; ++i) text += "\r\n" + lines[i];
  if (total > shown) text += Format("\r\n... and %d more", static_cast<int32_t>(total - shown));
  return text;
}

}  // namespace

std::string ScanCompletionText(int32_t filesFound, const std::vector<TVolumeReadErrors>& unread,
                               const std::vector<std::string>& problems) {
  std::string text = Format("Scan completed, %d file(s) found", filesFound);
  for (const TVolumeReadErrors& volume : unread) {
    text += Format("\r\n\r\nDrive %s: could not be read whole; %d file(s) were still found on it:",
                   std::string(1, volume.DriveLetter), volume.FilesFound);
    text += FirstLines(volume.Lines, MaxReadErrorLines, static_cast<size_t>(volume.Count));
  }
  const auto saidAbove = [&](const std::string& line) {
    return std::ranges::any_of(unread, [&](const TVolumeReadErrors& volume) {
      return std::ranges::find(volume.Lines, line) != volume.Lines.end();
    });
  };
  std::vector<std::string> others;
  std::ranges::copy_if(problems, std::back_inserter(others), [&](const std::string& line) { return !saidAbove(line); });
  if (!others.empty()) text += "\r\n" + FirstLines(others, MaxProblemLines, others.size());
  return text;
}

std::string SelectionText(int64_t size, int32_t count) {
  return Format("Total %s in %d file(s) selected", SizeToText(size), count);
}

TTreeNode* AddFolderChain(TTreeNodes& nodes, const std::string& fullPath, PFileInfo folder) {
  const std::vector<std::string> parts = FolderParts(fullPath);
  TTreeNode* node = nullptr;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i];
    if (!node && part.size() == 2 && part[1] == ':') part += '\\';
    const bool last = i + 1 == parts.size();
    // The last level must be free for Folder: passed on the way so far, or Folder's already.
    TTreeNode* found = FindChild(nodes, node, part, [&](TTreeNode* candidate) {
      return !last || candidate->Data() == PASSED_FOLDER_NODE || candidate->Data() == folder;
    });
    node = found ? found : AddFolderNode(nodes, node, part);
  }
  if (node) node->SetData(folder);
  return node;
}

}  // namespace kw
