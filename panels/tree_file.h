// The tree data file: where it lives and how a tree is kept in it.
//
// Format (binary, no line-end translation): the tree's volume identifier
// as 4 bytes little-endian, then one line per node in pre-order (a node,
// its children, then its next sibling; siblings sorted by name): the level
// as the character '0' + level, the name in UTF-8, a line feed. The first
// line is the root.
#pragma once

#include "core/westring.h"

class CTree;

// The longest name a line gives back, in bytes; the rest of a longer line
// is dropped.
constexpr int kMaxTreeLineName = 299;

// TreeDir + "/vk2tree.dat" when TreeDir is set, else ~/.vkl/vktree.dat.
// With create, the user data directory is made (mode 0700) when missing;
// reading never makes it.
Westring TreeDataFilePath(bool create);

enum TreeFileResult {
  kTreeFileLoaded,   // read to its end
  kTreeFileMissing,  // cannot be opened
  kTreeFileForeign,  // another volume's identifier, or shorter than one
  kTreeFileDamaged,  // a bad level byte, a bad name or a cut last line:
                     // the nodes before it were kept
};

// Reads the file into tree. Missing and foreign files leave the tree with
// its root alone, not loaded; so does damage before the first directory.
// Otherwise the tree is loaded (and marked modified when damaged, so that
// the next save writes it whole). Every
// node starts with its size unknown; the root is expanded, and every node
// with expandAll. Siblings are put in name order. Levels that jump by more than one still make a child of
// the node before; the tree's own levels always grow by one.
TreeFileResult LoadTreeFile(CTree& tree, const Westring& path, bool expandAll);

// Writes tree (children sorted first) to a temporary file beside path and
// renames it over path, so that a failed write never leaves half a file
// in place of a good one. 0, or the errno of what failed; the tree is
// marked not modified only on success.
int SaveTreeFile(CTree& tree, const Westring& path);
