// Showing a tree: the text of one node's line, the list of visible nodes
// with its keys, and the " Directory Tree " dialog (Alt+F10, and the
// F10-Tree choosers of the copy and link dialogs).
//
// Keys of the views: Up, Down, PgUp, PgDn, Home and End move; Alt+Up and
// Alt+Down go to the previous and next sibling (Alt+Up from a first child
// to its parent; Alt+Down from a last child to the next sibling of the
// nearest ancestor that has one); Grey + and Grey - expand and collapse the
// node under the cursor, Ctrl+Grey + and Ctrl+Grey - its whole subtree;
// Right expands (or steps into the first child) and Left collapses (or
// steps out to the parent); Ctrl+R reads the branch under the cursor from
// the disk again. In the dialog typed characters search (a name that
// begins with the text, ignoring case, anywhere in the tree: the path to
// it opens) and Ctrl+Enter goes to the next match.
#pragma once

#include <vector>

#include "core/westring.h"

class CTree;
class CTreeNode;

// The cell that stands first on a line whose path was cut on the left.
constexpr wchar_t kTreeCutLeft = 0x11;

// One line of a tree view, exactly width cells: for each ancestor below
// the root "│  " when it has a next sibling, else blanks; then "├──" or
// "└──" for the node ('►' as the last cell when the node is collapsed and
// has children), then the name. Lines too deep for the width lose the
// left part of their graphics; a name too long is cut with the cut
// marker in its last cell. nameColumn, when given, receives the cell where
// the name starts.
Westring TreeLineText(const CTreeNode* node, int width, int* nameColumn = nullptr);

// Where a movement key of the views takes the cursor from node; null when
// key is not one of them or leads nowhere. Alt+Up, Alt+Down and Left's
// step to the parent; the other cursor keys are the list's own.
CTreeNode* SiblingMove(CTreeNode* node, unsigned key);

// The node after node in pre-order (wrapping to the root) whose name begins
// with text, ignoring case; node itself counts when includeStart. Null
// when none does.
CTreeNode* FindTreeMatch(const CTree& tree, CTreeNode* node, const Westring& text, bool includeStart);

// The dialog over the panel of side (0 left, 1 right), width cells wide (0:
// half the screen less 2), the cursor on start (or the nearest directory
// the tree has). The tree of the file systems is scanned first when it is
// not loaded. True with chosen set after Enter; false after Esc or when
// the scan was abandoned.
bool RunTreeView(int side, const Westring& start, Westring& chosen, int width = 0);
