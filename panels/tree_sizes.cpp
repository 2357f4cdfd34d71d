/*
 * Counts the bytes, files and subdirectories below chosen directories and feeds what it learns
 * into the file-system tree. CountDirectorySize walks depth-first with an explicit stack of paths.
 * It gives each fully listed directory's node its own file bytes and syncs the node's children
 * with the names found. CalculateDirectorySizes picks the targets from the panel, runs the count
 * with a progress window and an Esc check, and writes sizes into the entries. It may end with a
 * summary message. CTreeReadUpdate lets an ordinary panel read do the same for one directory: it
 * collects names as entries arrive, answers known subtree sizes from the tree, and stores the
 * result in Finish.
 */
#include "panels/tree_sizes.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <memory>

#include "console/console.h"
#include "console/input.h"
#include "core/utf8.h"
#include "panels/column_text.h"
#include "panels/date_format.h"
#include "panels/file_finder.h"
#include "panels/panel.h"
#include "panels/selection.h"
#include "panels/tree.h"
#include "panels/tree_panel.h"
#include "panels/tree_scan.h"
#include "panels/tree_set.h"
#include "settings/settings.h"
#include "ui/win.h"

namespace {

bool IsDotName(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Compares node names with wcscmp, the same order the lower_bound in KnownSize searches with.
bool NodeNameLess(const CTreeNode* a, const CTreeNode* b) { return std::wcscmp(a->name, b->name) < 0; }

Westring Join(const Westring& directory, const wchar_t* name) {
  Westring path = directory;
  path.AddTrailingSlash();
  path += name;
  return path;
}

// Counts of the window are redrawn after this many directories.
constexpr int kRedrawInterval = 32;

// "Counting directory sizes" with the running totals, while a console
// exists.
class CountWindow {
 public:
  CountWindow() {
    if (!g_console) return;
    window_ = std::make_unique<Win>(-1, -4, 44, 5, Colour(kColourMessages), Westring(L"Directory Size"));
    window_->Show();
  }
  void Show(const TDirectorySize& count) {
    if (!window_) return;
    const wchar_t separator = CurrentDateFormat().thousandsSeparator;
    window_->ClearLine(0);
    window_->WriteCentred(0, GroupedDigits(count.bytes, separator) + L" bytes");
    window_->ClearLine(1);
    window_->WriteCentred(1, FromUtf8(Estring::Printf("%d files, %d directories", count.files, count.directories)));
    window_->ClearLine(2);
    window_->WriteCentred(2, Westring(L"Esc to stop"));
  }
  // Before a message box opens over the place it had.
  void Close() { window_.reset(); }

 private:
  std::unique_ptr<Win> window_;
};

}  // namespace

// Only a panel on a real directory, outside archives and pseudo file systems, gets a tree;
// otherwise tree_ stays null and every later call does nothing.
CTreeReadUpdate::CTreeReadUpdate(const Panel& panel) {
  if (panel.archive || panel.directory.IsEmpty() || IsPseudoFileSystem(panel.directory)) return;
  tree_ = &FileSystemTree();
  directory_ = panel.directory;
}

// Keeps only the names of real subdirectories (no files, links or dot entries), matching what the
// scan puts in the tree.
void CTreeReadUpdate::AddSubdirectory(const entry& e) {
  if (!tree_ || !(e.attributes & kAttrDirectory) || (e.attributes & kAttrSymlink) || IsDotName(e.name)) return;
  names_.emplace_back(e.name);
}

// On the first call only, the node's child list is copied into byName_ and sorted; later lookups
// are binary searches over those pointers. A missing directory node or child name answers false.
bool CTreeReadUpdate::KnownSize(const wchar_t* name, uint64_t& size) {
  if (!tree_) return false;
  if (!indexed_) {
    indexed_ = true;
    if (const CTreeNode* node = tree_->FindNode(directory_))
      for (CTreeNode* c = node->child; c; c = c->next) byName_.push_back(c);
    std::sort(byName_.begin(), byName_.end(), NodeNameLess);
  }
  auto it = std::lower_bound(byName_.begin(), byName_.end(), name,
                             [](const CTreeNode* n, const wchar_t* key) { return std::wcscmp(n->name, key) < 0; });
  if (it == byName_.end() || std::wcscmp((*it)->name, name) != 0) return false;
  // The answer and its true or false come from CTree::SubtreeSize.
  return CTree::SubtreeSize(*it, size);
}

// An incomplete read changes nothing, so a listing cut short cannot drop children. The tree is
// marked modified only when the sync changed the children.
void CTreeReadUpdate::Finish(uint64_t directoryBytes, bool complete) {
  if (!tree_ || !complete) return;
  CTreeNode* node = tree_->AddPath(directory_);
  if (!node) return;
  if (tree_->SyncChildren(node, names_)) tree_->SetModified(true);
  node->size = int64_t(directoryBytes);
}

// stop is asked before each directory is taken off the stack; when it returns true, the function
// returns false and size keeps what was counted so far.
bool CountDirectorySize(CTree* tree, const Westring& directory, TDirectorySize& size, const DirectorySizeStop& stop) {
  std::vector<Westring> work{directory};
  FileFinder finder;
  while (!work.empty()) {
    if (stop && stop(size)) return false;
    const Westring path = work.back();
    work.pop_back();
    // The start was checked by the caller: a pseudo file system met on the
    // way down is not entered.
    if (!path.EqualsExact(directory) && IsPseudoFileSystem(path)) {
      ++size.pseudo;
      continue;
    }
    // A directory counts once it is taken up, whether or not it can be listed.
    ++size.directories;
    uint64_t own = 0;
    std::vector<Westring> names;
    entry* e = nullptr;
    int code = finder.FindFirst(Join(path, L"*"), kFindAll, &e);
    for (; code == 0; code = finder.FindNext(&e)) {
      if (IsDotName(e->name)) continue;
      if (e->attributes & kAttrDirectory) {
        // A link to a directory is neither counted nor followed.
        if (e->attributes & kAttrSymlink) continue;
        names.emplace_back(e->name);
        work.push_back(Join(path, e->name));
        continue;
      }
      // Every non-directory entry, links to files included, adds its size to this directory's own
      // bytes.
      own += e->size;
      ++size.files;
    }
    finder.Close();
    size.bytes += own;
    // Bytes from a failed listing still count, but the tree is not updated from a partial listing.
    if (code != kFindNoMore && code != ENOENT) {
      ++size.unreadable;
      continue;
    }
    // With a null tree (a link target) only the totals grow. Each node gets its own bytes, not its
    // subtree's: a directory with a 100-byte file and a subdirectory holding a 50-byte file stores
    // 100 and 50.
    if (!tree) continue;
    if (CTreeNode* node = tree->AddPath(path)) {
      if (tree->SyncChildren(node, names)) tree->SetModified(true);
      node->size = int64_t(own);
    }
  }
  return true;
}

// True only when at least one target was counted to the end. Archives and panels not showing files
// return false before any counting.
bool CalculateDirectorySizes(Panel& panel, bool currentOnly) {
  if (panel.archive || panel.content != kPanelShowsFiles) return false;
  const bool treeStyle = IsTreeStyle(panel.style);
  // The directories to count, with the entries that show them.
  std::vector<std::pair<Westring, entry*>> targets;
  if (treeStyle) {
    targets.emplace_back(TreeCurrentPath(panel), nullptr);
  } else {
    // Directories, links to directories included, but not the ".." entry.
    auto wanted = [](const entry* e) {
      return (e->attributes & kAttrDirectory) && !(e->name[0] == L'.' && e->name[1] == L'.' && e->name[2] == L'\0');
    };
    if (currentOnly) {
      entry* e = panel.Current();
      if (e && wanted(e)) targets.emplace_back(Join(panel.directory, e->name), e);
    } else {
      // With any entry tagged only tagged directories are counted; with none, every directory of
      // the panel.
      bool anyTagged = false;
      for (int i = 0; i < panel.entries.Count(); ++i) anyTagged = anyTagged || panel.entries.At(i)->tagged;
      for (int i = 0; i < panel.entries.Count(); ++i) {
        entry* e = panel.entries.At(i);
        if (wanted(e) && (!anyTagged || e->tagged)) targets.emplace_back(Join(panel.directory, e->name), e);
      }
    }
  }
  if (targets.empty()) return false;

  CTree* tree = &FileSystemTree();
  CountWindow window;
  int untilRedraw = 0;
  bool stopped = false;
  // Redraws the window on the first call and on every 32nd after. The count stops only when a key
  // is waiting and CheckEscape accepts it.
  auto stop = [&](const TDirectorySize& count) {
    if (--untilRedraw <= 0) {
      untilRedraw = kRedrawInterval;
      window.Show(count);
    }
    if (!g_console || !KeyPressed() || !CheckEscape()) return false;
    stopped = true;
    return true;
  };
  TDirectorySize total;
  int counted = 0;
  for (auto& [path, e] : targets) {
    // A target on a pseudo file system is skipped here; CountDirectorySize relies on this, since
    // it does not test its start.
    if (IsPseudoFileSystem(path)) {
      ++total.pseudo;
      continue;
    }
    TDirectorySize one;
    // What lies behind a link to a directory is no part of the tree here.
    const bool link = e && (e->attributes & kAttrSymlink);
    const bool complete = CountDirectorySize(link ? nullptr : tree, path, one, stop);
    total.bytes += one.bytes;
    total.files += one.files;
    total.directories += one.directories;
    total.unreadable += one.unreadable;
    total.pseudo += one.pseudo;
    // A stopped count keeps its partial totals but gives no size to its entry and ends the loop.
    if (!complete) break;
    ++counted;
    // Tree-style targets have no entry, so only the totals and the tree receive their size.
    if (e) {
      e->size = one.bytes;
      e->sizeKnown = 1;
    }
  }
  RecountTags(panel);
  window.Close();

  const bool problem = total.unreadable > 0 || total.pseudo > 0;
  // After Esc no message is shown. A list-style count without problems shows its total only when
  // sizeCountPause is set; a tree style always does. For example, three clean targets in a file
  // list with the setting off return true silently.
  if (stopped || !(g_settings.sizeCountPause || problem || treeStyle)) return counted > 0;
  const wchar_t separator = CurrentDateFormat().thousandsSeparator;
  // Plurals follow the counts, e.g. "1 file and 2 directories".
  Westring message = GroupedDigits(total.bytes, separator) +
                     FromUtf8(Estring::Printf(" bytes in %d file%s and %d director%s", total.files,
                                              total.files == 1 ? "" : "s", total.directories,
                                              total.directories == 1 ? "y" : "ies"));
  if (total.unreadable > 0)
    message += FromUtf8(Estring::Printf("\n%d director%s could not be read", total.unreadable,
                                        total.unreadable == 1 ? "y" : "ies"));
  if (total.pseudo > 0)
    message += FromUtf8(Estring::Printf("\n%d director%s of /proc-like file systems not counted", total.pseudo,
                                        total.pseudo == 1 ? "y" : "ies"));
  // The detail is the single path, or the number of targets when there were several.
  const Westring detail = targets.size() == 1 ? targets[0].first
                                              : FromUtf8(Estring::Printf("%d directories", int(targets.size())));
  // Unreadable or skipped directories make the summary a problem report; otherwise it is an
  // informational result.
  if (problem)
    ReportTreeProblem(message, detail);
  else
    InformTreeResult(Westring(L"Directory Size"), message, detail);
  return counted > 0;
}
