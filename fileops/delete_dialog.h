#pragma once
// The questions of the Delete command: the confirmation with the read-only
// choice and the "No Undelete" box, the second confirmation for tagged
// entries, and the "Delete the file:" prompt of Shift+F8.

#include "core/westring.h"
#include "ui/dialog.h"

class CDeleteDlg : public Dialog {
 public:
  // Two lines of text; the "Delete Read Only: " row and the "No _Undelete"
  // box only when asked for.
  CDeleteDlg(const Westring& first, const Westring& second, bool readOnlyRow, bool noUndeleteRow);

  // True when the user confirmed with Enter (or OK); the choices are then
  // in ReadOnlyChoice and NoUndelete.
  bool Ask();

  int ReadOnlyChoice() const noexcept { return readOnly_; }  // a ReadOnlyPolicy
  bool NoUndelete() const noexcept { return noUndelete_; }

  static int WidthFor(const Westring& first, const Westring& second, bool readOnlyRow);

 private:
  int readOnly_ = 0;
  bool noUndelete_ = false;
};

// "You are deleting %d selected files from" and the directory: only Enter
// (or OK) goes on, any other key cancels.
bool ConfirmTaggedDeletion(int count, const Westring& directory);

// "Delete the file:" with a field holding name; false on Esc or an empty
// answer.
bool AskFileToDelete(Westring& name);
