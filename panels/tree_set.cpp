/*
 * Keeps one sorted set of directory trees keyed by drive character and volume identifier, and
 * routes the file commands' directory changes into the tree of the whole hierarchy. FileSystemTree
 * goes through TreeSet().Get, which makes a missing tree, inserts it and tries the data file once.
 * ScannedFileSystemTree adds a disk scan when nothing was loaded. Problems and results go to the
 * replaceable hooks in g_hooks, or to a message box when there are no hooks and a console exists.
 * The directory callbacks update nodes of the file-system tree and mark it modified, and
 * SaveModifiedTrees writes such trees back.
 */
#include "panels/tree_set.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "console/console.h"
#include "core/error_text.h"
#include "core/utf8.h"
#include "panels/path_parts.h"
#include "panels/tree_file.h"
#include "panels/tree_scan.h"
#include "settings/settings.h"
#include "ui/message_box.h"

namespace {

// Everything here runs on the engine thread.
TTreeHooks g_hooks;

// Each path the directory callbacks receive is normalised with "/" as its base before it is looked
// up or added.
Westring Normalised(const Westring& path) { return NormalisePath(Westring(L"/"), path); }

}  // namespace

// Orders keys by drive character first, then by volume identifier, so two volumes with the same
// drive character are two trees.
int CTreeSet::CompareKeys(const TTreeKey& a, const TTreeKey& b) const {
  if (a.drive != b.drive) return a.drive < b.drive ? -1 : 1;
  if (a.volume != b.volume) return a.volume < b.volume ? -1 : 1;
  return 0;
}

// The unique_ptr holds a newly made tree until Insert returns 0. On any other result the tree is
// freed and null is returned.
CTree* CTreeSet::Get(const TTreeKey& key) {
  CTree* tree = Find(key);
  if (!tree) {
    auto made = std::make_unique<CTree>(key.drive, key.volume);
    tree = made.get();
    if (Insert(made.get()) != 0) return nullptr;
    static_cast<void>(made.release());  // the set owns it now
  }
  // LoadTried is set before the load, so a tree whose file was missing or damaged is not read
  // again and nodes added during this run are kept.
  if (!tree->LoadTried() && !tree->IsLoaded()) {
    tree->SetLoadTried(true);
    LoadTreeReporting(*tree);
  }
  return tree;
}

// The caller's unique_ptr owns tree until the insert succeeds. An older tree of the same key is
// deleted after DetachCurrent.
CTree* CTreeSet::Adopt(std::unique_ptr<CTree> tree) {
  if (CTree* old = Find(tree->Key())) {
    DetachCurrent();
    delete old;
  }
  CTree* adopted = tree.get();
  if (Insert(tree.get()) != 0) return nullptr;
  static_cast<void>(tree.release());  // the set owns it now
  return adopted;
}

// A function-local static, made on the first call and shared for the rest of the run.
CTreeSet& TreeSet() {
  static CTreeSet set;
  return set;
}

// Computed once on the first call and cached. A failed statvfs or stat contributes 0 for its part.
uint32_t RootVolumeIdentifier() {
  static const uint32_t identifier = [] {
    struct statvfs status;
    struct stat root;
    const uint64_t fsid = statvfs("/", &status) == 0 ? uint64_t(status.f_fsid) : 0;
    const uint64_t device = stat("/", &root) == 0 ? uint64_t(root.st_dev) : 0;
    // Both the device and the file system's own identifier: a new file
    // system on the same device, or the same identifier on another device
    // (a copied image), is another tree.
    const uint64_t id = fsid ^ (device * 0x9E3779B97F4A7C15ull);
    // Folds the 64-bit mix into 32 bits by XORing the high half into the low half, e.g.
    // 0x0000000100000002 gives 0x00000003.
    return uint32_t(id ^ (id >> 32));
  }();
  return identifier;
}

TTreeKey FileSystemTreeKey() { return TTreeKey{L'/', RootVolumeIdentifier()}; }

// The fallback tree is adopted without the data-file load that Get performs.
CTree& FileSystemTree() {
  CTree* tree = TreeSet().Get(FileSystemTreeKey());
  // Get fails only when memory runs out; the tree is still needed.
  if (!tree) tree = TreeSet().Adopt(std::make_unique<CTree>(L'/', RootVolumeIdentifier()));
  return *tree;
}

// Null only when the whole scan was abandoned; that leaves the tree reset and not loaded, so the
// next call scans again.
CTree* ScannedFileSystemTree() {
  CTree& tree = FileSystemTree();
  if (tree.IsLoaded()) return &tree;
  return ScanTreeWithProgress(tree) ? &tree : nullptr;
}

// Returns the old hooks, so a test can restore them by passing the result back.
TTreeHooks SetTreeHooks(TTreeHooks hooks) {
  TTreeHooks previous = std::move(g_hooks);
  g_hooks = std::move(hooks);
  return previous;
}

// A report hook takes precedence; with no hook and no console, the problem is dropped.
void ReportTreeProblem(const Westring& message, const Westring& detail) {
  if (g_hooks.report) {
    g_hooks.report(message, detail);
    return;
  }
  if (g_console) MessageBox(Westring(L"Error"), message, detail, kAnswersOk, kMessageError);
}

// The inform hook receives no title: the title appears only in the fallback message box.
void InformTreeResult(const Westring& title, const Westring& message, const Westring& detail) {
  if (g_hooks.inform) {
    g_hooks.inform(message, detail);
    return;
  }
  if (g_console) MessageBox(title, message, detail, kAnswersOk);
}

// Only kTreeFileDamaged is reported; any other result of the load passes silently.
void LoadTreeReporting(CTree& tree) {
  const Westring path = TreeDataFilePath(false);
  if (LoadTreeFile(tree, path, g_settings.expandedTrees) == kTreeFileDamaged)
    ReportTreeProblem(Westring(L"The tree data file is damaged; the directories after the damage are missing:"),
                      path);
}

// A tree that is not loaded, or that a panel owns, counts as success without anything being
// written.
bool SaveTreeReporting(CTree& tree) {
  if (!tree.IsLoaded() || tree.IsPanelOwned()) return true;
  const Westring path = TreeDataFilePath(true);
  const int error = SaveTreeFile(tree, path);
  if (error == 0) return true;
  ReportTreeProblem(Westring(L"Error writing tree data file:") + L" " +
                        FromUtf8(ErrorText(error) + Estring::Printf(" (%d)", error)),
                    path);
  return false;
}

// A failed save is reported for that tree and does not stop the loop.
void SaveModifiedTrees() {
  CTreeSet& set = TreeSet();
  for (int i = 0; i < set.Count(); ++i) {
    CTree* tree = set.At(i);
    if (tree->IsModified()) SaveTreeReporting(*tree);
  }
}

void TreeDirectoryCreated(const Westring& path) {
  CTree& tree = FileSystemTree();
  if (tree.AddPath(Normalised(path))) tree.SetModified(true);
}

// The root is never removed, and a path missing from the tree changes nothing.
void TreeDirectoryRemoved(const Westring& path) {
  CTree& tree = FileSystemTree();
  CTreeNode* node = tree.FindNode(Normalised(path));
  if (!node || node == tree.Root()) return;
  tree.Remove(node);
  tree.SetModified(true);
}

void TreeDirectoryMoved(const Westring& from, const Westring& to) {
  CTree& tree = FileSystemTree();
  // A move across file systems copies and removes: the source may be gone
  // from the tree already.
  if (!tree.Move(Normalised(from), Normalised(to))) TreeDirectoryCreated(to);
  tree.SetModified(true);
}

// When Copy fails, the destination is still added as a plain path, as for a move.
void TreeDirectoryCopied(const Westring& from, const Westring& to) {
  CTree& tree = FileSystemTree();
  if (!tree.Copy(Normalised(from), Normalised(to))) TreeDirectoryCreated(to);
  tree.SetModified(true);
}

TreeCacheHooks g_treeCacheHooks;

// Until this runs the hook functions are empty, so the file commands tell the tree nothing.
void InstallTreeCacheHooks() {
  g_treeCacheHooks.directoryCreated = TreeDirectoryCreated;
  g_treeCacheHooks.directoryRemoved = TreeDirectoryRemoved;
  g_treeCacheHooks.directoryMoved = TreeDirectoryMoved;
  g_treeCacheHooks.directoryCopied = TreeDirectoryCopied;
}
