#pragma once
// The File Attributes command: permission bits, owner and group of the
// current entry or of every tagged entry.

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "fileops/panel_command.h"
#include "ui/dialog.h"

struct Panel;
class StringField;

// Rows of the grid and its columns: R, W, X and S (set-user-ID on the User
// row, set-group-ID on the Group row, sticky on the Other row).
constexpr int kGridRows = 3, kGridColumns = 4;

// A box's value. One entry: off or on. Tagged entries: the boxes step
// off, unchanged, on.
enum PermissionBox : uint8_t { kBoxOff = 0, kBoxUnchanged = 1, kBoxOn = 2 };

// The mode bit of a box.
mode_t PermissionBit(int row, int column) noexcept;
// old with every box applied: off clears its bit, on sets it, unchanged
// keeps it. Bits outside the grid stay.
mode_t ApplyPermissionGrid(mode_t old, const uint8_t (&boxes)[kGridRows][kGridColumns]) noexcept;

class CFileAttributeDialog : public Dialog {
 public:
  // panel gives the entries; tagged entries get three-state boxes, all
  // unchanged, and empty owner and group fields.
  explicit CFileAttributeDialog(Panel& panel);

  // The dialog loop: its keys, the owner and group checks and the changes.
  // True when the entries were changed (and the dialog closed).
  bool Apply();

  // Whether any entry was changed, also when the dialog was cancelled
  // after an error part-way.
  bool Changed() const noexcept { return changed_; }
  // The value of a box as a PermissionBox.
  uint8_t Box(int row, int column) const noexcept;

 private:
  // The grid position of the focused element; false when it is no box.
  bool FocusedBox(int& row, int& column) const noexcept;
  void Step(int row, int column);
  void SetBox(int row, int column, bool on);
  // Digits, r w x s and R W X S; false for other keys.
  bool HandleGridKey(KeyCode key);
  // Owner and group as ids (-1 unchanged); false after a message.
  bool ResolveOwner(uid_t& uid, gid_t& gid);
  // chown and chmod for every entry; false when the user cancelled.
  bool ChangeEntries(uid_t uid, gid_t gid);

  Panel& panel_;
  std::vector<int> indexes_;
  bool threeState_;
  bool changed_ = false;
  uint8_t states_[kGridRows][kGridColumns] = {};  // three-state boxes
  bool on_[kGridRows][kGridColumns] = {};         // two-state boxes
  int boxIndex_[kGridRows][kGridColumns] = {};    // element indexes
  Westring owner_, group_;
  Westring initialOwner_, initialGroup_;
  uid_t initialUid_ = uid_t(-1);
  gid_t initialGid_ = gid_t(-1);
  StringField* ownerField_ = nullptr;
  StringField* groupField_ = nullptr;
};

// Ctrl+A on the active panel.
PanelCommandResult ChangeAttributes(Panel& panel);
