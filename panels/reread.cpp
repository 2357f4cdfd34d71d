#include "panels/reread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cwchar>
#include <vector>

#include "console/console.h"
#include "console/input.h"
#include "core/case_table.h"
#include "core/error_text.h"
#include "core/time.h"
#include "core/utf8.h"
#include "panels/archive_levels.h"
#include "panels/change_directory.h"
#include "panels/expression.h"
#include "panels/file_finder.h"
#include "panels/panel_layout.h"
#include "panels/link_target_cache.h"
#include "panels/mount_info.h"
#include "panels/panel.h"
#include "panels/selection.h"
#include "panels/sort.h"
#include "panels/tree_panel.h"
#include "panels/tree_sizes.h"
#include "settings/settings.h"
#include "ui/message_box.h"

namespace {

// Everything a re-read touches runs on the engine thread.
TReReadHooks g_hooks;

// While a read error moves a panel up, further errors of the same kind on
// the way up are not reported again.
int g_errorMoveDepth = 0;

struct KeptTag {
  Westring name;
  uint8_t tagged;
  uint8_t tagMark;
};

// Owns the records of a scan until they are handed to the panel, so that
// an exception on the way frees them.
class ScanList {
 public:
  explicit ScanList(size_t expected) { items_.reserve(std::max<size_t>(expected, 64)); }
  ~ScanList() {
    for (entry* e : items_) FreeEntry(e);
  }
  ScanList(const ScanList&) = delete;
  ScanList& operator=(const ScanList&) = delete;

  // Doubling: a directory of 100,000 entries costs 11 reallocations.
  void Add(entry* e) {
    if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() * 2);
    items_.push_back(e);
  }
  void AddFirst(entry* e) {
    Add(e);
    std::rotate(items_.begin(), items_.end() - 1, items_.end());
  }
  entry** Data() { return items_.data(); }
  int Count() const { return int(items_.size()); }
  // Hands the records over in order; the list is empty afterwards. One
  // at a time, so that a failing Append leaves every record with one owner.
  void MoveTo(EntryStore& store) {
    for (entry*& e : items_) {
      store.Append(e);
      e = nullptr;
    }
    items_.clear();
  }

 private:
  std::vector<entry*> items_;
};

void ReportError(const Westring& message, const Westring& directory) {
  if (g_hooks.reportError) {
    g_hooks.reportError(message, directory);
    return;
  }
  if (g_console) MessageBox(Westring(L"Error"), message, directory, kAnswersOk, kMessageError);
}

bool BreakRequested() {
  if (g_hooks.breakRequested) return g_hooks.breakRequested();
  // KeyPressed first: most checks find no input and must not flush the screen.
  return g_console && KeyPressed() && CheckEscape();
}

bool IsRoot(const Westring& directory) { return directory.EqualsExact(L"/"); }

bool IsMoveUpError(int code) { return code == EACCES || code == ENOTDIR || code == ENAMETOOLONG; }

char SortClassOf(const entry& e) {
  if (e.attributes & kAttrDirectory) return kSortClassDirectory;
  return (e.attributes & (kAttrHidden | kAttrSystem)) ? kSortClassHidden : kSortClassFile;
}

void ConvertCase(entry& e) {
  const bool directory = e.attributes & kAttrDirectory;
  for (wchar_t* c = e.name; *c; ++c) *c = directory ? CaseToUpper(*c) : CaseToLower(*c);
}

// The panel's filter, parsed once per re-read.
class FileFilter {
 public:
  explicit FileFilter(const Westring& text) {
    Westring trimmed = text;
    trimmed.Trim();
    // "*" is the default of every panel: worth skipping the matcher for.
    if (trimmed.IsEmpty() || trimmed.EqualsExact(L"*")) return;
    expression_.reset(new CExpression(trimmed));
    // A broken filter from the settings file must not hide every file.
    if (!expression_->IsValid()) expression_.reset();
    now_ = CurrentTime();
  }
  bool Passes(const entry& e) const { return !expression_ || expression_->Evaluate(e, now_) == 1; }

 private:
  std::unique_ptr<CExpression> expression_;
  Timestamp now_{0, 0};
};

// The cursor back on the entry at index, on the same screen row when the
// page allows.
// A page that could show more entries than it does starts no later than
// it must: a list that fits starts on the first row.
void PlaceCursorKeepingRow(Panel& panel, int index, int rows) {
  int row = std::max(0, panel.cursorRow);
  if (rows > 0) row = std::min(row, rows - 1);
  row = std::min(row, index);
  int top = index - row;
  if (rows > 0) {
    const int page = std::max(rows, PanelLayout(panel).PageSize());
    top = std::min(top, std::max(0, panel.entries.Count() - page));
  }
  panel.top = top;
  panel.cursorRow = index - top;
}

void ClampCursor(Panel& panel) {
  const int count = panel.entries.Count();
  if (count == 0) {
    panel.top = panel.cursorRow = 0;
    return;
  }
  if (panel.cursorRow < 0 || panel.cursorRow >= count) panel.cursorRow = 0;
  if (panel.top < 0) panel.top = 0;
  if (panel.top + panel.cursorRow >= count) panel.top = count - 1 - panel.cursorRow;
}

struct ScanResult {
  int error = 0;          // 0, or what ended the scan other than its end
  bool fromFirst = false; // the error came from find-first
  bool stopped = false;   // the user's break request ended it
  bool vanished = false;  // the directory is gone
};

ScanResult Scan(Panel& panel, ScanList& list, std::atomic<int>& count, CTreeReadUpdate& tree) {
  const bool root = IsRoot(panel.directory);
  const bool showHidden = g_settings.hidden;
  const bool convertCase = IsCaseFilteredFileSystem(panel.fileSystemType, g_settings.caseFilter);
  const FileFilter filter(panel.filter);
  bool sawParent = false;

  Westring pattern = panel.directory;
  if (pattern.IsEmpty() || pattern[pattern.Length() - 1] != L'/') pattern += L'/';
  pattern += L'*';

  // A panel inside an archive scans the archive level's members instead.
  FileFinder finder;
  IArchiveLevels* levels = ArchiveLevels();
  const std::unique_ptr<IArchiveEntryReader> archiveReader =
      panel.archive && levels ? levels->NewReader() : nullptr;
  const bool inArchive = archiveReader != nullptr;
  entry* e = nullptr;
  int code = inArchive ? archiveReader->FindFirst(panel, &e)
                       : finder.FindFirst(pattern, kFindAll | kFindSeparateRecords, &e);
  ScanResult result;
  result.fromFirst = code != 0;
  int untilCheck = kBreakCheckInterval;
  while (code == 0) {
    bool keep = true;
    const bool directory = e->attributes & kAttrDirectory;
    if (e->name[0] == L'.' && e->name[1] == L'\0') {
      keep = false;
    } else if (e->name[0] == L'.' && e->name[1] == L'.' && e->name[2] == L'\0') {
      keep = !root;
      sawParent = true;
      e->sortClass = kSortClassParent;
    } else {
      if (!directory) {
        panel.directoryBytes += e->size;
        ++panel.directoryFiles;
      }
      if ((!showHidden && (e->attributes & (kAttrHidden | kAttrSystem))) || (!directory && !filter.Passes(*e)))
        keep = false;
      if (directory) tree.AddSubdirectory(*e);
      if (keep && directory && g_settings.retainCount && !(e->attributes & kAttrSymlink)) {
        uint64_t size = 0;
        if (tree.KnownSize(e->name, size)) {
          e->size = size;
          e->sizeKnown = 1;
        }
      }
      if (keep) {
        e->sortClass = SortClassOf(*e);
        if (convertCase) ConvertCase(*e);
      }
    }
    if (keep) {
      list.Add(e);
      count.store(list.Count(), std::memory_order_relaxed);
    } else {
      FreeEntry(e);
    }
    e = nullptr;
    if (--untilCheck == 0) {
      untilCheck = kBreakCheckInterval;
      if (BreakRequested()) {
        result.stopped = true;
        break;
      }
    }
    code = inArchive ? archiveReader->FindNext(&e) : finder.FindNext(&e);
  }
  if (!root && !sawParent) {
    if (entry* parent = NewParentEntry()) list.AddFirst(parent);
  }
  // A directory removed before or while it was read is simply empty.
  if (code != kFindNoMore && code != ENOENT) result.error = code;
  result.vanished = code == ENOENT;
  return result;
}

// Tags back on the names that are still there; a name-sorted copy of the
// list makes each lookup a binary search.
void RestoreTags(ScanList& list, const std::vector<KeptTag>& kept) {
  if (kept.empty()) return;
  std::vector<entry*> byName(list.Data(), list.Data() + list.Count());
  auto less = [](const entry* a, const entry* b) { return std::wcscmp(a->name, b->name) < 0; };
  std::sort(byName.begin(), byName.end(), less);
  for (const KeptTag& tag : kept) {
    auto it = std::lower_bound(byName.begin(), byName.end(), tag.name.c_str(),
                               [](const entry* a, const wchar_t* name) { return std::wcscmp(a->name, name) < 0; });
    if (it == byName.end() || std::wcscmp((*it)->name, tag.name.c_str()) != 0) continue;
    (*it)->tagged = tag.tagged;
    (*it)->tagMark = tag.tagMark;
  }
}

}  // namespace

TReReadHooks SetReReadHooks(TReReadHooks hooks) {
  TReReadHooks previous = std::move(g_hooks);
  g_hooks = std::move(hooks);
  return previous;
}

Westring ReadErrorText(int code) {
  return FromUtf8(ErrorText(code) + Estring::Printf(" (%d)", code));
}

void ReReadPanel(Panel& panel, int rows) {
  if (!panel.shown || panel.content == kPanelShowsInfo) {
    panel.needsReread = true;
    return;
  }
  panel.needsReread = false;
  panel.reading = true;
  // A panel that was never given a directory shows the root rather than
  // whatever the process's working directory is.
  if (panel.directory.IsEmpty()) panel.directory = Westring(L"/");
  // Levels the directory left, or whose archive file is gone, close here.
  if (IArchiveLevels* levels = ArchiveLevels()) levels->PrepareReread(panel);

  TMountInfo mount;
  FindMount(panel.directory, mount);
  panel.mountPoint = mount.mountPoint;
  panel.fileSystemType = mount.fileSystemType;

  if (IsTreeStyle(panel.style)) {
    ReadTreePanel(panel, rows);
    panel.reading = false;
    if (g_hooks.readFinished) g_hooks.readFinished(panel);
    return;
  }

  const bool same = !panel.lastReadDirectory.IsEmpty() && panel.directory.EqualsExact(panel.lastReadDirectory);
  Westring cursorName;
  std::vector<KeptTag> kept;
  const int previousCount = panel.entries.Count();
  if (same) {
    if (const entry* current = panel.Current()) cursorName = current->name;
    for (int i = 0; i < previousCount; ++i) {
      const entry* e = panel.entries.At(i);
      if (e->tagged || e->tagMark) kept.push_back({Westring(e->name), e->tagged, e->tagMark});
    }
  }
  panel.entries.FreeAll();
  panel.taggedCount = 0;
  panel.taggedSize = 0;
  panel.readError = 0;
  panel.directoryBytes = 0;
  panel.directoryFiles = 0;
  panel.linkTargets->FreeAll();
  panel.lastReadDirectory = panel.directory;

  std::atomic<int> count{0};
  // Destroyed (and its window closed) before any message box opens.
  std::unique_ptr<DirReadProgress> progress(new DirReadProgress(g_hooks.progressWait));
  progress->Start(&count);
  ScanList list(size_t(previousCount) + 1);
  CTreeReadUpdate tree(panel);
  const ScanResult scan = Scan(panel, list, count, tree);

  if (scan.error != 0 && scan.fromFirst && IsMoveUpError(scan.error) && !IsRoot(panel.directory)) {
    progress.reset();
    panel.reading = false;
    if (g_errorMoveDepth == 0) ReportError(ReadErrorText(scan.error), panel.directory);
    ++g_errorMoveDepth;
    GoToParentAfterError(panel, rows);
    --g_errorMoveDepth;
    return;
  }

  tree.Finish(panel.directoryBytes, scan.error == 0 && !scan.stopped && !scan.vanished);
  SortEntries(list.Data(), list.Count(), panel.sortMode);
  RestoreTags(list, kept);
  list.MoveTo(panel.entries);
  RecountTags(panel);
  progress.reset();

  if (scan.error == kFindArchiveSpecial) {
    panel.readError = scan.error;
  } else if (scan.error != 0) {
    panel.readError = scan.error;
    ReportError(ReadErrorText(scan.error), panel.directory);
  }

  const int index = cursorName.IsEmpty() ? -1 : FindEntryExact(panel, cursorName.c_str());
  if (index >= 0)
    PlaceCursorKeepingRow(panel, index, rows);
  else
    ClampCursor(panel);
  panel.reading = false;
  if (g_hooks.readFinished) g_hooks.readFinished(panel);
}
