/*
 * Runs the panel's Delete command and the Shift+F8 prompt, each ending in DeleteDirectory or
 * DeleteFile through DeleteOne. DeleteFiles first resets the per-command answers, then shows
 * CDeleteDlg while the kConfirmDeleteFile bit is clear, and the tagged confirmation while
 * kConfirmDeleteTagged is clear. An archive panel is handed to the archive's remove command.
 * Otherwise it deletes one entry with kDeleteSingle, or walks the tagged entries with
 * kDeleteOneOfMany and closes with kDeleteFinish. DeleteNamedEntry resolves the typed name, lstats
 * it with retries and deletes it the same way.
 */
#include "fileops/delete_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "console/operation_state.h"
#include "core/utf8.h"
#include "fileops/delete.h"
#include "fileops/delete_dialog.h"
#include "fileops/file_error.h"
#include "panels/panel.h"
#include "panels/selection.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "ui/message_box.h"

bool g_noUndelete = false;

namespace {

int ScreenColumns() { return g_console ? g_console->Columns() : 80; }

// The box is offered when the trash directory lies on the panel's side of
// the file system tree, as far as its first three characters tell.
bool OffersNoUndelete(const Panel& panel) {
  const Estring* deldir = ProcessEnvironment().Get(Estring("DELDIR"));
  if (!deldir || deldir->IsEmpty() || panel.archive) return false;
  const Estring start = ToUtf8(panel.directory.Left(3));
  // The three leading characters may match anywhere in DELDIR, not only at its start: for the
  // directory "/home/x", "/ho" is searched for.
  return strstr(deldir->c_str(), start.c_str()) != nullptr;
}

// A real directory (not a link to one) is deleted as a tree.
int DeleteOne(const Westring& path, bool isDirectory, int fileMode) {
  if (isDirectory) return DeleteDirectory(path);
  return DeleteFile(path, fileMode);
}

bool IsRealDirectory(const entry& e) { return IsDirectoryEntry(e) && !(e.attributes & kAttrSymlink); }

}  // namespace

PanelCommandResult DeleteFiles(Panel& panel) {
  PanelCommandResult result;
  const std::vector<int> indexes = CommandEntries(panel);
  if (indexes.empty()) return result;
  const bool tagged = panel.taggedCount > 0;
  const entry& first = *panel.entries.At(indexes[0]);

  // The reset comes before the dialog, because the dialog's read-only choice is stored into
  // g_deleteCommand; a reset after it would throw that choice away.
  ResetDeleteCommand();
  g_noUndelete = false;
  const bool noUndeleteRow = OffersNoUndelete(panel);

  if (!(g_settings.confirmations & kConfirmDeleteFile)) {
    Westring line1, line2;
    bool readOnlyRow = true;
    if (tagged) {
      const int count = int(indexes.size());
      line1 = FromUtf8(Estring::Printf("You have selected %d file%s", count, count > 1 ? "s" : ""));
      line2 = Westring(L"Delete?");
    } else {
      line1 = Westring(L"Do you wish to delete");
      line2 = ShortenMiddle(Westring(first.name), ScreenColumns() - 10);
      // For a single entry the read-only row appears only for a directory, whose tree may hold
      // read-only files; tagged sets always show it.
      readOnlyRow = IsDirectoryEntry(first);
    }
    CDeleteDlg dialog(line1, line2, readOnlyRow, noUndeleteRow);
    if (!dialog.Ask()) return result;
    g_deleteCommand.readOnlyPolicy = dialog.ReadOnlyChoice();
    g_noUndelete = dialog.NoUndelete();
  }
  if (tagged && !(g_settings.confirmations & kConfirmDeleteTagged) &&
      !ConfirmTaggedDeletion(int(indexes.size()), panel.directory))
    return result;

  // Inside an archive the archiver deletes the members.
  if (panel.archive) return g_archivePanelCommands.remove ? g_archivePanelCommands.remove(panel) : result;
  result.ran = true;
  OperationScope scope;
  if (!tagged) {
    const int index = indexes[0];
    const bool directory = IsRealDirectory(first);
    // Only a result of 1 untags the entry; a skipped entry (0) or a stop (-1) stays tagged.
    if (DeleteOne(EntryPath(panel, first), directory, kDeleteSingle) > 0) SetEntryTag(panel, index, false);
    return result;
  }
  RememberSelection(panel);
  for (int index : indexes) {
    if (EscapePressed()) break;
    const entry& e = *panel.entries.At(index);
    const int outcome = DeleteOne(EntryPath(panel, e), IsRealDirectory(e), kDeleteOneOfMany);
    if (outcome > 0) SetEntryTag(panel, index, false);
    // A -1 or a cancelled operation ends the walk. The finish call below still runs, so
    // descriptions of files already deleted are written.
    if (outcome < 0 || OperationCancelled()) break;
  }
  // kDeleteFinish closes the window kept open by kDeleteOneOfMany and writes the description files
  // collected for the deleted files.
  DeleteFile(Westring(), kDeleteFinish);
  // The tree cache heard of each directory as it went (g_treeCacheHooks).
  return result;
}

PanelCommandResult DeleteNamedEntry(Panel& panel) {
  PanelCommandResult result;
  const entry* current = panel.Current();
  Westring name = current && !IsParentEntry(*current) ? Westring(current->name) : Westring();
  if (!AskFileToDelete(name)) return result;
  Westring path;
  if (!PathFromPanel(name, panel.directory, path) || path.EqualsExact(L"/")) {
    ShowCommandError(L"Invalid path", name);
    return result;
  }
  struct stat st;
  int error = 0;
  // lstat is retried for as long as ReportFileError answers true. Because it does not follow
  // links, a link to a directory goes to DeleteFile and not to a tree deletion.
  while (lstat(ToUtf8(path).c_str(), &st) != 0) {
    error = errno;
    if (!ReportFileError(error, path)) return result;
  }
  // The per-command answers are reset only once the path is known to exist.
  ResetDeleteCommand();
  result.ran = true;
  OperationScope scope;
  DeleteOne(path, S_ISDIR(st.st_mode), kDeleteSingle);
  return result;
}
