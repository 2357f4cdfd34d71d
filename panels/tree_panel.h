// A panel in one of the tree styles (5, and 6 at full width): its entries
// are the visible nodes of the tree, one directory per line with its line
// graphics, each entry's treeNode pointing to its node. The panel's
// directory follows the cursor: it is the path of the node under it, so
// the title, the status line and the commands that take "the tree's
// current path" read it there.
//
// A panel inside an archive shows a tree of the archive's directories,
// which the panel owns and which is never saved; otherwise the tree of the
// file systems, scanned first when it is not loaded.
#pragma once

#include <memory>

#include "console/key_codes.h"
#include "core/westring.h"
#include "panels/panel_layout.h"

struct Panel;
class CArchiveLevel;
class CTree;

// A panel's tree view data (Panel::tree).
class CTreeData {
 public:
  CTree* tree = nullptr;               // what the panel shows: the set's tree or archiveTree
  std::unique_ptr<CTree> archiveTree;  // made for an archive listing
  const CArchiveLevel* archive = nullptr;  // the level archiveTree was made from
  int previousStyle = 1;               // the file-list style the Tree command goes back to
  // What the entries were built from: entries of another tree, or of an
  // older generation of it, point to nodes it no longer holds.
  const CTree* builtTree = nullptr;
  unsigned builtGeneration = 0;
};

inline bool IsTreeStyle(int style) { return style == 5 || style == 6; }

// The panel's data, made on first use; released with the panel.
CTreeData& TreeDataOf(Panel& panel);
void ReleaseTreeData(Panel& panel);

// The Tree command of the Left and Right menus: a file list goes to the
// tree style (remembering its style), a tree back to that style. The
// caller re-reads and redraws the panel.
void ToggleTreeStyle(Panel& panel);

// The re-read of a panel in a tree style: the entries rebuilt from the
// tree, the node of the panel's directory revealed (made in the tree when
// the directory is missing there) and put under the cursor, the page left
// where it was while the node is on it. rows is the page height.
void ReadTreePanel(Panel& panel, int rows);

// The path of the node under the cursor; the panel's directory when the
// panel shows no tree.
Westring TreeCurrentPath(const Panel& panel);
// Makes the panel's directory the path of the node under the cursor.
void SyncTreePanelDirectory(Panel& panel);

// Drawing of the entry rows (the frame, headings and status line are the
// panel's own).
void DrawTreeRows(Panel& panel, const TPanelLayout& layout, bool active);
void DrawTreeRow(Panel& panel, const TPanelLayout& layout, int index, bool highlighted);

// The keys a panel in a tree style takes for itself: the cursor keys,
// Grey + and Grey - (expand, collapse), Ctrl+Grey + and Ctrl+Grey - (the
// whole subtree), Alt+Up and Alt+Down (siblings), Ctrl+PgUp (the parent),
// Ctrl+R (the branch read again from the disk), and Insert and Grey *,
// which tag nothing here. False for any other key. The caller redraws.
bool HandleTreePanelKey(Panel& panel, KeyCode key, int rows);
