/*
 * Drives the tree style of a panel. The panel's CTreeData picks a tree: an archive's directory
 * tree built from its listing, the scanned file-system tree, or FileSystemTree. The visible nodes
 * of that tree become the panel's entries, each pointing to its node, and panel.directory follows
 * the node under the cursor. Because entries hold raw node pointers, builtTree and builtGeneration
 * record which tree and generation they came from. CurrentNode trusts a pointer only while these
 * match, and DrawTreeRows rebuilds the list when they do not. Keys expand or collapse nodes, move
 * among siblings or to the parent, or re-read a branch.
 */
#include "panels/tree_panel.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "panels/archive_levels.h"
#include "panels/cursor_motion.h"
#include "panels/entry.h"
#include "panels/panel.h"
#include "panels/panel_view.h"
#include "panels/tree.h"
#include "panels/tree_scan.h"
#include "panels/tree_set.h"
#include "panels/tree_view.h"
#include "settings/settings.h"

namespace {

constexpr KeyCode kAltUp = 0x10098, kAltDown = 0x100A0;
constexpr KeyCode kCtrlGreyPlus = 0x10090, kCtrlGreyMinus = 0x1008E;
constexpr KeyCode kCtrlR = 0x12;

bool EntriesCurrent(const Panel& panel) {
  const CTreeData* data = panel.tree;
  // Entries are valid only if they were built from this very tree object in its current
  // generation; after a Reset their node pointers refer to a released pool.
  return data && data->tree && data->builtTree == data->tree && data->builtGeneration == data->tree->Generation();
}

// The directories of the panel's innermost archive as a tree rooted at the
// archive file's path; made again when the level or its listing changed.
CTree* ArchiveTree(Panel& panel) {
  CTreeData& data = TreeDataOf(panel);
  const CArchiveLevel& level = *panel.archive;
  const IArchiveLevels& levels = *ArchiveLevels();
  // The cached tree is reused only for the same level object, the same archive path and an
  // unchanged listing; otherwise a new one is built and the old one is released.
  if (data.archiveTree && data.archive == &level && data.archiveTree->RootPath().EqualsExact(levels.Path(level)) &&
      !levels.HasChanged(level))
    return data.archiveTree.get();
  // A panel-owned tree on '/' with volume 0, so it is never saved as a file-system tree.
  auto tree = std::make_unique<CTree>(L'/', 0, levels.Path(level), true);
  levels.ForEachDirectory(level, [&tree](const wchar_t* directory) {
    // Paths are added unsorted and sorted once afterwards, which is cheaper than resorting
    // siblings on every insert.
    tree->AddPath(tree->RootPath() + L"/" + directory, false);
  });
  tree->SortChildren();
  if (g_settings.expandedTrees) CTree::SetExpanded(tree->Root(), true, true);
  tree->SetLoaded(true);
  data.archiveTree = std::move(tree);
  data.archive = &level;
  return data.archiveTree.get();
}

// The entries made again from the visible nodes, the cursor on node.
void BuildEntries(Panel& panel, CTreeNode* node, int rows) {
  CTreeData& data = TreeDataOf(panel);
  std::vector<CTreeNode*> visible;
  data.tree->VisibleNodes(visible);
  // Tags on the old list mean nothing for the new one, so the counts are cleared with the entries.
  panel.entries.FreeAll();
  panel.taggedCount = 0;
  panel.taggedSize = 0;
  int index = 0;
  for (CTreeNode* n : visible) {
    entry* e = NewEntry(n->name);
    // On a failed allocation the list stops short; a node that is not among the visible ones
    // leaves the cursor on entry 0.
    if (!e) break;
    e->attributes = kAttrDirectory;
    e->sortClass = kSortClassDirectory;
    e->mtime = kUnknownTime;
    e->treeNode = n;
    if (n == node) index = panel.entries.Count();
    panel.entries.Append(e);
  }
  // These are set before SyncTreePanelDirectory, whose CurrentNode call checks them; set after,
  // the directory would not follow the cursor.
  data.builtTree = data.tree;
  data.builtGeneration = data.tree->Generation();
  // The page stays where it was while the node is on it.
  const TCursorPlace place = PlaceCursor(panel.top, index, panel.entries.Count(), rows);
  panel.top = place.top;
  panel.cursorRow = place.row;
  SyncTreePanelDirectory(panel);
}

CTreeNode* CurrentNode(const Panel& panel) {
  const entry* e = panel.Current();
  return e && EntriesCurrent(panel) ? e->treeNode : nullptr;
}

// A non-positive rows means the count is taken from the panel's layout.
int Rows(const Panel& panel, int rows) { return rows > 0 ? rows : PanelLayout(panel).rows; }

}  // namespace

CTreeData& TreeDataOf(Panel& panel) {
  // The data is made on first use and belongs to the panel until ReleaseTreeData deletes it.
  if (!panel.tree) panel.tree = new CTreeData;
  return *panel.tree;
}

void ReleaseTreeData(Panel& panel) {
  if (!panel.tree) return;
  delete panel.tree;
  panel.tree = nullptr;
}

void ToggleTreeStyle(Panel& panel) {
  CTreeData& data = TreeDataOf(panel);
  if (IsTreeStyle(panel.style)) {
    // Leaving the tree style first moves panel.directory to the node under the cursor, so the file
    // list opens there; a stored tree style falls back to Full.
    SyncTreePanelDirectory(panel);
    panel.style = IsTreeStyle(data.previousStyle) ? kPanelFull : data.previousStyle;
  } else {
    data.previousStyle = panel.style;
    panel.style = kPanelTree;
  }
  panel.top = 0;
  panel.cursorRow = 0;
  panel.quickSearch.Clear();
  // Neither list's names, tags or cursor mean anything to the other.
  panel.lastReadDirectory.Clear();
}

void ReadTreePanel(Panel& panel, int rows) {
  CTreeData& data = TreeDataOf(panel);
  CTree* tree = nullptr;
  if (panel.archive && ArchiveLevels()) {
    tree = ArchiveTree(panel);
  } else {
    tree = ScannedFileSystemTree();
    // An abandoned scan leaves the root alone to show.
    if (!tree) tree = &FileSystemTree();
  }
  data.tree = tree;
  panel.readError = 0;
  // The tree style shows no directory totals or read error, so these are zeroed.
  panel.directoryBytes = 0;
  panel.directoryFiles = 0;
  panel.lastReadDirectory.Clear();
  // The lookup falls back in turn: the exact node, a node added for the path (outside archives
  // only), the nearest listed ancestor, then the root. Reveal then makes the chosen node visible
  // so BuildEntries can place the cursor on it.
  CTreeNode* node = tree->FindNode(panel.directory);
  // A directory made behind the tree's back joins it; inside an archive the
  // nearest directory it lists serves.
  if (!node && !panel.archive) node = tree->AddPath(panel.directory);
  if (!node) node = tree->NearestNode(panel.directory);
  if (!node) node = tree->Root();
  CTree::Reveal(node);
  BuildEntries(panel, node, Rows(panel, rows));
}

Westring TreeCurrentPath(const Panel& panel) {
  if (!IsTreeStyle(panel.style)) return panel.directory;
  const CTreeNode* node = CurrentNode(panel);
  // Outside the tree style, or with stale entries, the panel's own directory is returned.
  return node ? panel.tree->tree->PathOf(node) : panel.directory;
}

void SyncTreePanelDirectory(Panel& panel) {
  if (!IsTreeStyle(panel.style)) return;
  if (const CTreeNode* node = CurrentNode(panel)) panel.directory = panel.tree->tree->PathOf(node);
}

void DrawTreeRow(Panel& panel, const TPanelLayout& layout, int index, bool highlighted) {
  // k is the screen row; rows scrolled out of view are not drawn.
  const int k = index - panel.top;
  if (!g_console || k < 0 || k >= layout.rows) return;
  const int width = layout.InsideWidth();
  if (width <= 0) return;
  const Attribute plain = Colour(kColourPanel);
  const entry* e = panel.entries.At(index);
  CellString cells;
  cells.Reserve(width);
  if (e && e->treeNode) {
    int nameColumn = 0;
    const Westring text = TreeLineText(e->treeNode, width, &nameColumn);
    const Attribute name = EntryAttribute(*e, highlighted, nullptr);
    // Only the name part of the row takes the entry's colour and highlight, clipped at the width;
    // with nameColumn 6 and the name "docs", cells 6 to 9 are coloured.
    const int nameEnd = std::min(width, nameColumn + int(std::wcslen(e->treeNode->name)));
    for (int i = 0; i < width; ++i) cells.Append(Cell{text[i], i >= nameColumn && i < nameEnd ? name : plain});
  } else {
    // Rows past the end of the list are drawn as blanks.
    for (int i = 0; i < width; ++i) cells.Append(Cell{L' ', plain});
  }
  g_console->WriteCells(layout.InsideLeft(), TPanelLayout::kFirstRowLine + k, cells);
}

void DrawTreeRows(Panel& panel, const TPanelLayout& layout, bool active) {
  // Entries of an older generation of the tree point to nodes it no longer
  // holds: the list is made again from what the tree holds now.
  if (panel.entries.Count() > 0 && !EntriesCurrent(panel) && panel.tree && panel.tree->tree) {
    CTreeNode* node = panel.tree->tree->NearestNode(panel.directory);
    if (!node) node = panel.tree->tree->Root();
    CTree::Reveal(node);
    BuildEntries(panel, node, layout.rows);
  }
  const int current = panel.CurrentIndex();
  for (int k = 0; k < layout.rows; ++k) {
    const int index = panel.top + k;
    // The highlight appears only on the active panel.
    DrawTreeRow(panel, layout, index, active && index == current && panel.Current() != nullptr);
  }
}

bool HandleTreePanelKey(Panel& panel, KeyCode key, int rows) {
  // Outside the tree style, false lets the caller handle the key.
  if (!IsTreeStyle(panel.style)) return false;
  switch (key) {
    case KC_INSERT:
    case KC_GREY_STAR:
      // Tagging keys are swallowed, since tree entries cannot be tagged.
      return true;
    case KC_UP:
    case KC_DOWN:
    case KC_PGUP:
    case KC_PGDN:
    case KC_HOME:
    case KC_END:
      HandleCursorKey(panel, key);
      SyncTreePanelDirectory(panel);
      return true;
    default:
      break;
  }
  CTreeNode* node = CurrentNode(panel);
  CTreeData& data = TreeDataOf(panel);
  switch (key) {
    case KC_GREY_PLUS:
    case KC_GREY_MINUS:
    case kCtrlGreyPlus:
    case kCtrlGreyMinus:
      if (!node) return true;
      // Plain grey plus and minus change one node; the Ctrl variants change the whole subtree. The
      // list is rebuilt because the visible nodes change.
      CTree::SetExpanded(node, key == KC_GREY_PLUS || key == kCtrlGreyPlus,
                         key == kCtrlGreyPlus || key == kCtrlGreyMinus);
      BuildEntries(panel, node, Rows(panel, rows));
      return true;
    case kAltUp:
    case kAltDown:
    case KC_CTRL_PGUP: {
      CTreeNode* target = key == KC_CTRL_PGUP ? (node ? node->parent : nullptr) : SiblingMove(node, key);
      if (!target) return true;
      // The target is searched among the entries; a sibling or parent of a visible node is itself
      // visible, so the search finds it.
      for (int i = 0; i < panel.entries.Count(); ++i)
        if (panel.entries.At(i)->treeNode == target) {
          SetPanelCursor(panel, i);
          break;
        }
      SyncTreePanelDirectory(panel);
      return true;
    }
    case kCtrlR:
      // The branch under the cursor is read from the disk again (an
      // archive's tree from its listing).
      if (data.tree && data.tree->IsPanelOwned()) {
        data.archiveTree.reset();
        data.archive = nullptr;
      } else if (data.tree && node) {
        ScanTreeWithProgress(*data.tree, data.tree->PathOf(node));
      }
      // The entries are rebuilt from the possibly reset tree, so no stale node pointer survives.
      ReadTreePanel(panel, rows);
      return true;
    default:
      return false;
  }
}
