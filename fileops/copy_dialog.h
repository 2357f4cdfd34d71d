#pragma once
// The destination dialog of Copy and Move/Rename: the prompt, the
// destination field, the overwrite choice, the dereference check box and
// the keys that fill the field (the directory tree, the directory history
// and the switch between a full path and a bare name).

#include <functional>

#include "core/westring.h"
#include "ui/dialog.h"

class StringField;

struct CopyDialogSetup {
  bool move = false;
  int count = 1;                  // entries to copy or move
  Westring name;                  // of the single entry (count 1)
  bool directory = false;         // the single entry is a directory
  bool link = false;              // the single entry is a symbolic link
  Westring destination;           // the field's text at the start
  Westring destinationDirectory;  // the other panel's, for the full-path switch
};

// The tree chooser and the directory history, which stand above the file
// operations and are installed by the application: each fills directory and
// returns true when the user picked one. Unset, the F10-Tree and Dir Hist
// buttons do nothing.
struct CopyDialogChoosers {
  std::function<bool(Westring& directory)> chooseFromTree;
  std::function<bool(Westring& directory)> chooseFromHistory;
};
extern CopyDialogChoosers g_copyDialogChoosers;

// "Copy "name" to" or "Move/Rename "name" to" for one entry (the name cut
// to 55 columns), "Copy 3 files to" or "Move 2 files to" for several.
Westring CopyPrompt(bool move, int count, const Westring& name);

// F5, F6 and Alt+D in the dialog: a text without "/" becomes
// destinationDirectory + "/" + text; a text with "/" is cut to the part
// after its last "/".
Westring SwitchDestinationForm(const Westring& text, const Westring& destinationDirectory);

class CCopyDlg : public Dialog {
 public:
  explicit CCopyDlg(const CopyDialogSetup& setup);

  // The dialog loop with its own keys; false when the user cancelled.
  bool Ask();

  const Westring& Destination() const noexcept { return destination_; }
  int OverwriteChoice() const noexcept { return overwrite_; }
  bool Dereference() const noexcept { return dereference_; }
  bool ShowsOverwrite() const noexcept { return showsOverwrite_; }
  bool ShowsDereference() const noexcept { return showsDereference_; }
  StringField* Field() const noexcept { return field_; }

 private:
  CopyDialogSetup setup_;
  bool showsOverwrite_;
  bool showsDereference_;
  Westring destination_;
  int overwrite_ = 0;  // an OverwriteMode
  bool dereference_ = false;
  StringField* field_ = nullptr;
};
