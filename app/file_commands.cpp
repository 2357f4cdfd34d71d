/*
 * Maps the file-operation keys and one menu code to the fileops commands on the active and passive
 * panels. After a command that ran, both panels are re-read and their cursors are put on the path
 * the command reports.
 */
#include "app/file_commands.h"

#include "app/panel_pair.h"
#include "archive/compress_command.h"
#include "fileops/attributes_dialog.h"
#include "fileops/change_case.h"
#include "fileops/change_date.h"
#include "fileops/copy_command.h"
#include "fileops/delete_command.h"
#include "fileops/make_directory.h"
#include "panels/panel.h"
#include "ui/menu_bar.h"

namespace {

// Key codes for Shift+F5 to Shift+F8, Ctrl+A and Ctrl+C, as the dispatch compares them.
constexpr KeyCode kShiftF5 = 0x30058, kShiftF6 = 0x30059, kShiftF7 = 0x3005A, kShiftF8 = 0x3005B;
constexpr KeyCode kCtrlA = 0x01, kCtrlC = 0x03;

bool IsFileCommand(KeyCode key) {
  switch (key) {
    case KC_F5:
    case KC_F6:
    case KC_F7:
    case KC_F8:
    case kShiftF5:
    case kShiftF6:
    case kShiftF7:
    case kShiftF8:
    case kCtrlA:
    case kCtrlC:
    case menucmd::kFileDateTime:
      return true;
    default:
      return false;
  }
}

// Callers must filter keys with IsFileCommand first, because the default branch runs ChangeDate
// for whatever key reaches it.
PanelCommandResult Run(CPanelPair& panels, KeyCode key) {
  Panel& active = panels.Active();
  Panel& passive = panels.Passive();
  switch (key) {
    case KC_F5:
      return CopyMoveFiles(active, passive, 0);
    case KC_F6:
      return CopyMoveFiles(active, passive, kCopyMoveMove);
    case kShiftF5:
      return CopyMoveFiles(active, passive, kCopyMoveCurrentInPlace);
    case kShiftF6:
      return CopyMoveFiles(active, passive, kCopyMoveMove | kCopyMoveCurrentInPlace);
    case KC_F7:
      return MakeDirectory(active);
    case kShiftF7:
      return CompressFiles(active);
    case KC_F8:
      return DeleteFiles(active);
    case kShiftF8:
      return DeleteNamedEntry(active);
    case kCtrlA:
      return ChangeAttributes(active);
    case kCtrlC:
      return ChangeCase(active);
    default:
      return ChangeDate(active);
  }
}

}  // namespace

bool HandleFileCommand(CPanelPair& panels, KeyCode key, const MouseEvent& mouse) {
  (void)mouse;
  if (!IsFileCommand(key)) return false;
  // The entries of a hidden panel or of the Info view may be stale; the
  // keys go on to the command line then (Ctrl+C, Ctrl+A).
  Panel& active = panels.Active();
  if (!active.shown || active.content != kPanelShowsFiles) return false;
  const PanelCommandResult result = Run(panels, key);
  // A command that did not run leaves the panels alone, but the key still counts as handled.
  if (!result.ran) return true;
  panels.ReReadBoth();
  if (!result.cursorPath.IsEmpty()) {
    // The cursor is placed on both panels, since either may show the directory holding the result.
    PlaceCursorOnPath(panels.Active(), result.cursorPath);
    PlaceCursorOnPath(panels.Passive(), result.cursorPath);
  }
  return true;
}
