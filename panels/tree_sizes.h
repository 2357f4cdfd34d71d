// Directory sizes: what a re-read of a directory teaches the tree (its
// subdirectories and the bytes of its files), the sizes the tree gives
// back to a panel's subdirectories with RetainCount, and the count of a
// whole directory tree's size (F3 on a directory, Ctrl+Q).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/westring.h"

struct Panel;
struct entry;
class CTree;
class CTreeNode;

// One re-read's exchange with the tree of the file systems. Does nothing
// for a panel inside an archive and for directories of pseudo file
// systems, whose subdirectories come and go.
class CTreeReadUpdate {
 public:
  explicit CTreeReadUpdate(const Panel& panel);
  CTreeReadUpdate(const CTreeReadUpdate&) = delete;
  CTreeReadUpdate& operator=(const CTreeReadUpdate&) = delete;

  // Every directory the scan returns, kept or not (symbolic links and the
  // dot names are passed over here).
  void AddSubdirectory(const entry& e);
  // With RetainCount, the whole size the tree knows for the subdirectory
  // name of the directory read; false when some part of it is unknown.
  bool KnownSize(const wchar_t* name, uint64_t& size);
  // After the scan: when it read the whole directory, the node's children
  // follow the subdirectories found and its size becomes directoryBytes.
  void Finish(uint64_t directoryBytes, bool complete);

 private:
  CTree* tree_ = nullptr;
  Westring directory_;
  std::vector<Westring> names_;
  // The node's children by name, made on the first KnownSize.
  std::vector<CTreeNode*> byName_;
  bool indexed_ = false;
};

struct TDirectorySize {
  uint64_t bytes = 0;   // of every file that is not a directory
  int files = 0;
  int directories = 0;  // read, the first one included
  int unreadable = 0;   // could not be listed (permissions, a path too long)
  int pseudo = 0;       // on pseudo file systems, not entered
};

// Asked between two directories with what was counted so far; true stops.
using DirectorySizeStop = std::function<bool(const TDirectorySize& count)>;

// Adds the size of the directory tree at directory to size: every file
// below it, hidden ones included; symbolic links to directories are not
// followed (a link to a file counts its target, as a re-read does). Each
// directory read whole gets its size and children in tree when tree is not
// null. False when stop ended it.
bool CountDirectorySize(CTree* tree, const Westring& directory, TDirectorySize& size, const DirectorySizeStop& stop);

// F3 on a directory (currentOnly) and Ctrl+Q: the size of the directory
// under the cursor, or of the tagged directories (every directory when
// none is tagged), goes into each entry with sizeKnown; the tagged size
// follows. In the tree styles the directory under the cursor is counted.
// With SizeCountPause, or when something could not be counted, a message
// shows the totals. Esc stops the count. Nothing happens inside an
// archive. Returns whether anything was counted.
bool CalculateDirectorySizes(Panel& panel, bool currentOnly);
