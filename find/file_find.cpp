/*
 * Runs the File find dialog as a loop of commands over the shared found-file list. FileFind builds
 * the background CFileSearch and the dialog. CFindSession turns each command the dialog reports
 * into a view, edit, copy, move, delete, sort, clipboard or replace action on the listed records.
 * The search thread adds records while the session reads them, so list access takes found_.lock,
 * and removals go through Forget so the cursor stays in place. HandleFindCommand starts it from
 * the panels, re-reads them afterwards and moves the active panel to the file GoTo chose.
 */
#include "find/file_find.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/help.h"
#include "panels/panel_pair.h"
#include "archive/archive_level.h"
#include "console/console.h"
#include "core/estring.h"
#include "core/utf8.h"
#include "editor/edit_file.h"
#include "fileops/copy_command.h"
#include "fileops/delete.h"
#include "fileops/delete_dialog.h"
#include "console/operation_state.h"
#include "fileops/panel_command.h"
#include "find/file_search.h"
#include "find/find_dialog.h"
#include "find/found_files.h"
#include "find/multi_replace.h"
#include "find/path_clipboard.h"
#include "panels/panel.h"
#include "settings/settings.h"
#include "ui/message_box.h"
#include "ui/win.h"
#include "viewer/view_file.h"
#include "editor/viewer_shared.h"

TFindHooks g_findHooks;

namespace {

constexpr int kHelpTopic = 13;
// These are the viewer exit keys that View treats as stepping to the previous or next found file.
constexpr KeyCode kAltUp = 0x10098, kAltDown = 0x100A0;
// How long the "No more files" notice stays before the same file is viewed again.
constexpr int kNoMoreFilesMs = 500;

bool IsDirectoryRecord(const entry& record) { return (record.attributes & kAttrDirectory) != 0; }
// A symlink to a directory counts as a directory record, but it is not handled as a tree to copy
// around or delete recursively.
bool IsRealDirectory(const entry& record) {
  return IsDirectoryRecord(record) && !(record.attributes & kAttrSymlink);
}

// Whether path lies below directory.
bool IsInside(const Westring& path, const Westring& directory) {
  const int n = directory.Length();
  // The prefix must match exactly and be followed by a separator, so "/a/bc" is not inside "/a/b".
  // A directory ending in "/", such as "/", contains every longer path that starts with it.
  if (path.Length() <= n || path.Left(n).CompareExact(directory.c_str()) != 0) return false;
  return path[n] == L'/' || (n > 0 && directory[n - 1] == L'/');
}

bool Exists(const Westring& path) {
  struct stat status;
  // Any lstat failure other than ENOENT counts as existing, so an entry that cannot be checked
  // stays listed; a dangling link exists too.
  return lstat(ToUtf8(path).c_str(), &status) == 0 || errno != ENOENT;
}

Westring DirectoryOf(const Westring& path) {
  const int slash = path.FindLast(L'/');
  if (slash < 0) return Westring();
  // A name without a slash gives an empty text, and "/f" gives "/" rather than an empty one.
  return slash == 0 ? Westring(L"/") : path.Left(slash);
}

void NoMoreFiles() {
  Win window(18, 5, Colour(kColourMessages), Westring());
  window.Show();
  window.WriteCentred(1, Westring(L"No more files"));
  std::this_thread::sleep_for(std::chrono::milliseconds(kNoMoreFilesMs));
}

// One visit of the dialog: the commands over the found-file list.
class CFindSession {
 public:
  CFindSession(TFoundFiles& found, CFileSearch& search, CFileFindDlg& dialog, const Westring& start,
               Panel& destination)
      : found_(found), search_(search), dialog_(dialog), start_(start), destination_(destination) {}

  // The dialog's loop; the path GoTo chose, or empty.
  Westring Run();

 private:
  // The record at index; records never move in memory while they are
  // listed, and only this thread removes them.
  const entry* RecordAt(int index) {
    std::lock_guard<std::mutex> hold(found_.lock);
    return found_.records.At(index);
  }
  const entry* Current() { return RecordAt(dialog_.Selected()); }
  int Count() { return found_.Count(); }
  // The pointers are copied under the lock, so long operations can walk them without holding it
  // while the search keeps adding.
  std::vector<const entry*> Snapshot() {
    std::lock_guard<std::mutex> hold(found_.lock);
    std::vector<const entry*> records;
    records.reserve(size_t(found_.records.Count()));
    for (int i = 0; i < found_.records.Count(); ++i) records.push_back(found_.records.At(i));
    return records;
  }
  // Takes record out of the list, keeping the cursor on the record it was on.
  void Forget(const entry* record);
  void ListChanged(const entry* keep);

  void View(bool associations);
  void Edit(bool associations);
  void CopyOrMove(bool move);
  void DeleteCurrent();
  void DeleteAll();
  void Sort(int sortMode);
  void CopyPaths(KeyCode key);
  void Replace();

  TFoundFiles& found_;
  CFileSearch& search_;
  CFileFindDlg& dialog_;
  Westring start_;
  Panel& destination_;
};

void CFindSession::ListChanged(const entry* keep) {
  int index = -1;
  {
    std::lock_guard<std::mutex> hold(found_.lock);
    // The kept record's index is looked up again after a sort or removal; if it is no longer
    // listed, the selection is left as the dialog has it.
    if (keep) index = found_.records.IndexOf(keep);
  }
  dialog_.List()->SetItemCount(Count());
  if (index >= 0) dialog_.Select(index);
  dialog_.Redraw();
}

void CFindSession::Forget(const entry* record) {
  const entry* current = Current();
  int index;
  {
    std::lock_guard<std::mutex> hold(found_.lock);
    index = found_.records.IndexOf(record);
    found_.records.Remove(record);
  }
  if (current == record) {
    // The cursor stays on the line, now the record after.
    dialog_.List()->SetItemCount(Count());
    // E.g. removing the last of 5 records, at index 4, puts the cursor on min(4, 3) = 3; an
    // emptied list gets -1.
    dialog_.Select(std::min(index, Count() - 1));
    dialog_.Redraw();
    return;
  }
  ListChanged(current);
}

void CFindSession::View(bool associations) {
  int index = dialog_.Selected();
  const entry* record = RecordAt(index);
  if (!record || IsDirectoryRecord(*record)) return;
  // An association that ran ends the command; otherwise the internal viewer opens.
  if (associations && g_findHooks.runAssociation && g_findHooks.runAssociation(false, *record, Westring(record->name))) {
    dialog_.Redraw();
    return;
  }
  // The searched text becomes the viewer's search string, so the viewer's own search finds the
  // same match.
  if (!found_.text.IsEmpty()) g_viewerSearchString = found_.text;
  // The other found files are the viewer's file list.
  for (;;) {
    const int64_t offset = MatchOffset(*record);
    // A negative offset (stopped, unreadable, or found by name) opens the viewer with -1 instead
    // of at a match.
    const KeyCode key = ViewFile(Westring(record->name), offset >= 0 ? offset : -1);
    if (key != kAltUp && key != kAltDown) break;
    const int step = key == kAltUp ? -1 : 1;
    int next = index + step;
    const entry* candidate;
    while ((candidate = RecordAt(next)) != nullptr && IsDirectoryRecord(*candidate)) next += step;
    if (!candidate) {
      NoMoreFiles();
      continue;
    }
    index = next;
    record = candidate;
  }
  // The list cursor follows to the last file viewed.
  dialog_.Select(index);
  dialog_.Redraw();
}

void CFindSession::Edit(bool associations) {
  const entry* record = Current();
  if (!record || IsDirectoryRecord(*record)) return;
  const Westring path(record->name);
  if (associations && g_findHooks.runAssociation && g_findHooks.runAssociation(true, *record, path)) {
    dialog_.Redraw();
    return;
  }
  const int64_t offset = MatchOffset(*record);
  // With a match offset the editor opens at it; otherwise the text is only left as the search
  // string.
  if (offset >= 0 && !found_.text.IsEmpty()) {
    EditFileAtMatch(path, offset, found_.text);
  } else {
    if (!found_.text.IsEmpty()) g_viewerSearchString = found_.text;
    EditFile(path);
  }
  dialog_.Redraw();
}

void CFindSession::CopyOrMove(bool move) {
  const std::vector<const entry*> records = Snapshot();
  // A found directory takes the found files inside it along: they are not
  // copied a second time on their own (nor moved after they went with it).
  std::vector<Westring> trees;
  // Only real directories are trees here, so files found under a linked directory are still copied
  // on their own.
  for (const entry* record : records)
    if (IsRealDirectory(*record)) trees.emplace_back(record->name);
  Panel list;
  list.directory = Westring();  // the names are full paths
  for (const entry* record : records) {
    const Westring path(record->name);
    bool inside = false;
    for (const Westring& tree : trees) inside = inside || IsInside(path, tree);
    if (inside) continue;
    entry* copy = CloneEntry(*record);
    // If a clone fails, the records gathered before it are still copied.
    if (!copy) break;
    copy->tagged = 1;
    list.entries.Append(copy);
    ++list.taggedCount;
    list.taggedSize += record->size;
  }
  if (list.taggedCount == 0) return;
  CopyMoveFiles(list, destination_, move ? kCopyMoveMove : 0);
  if (move) {
    // After a move, records whose path no longer exists are removed, including files that went
    // along inside a moved tree; anything that failed to move stays listed.
    for (const entry* record : records)
      if (!Exists(Westring(record->name))) Forget(record);
  }
  dialog_.Redraw();
}

void CFindSession::DeleteCurrent() {
  const entry* record = Current();
  if (!record) return;
  const Westring path(record->name);
  // Starts from a reset g_deleteCommand, so a choice from an earlier delete does not carry over.
  ResetDeleteCommand();
  if (!(g_settings.confirmations & kConfirmDeleteFile)) {
    const int columns = g_console ? g_console->Columns() : 80;
    CDeleteDlg dialog(Westring(L"Do you wish to delete"), ShortenMiddle(path, columns - 10), IsDirectoryRecord(*record),
                      false);
    if (!dialog.Ask()) return;
    // The read-only answer is stored in the shared delete command that the delete call below uses.
    g_deleteCommand.readOnlyPolicy = dialog.ReadOnlyChoice();
  }
  int outcome;
  {
    OperationScope scope;
    // Symlinked directories go to DeleteFile rather than DeleteDirectory.
    outcome = IsRealDirectory(*record) ? DeleteDirectory(path) : DeleteFile(path, kDeleteSingle);
  }
  // Only a positive outcome removes the record; zero or negative leaves it listed.
  if (outcome > 0) Forget(record);
  dialog_.Redraw();
}

void CFindSession::DeleteAll() {
  const std::vector<const entry*> records = Snapshot();
  if (records.empty()) return;
  const Westring question =
      FromUtf8(Estring::Printf("Are you sure you wish to delete %d files?", int(records.size())));
  if (MessageBox(Westring(L"Delete"), question, kAnswersYesNo) != kAnswerYes) return;
  ResetDeleteCommand();
  {
    OperationScope scope;
    for (const entry* record : records) {
      const Westring path(record->name);
      // Went with a directory deleted before it.
      if (!Exists(path)) {
        Forget(record);
        continue;
      }
      // The loop follows snapshot order, so a directory listed before its files deletes them, and
      // they are then caught by the Exists check above.
      const int outcome = IsRealDirectory(*record) ? DeleteDirectory(path) : DeleteFile(path, kDeleteOneOfMany);
      if (outcome > 0) Forget(record);
      // A negative outcome, a cancelled operation or Esc ends the run, and the remaining records
      // stay listed.
      if (outcome < 0 || OperationCancelled() || EscapePressed()) break;
    }
    // Called once after the loop with an empty path and kDeleteFinish, even when the loop broke
    // early.
    DeleteFile(Westring(), kDeleteFinish);
  }
  dialog_.Redraw();
}

void CFindSession::Sort(int sortMode) {
  const entry* current = Current();
  {
    std::lock_guard<std::mutex> hold(found_.lock);
    // Sorted under the lock because the search thread may be adding records at the same time.
    found_.records.SortBy(sortMode);
  }
  ListChanged(current);
}

void CFindSession::CopyPaths(KeyCode key) {
  std::vector<Westring> paths;
  // Ctrl+Shift+A takes every listed path and Ctrl+Shift+J the current record's directory; the
  // other key takes its full path.
  if (key == kFindCtrlShiftA) {
    for (const entry* record : Snapshot()) paths.emplace_back(record->name);
  } else if (const entry* record = Current()) {
    const Westring path(record->name);
    paths.push_back(key == kFindCtrlShiftJ ? DirectoryOf(path) : path);
  }
  if (!paths.empty()) SetPathClipboard(std::move(paths));
}

void CFindSession::Replace() {
  // Runs only once the search has finished and only if a text was searched for.
  if (search_.Running() || found_.text.IsEmpty()) return;
  // Files only: a file that could not be read is known not to be readable
  // now either, and would stop the run at once.
  std::vector<Westring> paths;
  for (const entry* record : Snapshot())
    if (!IsDirectoryRecord(*record) && MatchOffset(*record) != kMatchOpenError) paths.emplace_back(record->name);
  if (paths.empty()) return;
  // Uses the current Case Sensitive and Whole Word settings with the code page the found list was
  // searched in.
  MultiFileReplace(paths, found_.text, g_settings.ffCase, g_settings.ffWholeWord, found_.codePage);
  dialog_.Redraw();
}

Westring CFindSession::Run() {
  for (;;) {
    const int command = dialog_.NextCommand();
    switch (command) {
      case kFindStart:
        // Start at Root searches from "/"; otherwise the search begins in the start directory.
        dialog_.StartSearch(g_settings.ffRootSearch ? Westring(L"/") : start_);
        break;
      // Result 27 first stops a running search; only with the search idle does it leave the dialog
      // with an empty result.
      case 27:
        if (search_.Running()) {
          dialog_.StopSearch();
          break;
        }
        return Westring();
      case kFindGoTo:
        if (const entry* record = Current()) {
          // The search is stopped before the chosen path is returned.
          search_.Stop();
          return Westring(record->name);
        }
        break;
      case int(KC_F1):
        ShowHelpTopic(kHelpTopic);
        break;
      case int(KC_F3):
      case int(kFindAltF3):
        // F3 and F4 try associations first, while Alt+F3 and Alt+F4 go straight to the internal
        // viewer and editor.
        View(command == int(KC_F3));
        break;
      case int(KC_F4):
      case int(kFindAltF4):
        Edit(command == int(KC_F4));
        break;
      case int(KC_F5):
      case int(KC_F6):
        CopyOrMove(command == int(KC_F6));
        break;
      case int(KC_F8):
        DeleteCurrent();
        break;
      case int(kFindShiftF8):
        DeleteAll();
        break;
      case int(KC_DELETE):
        // Delete only drops the record from the list; the file itself stays.
        if (const entry* record = Current()) Forget(record);
        break;
      case int(kFindCtrlF3):
        Sort(kPanelSortName);
        break;
      case int(kFindCtrlF4):
        Sort(kPanelSortExtension);
        break;
      case int(kFindCtrlF5):
        Sort(kPanelSortTime);
        break;
      case int(kFindCtrlF6):
        Sort(kPanelSortSize);
        break;
      case int(kFindCtrlShiftA):
      case int(kFindCtrlShiftF):
      case int(kFindCtrlShiftJ):
        CopyPaths(KeyCode(command));
        break;
      case int(kFindCtrlR):
        Replace();
        break;
      default:
        break;
    }
  }
}

}  // namespace

Westring FileFind(const Westring& start, Panel& destination, bool resume) {
  TFoundFiles& found = FoundFiles();
  CFileSearch search(found);
  Westring chosen;
  {
    // The dialog and session live only in this block. The search is stopped before they are
    // destroyed, and the cursor position is saved in the found list, which outlives this call.
    CFileFindDlg dialog(found, search, resume);
    CFindSession session(found, search, dialog, start, destination);
    chosen = session.Run();
    search.Stop();
    dialog.Refresh();
    found.lastSelected = dialog.Selected();
  }
  return chosen;
}

bool HandleFindCommand(IPanelPair& panels, KeyCode key, const MouseEvent& mouse) {
  (void)mouse;
  if (key != kFileFindKey && key != kFileFindResumeKey) return false;
  Panel& active = panels.Active();
  // Inside an archive the search starts in the directory that holds it.
  Westring start = active.directory;
  // For nested archives this walks to the outermost level and starts in the directory that holds
  // that archive file.
  if (const CArchiveLevel* level = active.archive) {
    while (level->Outer()) level = level->Outer();
    start = DirectoryOf(level->Path());
  }
  const Westring chosen = FileFind(start, panels.Passive(), key == kFileFindResumeKey);
  // Files may have been copied, moved, deleted or rewritten meanwhile.
  const bool go = !chosen.IsEmpty() && panels.ChangeTo(panels.ActiveSide(), DirectoryOf(chosen));
  panels.ReReadBoth();
  if (go) PlaceCursorOnPath(panels.Active(), chosen);
  return true;
}
