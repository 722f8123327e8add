/*
 * Runs the system's open and save file dialogs from a component's settings, and the shell's folder
 * browser. Execute fills an OPENFILENAMEA from the properties, turns the "|" filter into the
 * dialog's form and each option into its flag, and brackets RunDialog with OnShow and OnClose. On
 * confirmation it reads back the file name, the filter index and the read-only choice. TSaveDialog
 * differs only in the system call its RunDialog makes.
 */
#include "gui/Dialogs.h"

#include <shlobj.h>

#include <memory>
#include <vector>

namespace kw {

namespace {

struct OptionFlag {
  TOpenOption option;
  DWORD flag;
};
constexpr OptionFlag kOptionFlags[] = {
    {ofReadOnly, OFN_READONLY},           {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
    {ofHideReadOnly, OFN_HIDEREADONLY},   {ofNoChangeDir, OFN_NOCHANGEDIR},
    {ofShowHelp, OFN_SHOWHELP},           {ofNoValidate, OFN_NOVALIDATE},
    {ofAllowMultiSelect, OFN_ALLOWMULTISELECT}, {ofExtensionDifferent, OFN_EXTENSIONDIFFERENT},
    {ofPathMustExist, OFN_PATHMUSTEXIST}, {ofFileMustExist, OFN_FILEMUSTEXIST},
    {ofCreatePrompt, OFN_CREATEPROMPT},   {ofShareAware, OFN_SHAREAWARE},
    {ofNoReadOnlyReturn, OFN_NOREADONLYRETURN}, {ofNoTestFileCreate, OFN_NOTESTFILECREATE},
    {ofNoNetworkButton, OFN_NONETWORKBUTTON}, {ofNoLongNames, OFN_NOLONGNAMES},
    {ofNoDereferenceLinks, OFN_NODEREFERENCELINKS}, {ofEnableIncludeNotify, OFN_ENABLEINCLUDENOTIFY},
    {ofEnableSizing, OFN_ENABLESIZING},   {ofDontAddToRecent, OFN_DONTADDTORECENT},
    {ofForceShowHidden, OFN_FORCESHOWHIDDEN},
};

// "a|b|c|d" as the dialog wants it: "a\0b\0c\0d\0\0".
std::string NativeFilter(const std::string& filter) {
  // An empty filter gives an empty string, which Execute passes on as no filter at all.
  if (filter.empty()) return {};
  std::string native = filter;
  for (char& c : native)
    if (c == '|') c = '\0';
  // Two more zeros: one ends the last pattern and one ends the list, so "a|b" becomes "a\0b\0\0".
  native.append(2, '\0');
  return native;
}

// COM for the calling thread, for as long as a shell dialog needs it.
class TOleScope {
 public:
  TOleScope() : result_(OleInitialize(nullptr)) {}
  TOleScope(const TOleScope&) = delete;
  TOleScope& operator=(const TOleScope&) = delete;
  ~TOleScope() {
    // Only a successful OleInitialize is balanced, since a failed one leaves nothing to undo.
    if (SUCCEEDED(result_)) OleUninitialize();
  }

 private:
  HRESULT result_;
};

}  // namespace

bool TOpenDialog::Execute(HWND owner) {
  // Multi-select gets a 32768-char buffer for its list of names; a single file gets MAX_PATH + 1.
  std::vector<char> buffer(options_.Contains(ofAllowMultiSelect) ? 32768 : MAX_PATH + 1, '\0');
  // At most size - 1 characters are copied, so the buffer always ends in a zero and a longer name
  // is cut.
  file_name_.copy(buffer.data(), buffer.size() - 1);
  const std::string filter = NativeFilter(filter_);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner ? owner : GetActiveWindow();
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(filter_index_);
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = initial_dir_.empty() ? nullptr : initial_dir_.c_str();
  ofn.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
  ofn.lpstrDefExt = default_ext_.empty() ? nullptr : default_ext_.c_str();
  ofn.Flags = OFN_EXPLORER;
  for (const OptionFlag& f : kOptionFlags)
    if (options_.Contains(f.option)) ofn.Flags |= f.flag;
  Fire(OnShow, this);
  const bool ok = RunDialog(ofn);
  Fire(OnClose, this);
  if (!ok) return false;
  file_name_ = buffer.data();
  filter_index_ = static_cast<int>(ofn.nFilterIndex);
  // OFN_READONLY comes back set when the read-only box was ticked, so ofReadOnly follows the
  // user's choice both ways.
  options_ = ofn.Flags & OFN_READONLY ? options_ + TOpenOptions{ofReadOnly} : options_ - TOpenOptions{ofReadOnly};
  return true;
}

bool TOpenDialog::RunDialog(OPENFILENAMEA& ofn) { return GetOpenFileNameA(&ofn) != FALSE; }

bool TSaveDialog::RunDialog(OPENFILENAMEA& ofn) { return GetSaveFileNameA(&ofn) != FALSE; }

std::string BrowseForFolder(HWND owner, const std::string& title) {
  TOleScope ole;
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.lpszTitle = title.c_str();
  struct TaskMemFree {
    void operator()(void* p) const { CoTaskMemFree(p); }
  };
  // The deleter frees the returned item list with CoTaskMemFree on every return path.
  std::unique_ptr<ITEMIDLIST, TaskMemFree> chosen(SHBrowseForFolderA(&info));
  if (!chosen) return {};
  char path[MAX_PATH] = {};
  if (!SHGetPathFromIDListA(chosen.get(), path)) return {};
  return path;
}

}  // namespace kw
