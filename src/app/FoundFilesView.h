// Pieces of the window's scan step that need no window: the scan root a ticked disk row stands
// for, the name masks of a filter text, the selection line, and the folder tree built from the
// paths of found files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/UndeleteClasses.h"
#include "engine/UndeleteTypes.h"

namespace kw {

class TTreeNode;
class TTreeNodes;

// The root a ticked row of the disk list is scanned as: a drive row ("e: (LABEL)") gives its
// drive's root "e:\", a folder row its folder with one trailing "\".
std::string ScanRootOfCaption(const std::string& caption);

// The list filter's name masks for the text of the name filter: false for a text that shows
// every file ("", "*.*", "*.", ".*", "*"), else true with the text's wildcard masks (";"
// between them) rewritten as patterns.
bool NameFilterMasks(const std::string& text, std::string& masks);

// The text of the box that ends a scan: "Scan completed, <n> file(s) found"; then, after a
// blank line each, every drive that could not be read whole, with the files still found on it
// and its first MaxReadErrorLines error lines; then the other things that went wrong on the way
// (Problems, the drives' error lines left out), one line each. Beyond either limit a last line
// says how many more there were.
inline constexpr size_t MaxProblemLines = 10;
inline constexpr size_t MaxReadErrorLines = 3;
std::string ScanCompletionText(int32_t filesFound, const std::vector<TVolumeReadErrors>& unread,
                               const std::vector<std::string>& problems);

// "Total <size> in <count> file(s) selected".
std::string SelectionText(int64_t size, int32_t count);

// The data of a tree node that stands for a folder level no found entry stands for. Choosing
// such a node lists nothing.
inline const PFileInfo PASSED_FOLDER_NODE = reinterpret_cast<PFileInfo>(static_cast<intptr_t>(-100));

// Adds the folder chain of a found file's full path ("e:\docs\old\a.txt" gives "e:\", "docs",
// "old") to the tree, reusing nodes whose text equals a part in any letter case, and gives
// `folder`, the file's folder entry, to the last node. A last node that already stands for
// another entry keeps it, and `folder` gets a sibling node of its own. Nil when the path holds no
// folder.
TTreeNode* AddFolderChain(TTreeNodes& nodes, const std::string& fullPath, PFileInfo folder);

}  // namespace kw
