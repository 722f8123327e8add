#pragma once
// Names of the program's own pictures in its resources (res/kestrowin.rc, drawn by
// scripts/draw-pictures). Bitmaps are 24-bit with fuchsia (0xFF00FF) where transparent;
// strips hold 16 x 16 cells side by side, for an image list to cut.

namespace kw::pictures {

// The program's icon, 16 x 16 and 32 x 32.
inline constexpr const char* kProgramIcon = "MAINICON";

// The icons the shell falls back to, from the program's own resources, when a path has none
// of its own (as for drives and folders under Wine): ids 6 (a folder) and 2 (a page).
inline constexpr int kDirectoryIconId = 6;
inline constexpr int kDocumentIconId = 2;

// Button glyphs, 16 x 16 but the two that sit above their caption (32 x 32).
inline constexpr const char* kGlyphStartScan = "GLYPH_START_SCAN";          // "Start Scan": a magnifier
inline constexpr const char* kGlyphAbort = "GLYPH_ABORT";                  // "Abort", 32 x 32: a stop sign
inline constexpr const char* kGlyphRecover = "GLYPH_RECOVER";              // "Recover", 32 x 32: a page lifted out
inline constexpr const char* kGlyphSetFilter = "GLYPH_SET_FILTER";         // "Set Filter": a funnel
inline constexpr const char* kGlyphBack = "GLYPH_BACK";                    // "Return back to disks selection"
inline constexpr const char* kGlyphBrowse = "GLYPH_BROWSE";                // "Browse": an open folder
inline constexpr const char* kGlyphSelectFiles = "GLYPH_SELECT_FILES";     // "Select another files": a ticked list
inline constexpr const char* kGlyphStartRecovery = "GLYPH_START_RECOVERY"; // "Start Recovery!": an arrow onwards
inline constexpr const char* kGlyphStop = "GLYPH_STOP";                    // "Stop": a square

// The folder tree's images.
inline constexpr const char* kFolders = "FOLDERS";
inline constexpr int kFolderClosed = 0, kFolderOpen = 1, kFolderDrive = 2;

// The found-files list's tick images.
inline constexpr const char* kTreeStates = "TREE_STATES";
inline constexpr int kTickUnticked = 0, kTickPartly = 1, kTickTicked = 2;

// The banner's default picture: a 600 x 60 JPEG, resource type RCDATA.
inline constexpr const char* kBanner = "BANNER";

}  // namespace kw::pictures
