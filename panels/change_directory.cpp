#include "panels/change_directory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>

#include "core/utf8.h"
#include "panels/archive_levels.h"
#include "panels/directory_history.h"
#include "panels/file_finder.h"
#include "panels/panel.h"
#include "panels/path_parts.h"
#include "panels/position_stack.h"
#include "panels/reread.h"

namespace {

// Whether name is a directory (or a link to one) inside parent.
bool IsEnterableDirectory(const Westring& parent, const Westring& name) {
  Westring path = parent;
  path.AddTrailingSlash();
  path += name;
  FileFinder finder;
  entry* found = nullptr;
  // The name is the pattern: a name with '*' or '?' may match others
  // first, so the exact one is looked for.
  int code = finder.FindFirst(path, kFindAll, &found);
  for (; code == 0; code = finder.FindNext(&found))
    if (std::wcscmp(found->name, name.c_str()) == 0) return (found->attributes & kAttrDirectory) != 0;
  // A parent that may be passed but not listed (mode 711, common for home
  // directories) still lets a known name be entered.
  if (code == EACCES) {
    struct stat status;
    return stat(ToUtf8(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  }
  return false;
}

// The directory history and the position stack learn about the directory
// being left.
void RecordLeaving(Panel& panel) {
  if (panel.directory.IsEmpty()) return;
  DirectoryHistory().Record(panel.directory);
  const entry* current = panel.Current();
  panel.positions->Remember(panel.directory, panel.top, current ? Westring(current->name) : Westring());
}

bool MoveToParent(Panel& panel, int rows, bool record) {
  CPathParts parts(panel.directory);
  if (parts.Count() <= 1) return false;
  const Westring left = *parts.At(parts.Count() - 1);
  if (record) RecordLeaving(panel);
  panel.directory = parts.Join(parts.Count() - 1);
  panel.taggedCount = 0;
  panel.taggedSize = 0;
  panel.top = 0;
  panel.cursorRow = 0;
  ReReadPanel(panel, rows);
  // A re-read that moved further up (the parent cannot be read either)
  // has placed the cursor already.
  if (!panel.directory.EqualsExact(parts.Join(parts.Count() - 1))) return true;
  if (const TPanelPosition* position = panel.positions->Lookup(panel.directory)) {
    panel.top = position->top;
    const int index = FindEntryExact(panel, position->cursorName.c_str());
    panel.cursorRow = index >= 0 ? index - position->top : 0;
    if (rows > 0 && panel.cursorRow >= rows) panel.cursorRow = -1;  // off the page: treated as beyond
  }
  PutCursorOnLeftDirectory(panel, left.c_str(), rows);
  return true;
}

}  // namespace

int FindEntryExact(const Panel& panel, const wchar_t* name) {
  for (int i = 0; i < panel.entries.Count(); ++i)
    if (std::wcscmp(panel.entries.At(i)->name, name) == 0) return i;
  return -1;
}

void PutCursorOnLeftDirectory(Panel& panel, const wchar_t* leftName, int rows) {
  rows = std::max(rows, 1);
  const int count = panel.entries.Count();
  if (panel.top < 0 || panel.cursorRow < 0 || panel.top + panel.cursorRow >= count) {
    panel.top = 0;
    panel.cursorRow = 0;
  }
  const entry* current = panel.Current();
  if (current && std::wcscmp(current->name, leftName) == 0) return;
  const int k = FindEntryExact(panel, leftName);
  if (k < 0) {
    panel.top = 0;
    panel.cursorRow = 0;
  } else if (k < rows) {
    panel.top = 0;
    panel.cursorRow = k;
  } else {
    panel.top = k - rows + 1;
    panel.cursorRow = rows - 1;
  }
}

bool ChangeDirectory(Panel& panel, const Westring& path) {
  const Westring base = panel.directory.IsEmpty() ? Westring(L"/") : panel.directory;
  const Westring target = NormalisePath(base, path);
  if (target.Length() > kMaxPanelPath) return false;
  const CPathParts current(panel.directory);
  const CPathParts wanted(target);
  // Levels that do not hold the new path close, and archive files on the
  // way open levels, only once every component could be entered.
  IArchiveLevels* levels = ArchiveLevels();
  const std::unique_ptr<IArchivePathWalk> archives = levels ? levels->StartWalk(panel.archive, target) : nullptr;
  // The shared leading components were entered before; the root always exists.
  for (int i = std::max(current.CommonCount(wanted), 1); i < wanted.Count(); ++i) {
    const Westring parent = wanted.Join(i);
    bool enterable = false;
    if (archives && archives->CheckInside(parent, *wanted.At(i), enterable)) {
      if (!enterable) return false;
    } else if (!IsEnterableDirectory(parent, *wanted.At(i)) &&
               !(archives && archives->OpenArchive(wanted.Join(i + 1)))) {
      return false;
    }
  }
  if (target.EqualsExact(panel.directory)) return true;
  RecordLeaving(panel);
  if (archives) archives->Commit(panel);
  panel.directory = target;
  panel.top = 0;
  panel.cursorRow = 0;
  return true;
}

bool GoToParent(Panel& panel, int rows) { return MoveToParent(panel, rows, true); }

bool GoToParentAfterError(Panel& panel, int rows) { return MoveToParent(panel, rows, false); }
