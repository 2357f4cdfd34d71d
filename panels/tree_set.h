// The trees of the file systems, kept for the whole run in one sorted set:
// made and loaded from the data file on first use, saved when they
// changed, and kept up to date by the file operations through their tree
// cache hooks.
#pragma once

#include <functional>
#include <memory>

#include "core/sorted_collection.h"
#include "core/westring.h"
#include "panels/tree.h"

class CTreeSet : public TSortedCollection<CTree, TTreeKey> {
 public:
  // The tree of key, made on the first request and loaded from the data
  // file then (once: a tree that found no file is not read again, so that
  // what the run has added to it stays).
  CTree* Get(const TTreeKey& key);
  // Puts tree in, replacing one of the same key; returns it.
  CTree* Adopt(std::unique_ptr<CTree> tree);

 protected:
  const TTreeKey& KeyOf(const CTree* item) const override { return item->Key(); }
  int CompareKeys(const TTreeKey& a, const TTreeKey& b) const override;
};

// The one set of the program.
CTreeSet& TreeSet();

// A number that stays the same for the file system holding "/" from run to
// run: its device number and its file-system id (ext4 and most disk file
// systems derive it from their UUID) folded together into 32 bits.
uint32_t RootVolumeIdentifier();
// Every path of this system starts with '/', the drive character, and the
// whole directory hierarchy is one tree: this is its key.
TTreeKey FileSystemTreeKey();
// The tree of the directory hierarchy, loaded on first use.
CTree& FileSystemTree();
// The same, scanned first (with the window) when it is not loaded; null
// when the user abandoned the scan.
CTree* ScannedFileSystemTree();

// Loads tree from the data file; a damaged file is reported.
void LoadTreeReporting(CTree& tree);
// Saves a loaded tree of the set; a panel's own tree and one not loaded
// are never saved. A failure shows "Error writing tree data file:" with
// the system's text and " (code)", and the tree stays modified. True
// unless writing failed.
bool SaveTreeReporting(CTree& tree);
// Every modified tree of the set, saved: at the end of the run.
void SaveModifiedTrees();

// What the directory tree tells the user, replaceable for tests. Null: a
// message box (nothing without a console).
struct TTreeHooks {
  // A problem: the "Errors" colour.
  std::function<void(const Westring& message, const Westring& detail)> report;
  // A result the user asked for (directory sizes): the "Messages" colour.
  std::function<void(const Westring& message, const Westring& detail)> inform;
};
// Installs hooks; returns the previous ones.
TTreeHooks SetTreeHooks(TTreeHooks hooks);
void ReportTreeProblem(const Westring& message, const Westring& detail);
void InformTreeResult(const Westring& title, const Westring& message, const Westring& detail);

// Where the directory tree cache learns of directories that the file
// commands made, removed, moved and copied. Empty until
// InstallTreeCacheHooks fills it, so that the commands can run without a
// tree (tests switch it off again).
struct TreeCacheHooks {
  std::function<void(const Westring& path)> directoryCreated;
  std::function<void(const Westring& path)> directoryRemoved;
  std::function<void(const Westring& from, const Westring& to)> directoryMoved;
  std::function<void(const Westring& from, const Westring& to)> directoryCopied;
};
extern TreeCacheHooks g_treeCacheHooks;

// The file operations tell the set of directories made, removed, moved and
// copied; the nodes follow and the tree is marked modified.
void InstallTreeCacheHooks();
void TreeDirectoryCreated(const Westring& path);
void TreeDirectoryRemoved(const Westring& path);
void TreeDirectoryMoved(const Westring& from, const Westring& to);
void TreeDirectoryCopied(const Westring& from, const Westring& to);
