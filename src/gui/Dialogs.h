#pragma once
// The system's standard dialogs: the save-file dialog as a component, and the folder browser.
#include <windows.h>
#include <commdlg.h>

#include <string>

#include "gui/Component.h"
#include "base/Set.h"

namespace kw {

enum class TOpenOption {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
  ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
  ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,
  ofEnableSizing, ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;
using enum TOpenOption;

class TCommonDialog : public TComponent {
 public:
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
  // Shows the dialog modally over `owner` (the active window when none); true when confirmed.
  virtual bool Execute(HWND owner) = 0;
  bool Execute() { return Execute(nullptr); }

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;
};

class TOpenDialog : public TCommonDialog {
 public:
  explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}

  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& name) { file_name_ = name; }
  // Pairs of description and pattern separated by "|": "Text files|*.txt|All files|*.*".
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& filter) { filter_ = filter; }
  int FilterIndex() const { return filter_index_; }
  void SetFilterIndex(int index) { filter_index_ = index; }
  const std::string& DefaultExt() const { return default_ext_; }
  void SetDefaultExt(const std::string& ext) { default_ext_ = ext; }
  const std::string& InitialDir() const { return initial_dir_; }
  void SetInitialDir(const std::string& dir) { initial_dir_ = dir; }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions options) { options_ = options; }

  bool Execute(HWND owner) override;
  using TCommonDialog::Execute;

 protected:
  // GetOpenFileNameA or GetSaveFileNameA.
  virtual bool RunDialog(OPENFILENAMEA& ofn);

 private:
  std::string file_name_;
  std::string filter_;
  int filter_index_ = 1;
  std::string default_ext_;
  std::string initial_dir_;
  std::string title_;
  TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

 protected:
  bool RunDialog(OPENFILENAMEA& ofn) override;
};

// The shell's folder browser over `owner` with `title` above the tree; the chosen folder's path,
// or "" when the user cancelled or chose something that is not a folder of the file system.
std::string BrowseForFolder(HWND owner, const std::string& title);

}  // namespace kw
