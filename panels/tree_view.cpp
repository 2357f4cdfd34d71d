/*
 * Shows a tree of directory nodes as a list of fixed-width text lines inside a dialog, where the
 * user moves, expands, collapses, searches and re-reads it. CTreeList keeps visible_, the nodes
 * the tree now shows, and rebuilds it after each change of expansion, putting the cursor back on
 * the node it was on. TreeLineText draws each visible node, and SiblingMove and FindTreeMatch
 * choose where keys and the search take the cursor. RunTreeView sizes the dialog, opens the list
 * at the node nearest the start path and gives back the path of the node picked.
 */
#include "panels/tree_view.h"

#include <algorithm>

#include "console/console.h"
#include "core/case_table.h"
#include "panels/column_text.h"
#include "panels/tree.h"
#include "panels/tree_scan.h"
#include "panels/tree_set.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

namespace {

constexpr wchar_t kVertical = 0x2502;     // │
constexpr wchar_t kHorizontal = 0x2500;   // ─
constexpr wchar_t kBranch = 0x251C;       // ├
constexpr wchar_t kLastBranch = 0x2514;   // └
constexpr wchar_t kCollapsed = 0x25BA;    // ►
// Each ancestor below the root takes three cells: a node with two such ancestors has six cells of
// columns, then its own three connector cells, so its name starts at cell 9.
constexpr int kCellsPerLevel = 3;

constexpr KeyCode kAltUp = 0x10098, kAltDown = 0x100A0;
constexpr KeyCode kCtrlGreyPlus = 0x10090, kCtrlGreyMinus = 0x1008E;
constexpr KeyCode kCtrlR = 0x12;

// An empty prefix matches every name; a name that ends before the prefix does not match.
bool StartsWithNoCase(const wchar_t* name, const Westring& prefix) {
  for (int i = 0; i < prefix.Length(); ++i) {
    if (name[i] == L'\0') return false;
    if (CaseToLower(name[i]) != CaseToLower(prefix[i])) return false;
  }
  return true;
}

// The list of visible nodes, its keys, the search, and a status line under
// it: the search text with its hint, or the path under the cursor.
class CTreeList : public ListBoxBase {
 public:
  // Reveal runs before Rebuild so the ancestors of start are open and start is in visible_;
  // otherwise the cursor would fall back to item 0.
  CTreeList(Dialog* dialog, int width, int rows, CTree& tree, CTreeNode* start)
      : ListBoxBase(dialog, 0, 0, kNewGroup, width, rows, 0, nullptr, kListBoxEnterToDialog), tree_(tree) {
    CTree::Reveal(start);
    Rebuild(start);
  }

  // Null when the list is empty or the cursor is outside visible_, and then HandleTreeKey passes
  // every key on to the list.
  CTreeNode* Node() const {
    const int index = CursorItem();
    return index >= 0 && index < int(visible_.size()) ? visible_[size_t(index)] : nullptr;
  }

  Westring GetItemText(int index) const override {
    return index >= 0 && index < int(visible_.size()) ? TreeLineText(visible_[size_t(index)], Width())
                                                      : Westring();
  }

  bool HandleEvent(UIEvent& event) override {
    if (event.kind == UIEvent::kKey && HandleTreeKey(event)) return true;
    // Any other key, except Enter and Esc, ends the search before the list handles it, so moving
    // with Up or PgDn clears the search text.
    if (event.kind == UIEvent::kKey && event.code != KC_ENTER && event.code != KC_ESC) search_.Clear();
    const bool handled = ListBoxBase::HandleEvent(event);
    DrawStatus();
    return handled;
  }

  void Draw() override {
    ListBoxBase::Draw();
    DrawStatus();
  }

 private:
  // Rebuilds the visible list, keeping the cursor on node.
  void Rebuild(CTreeNode* node) {
    tree_.VisibleNodes(visible_);
    SetItemCount(int(visible_.size()));
    auto it = std::find(visible_.begin(), visible_.end(), node);
    // When node is not among the visible nodes, the cursor goes to the first line.
    SetCursorItem(it == visible_.end() ? 0 : int(it - visible_.begin()));
  }

  void MoveTo(CTreeNode* node) {
    if (!node) return;
    CTree::Reveal(node);
    Rebuild(node);
  }

  bool Search(bool next) {
    // A typed character tests the current node first (!next), since it may still match the longer
    // text; Ctrl+Enter starts from the node after it.
    CTreeNode* found = FindTreeMatch(tree_, Node(), search_, !next);
    if (found) MoveTo(found);
    return found != nullptr;
  }

  bool HandleTreeKey(const UIEvent& event) {
    CTreeNode* node = Node();
    if (!node) return false;
    const KeyCode code = event.code;
    switch (code) {
      case KC_GREY_PLUS:
      case KC_GREY_MINUS:
      case kCtrlGreyPlus:
      case kCtrlGreyMinus:
        search_.Clear();
        // The plus keys expand and the minus keys collapse; the Ctrl forms apply to the whole
        // subtree.
        CTree::SetExpanded(node, code == KC_GREY_PLUS || code == kCtrlGreyPlus,
                           code == kCtrlGreyPlus || code == kCtrlGreyMinus);
        Rebuild(node);
        return true;
      case KC_RIGHT:
        search_.Clear();
        // Right expands a collapsed node that has children; otherwise it moves to the first child,
        // and MoveTo does nothing when there is none.
        if (node->HasChildren() && !node->expanded) {
          node->expanded = 1;
          Rebuild(node);
        } else {
          MoveTo(node->child);
        }
        return true;
      case KC_LEFT:
        search_.Clear();
        // Left collapses only an expanded node that has a parent, so the root stays open;
        // otherwise it moves to the parent, which does nothing at the root.
        if (node->HasChildren() && node->expanded && node->parent) {
          node->expanded = 0;
          Rebuild(node);
        } else {
          MoveTo(node->parent);
        }
        return true;
      case kAltUp:
      case kAltDown:
        search_.Clear();
        MoveTo(SiblingMove(node, code));
        return true;
      case kCtrlR:
        search_.Clear();
        // Only a branch of the file systems' tree can be read again.
        if (!tree_.IsPanelOwned()) {
          // The cursor is found again by this path after the scan, not through node; MoveTo
          // ignores a null result when the path is no longer in the tree.
          const Westring path = tree_.PathOf(node);
          ScanTreeWithProgress(tree_, path);
          dialog_->Draw();
          MoveTo(tree_.FindNode(path));
        }
        return true;
      case KC_CTRL_ENTER:
        // With no search text, Ctrl+Enter only redraws the status line.
        if (!search_.IsEmpty() && !Search(true)) g_console->Beep();
        DrawStatus();
        return true;
      case KC_BACKSPACE:
        if (!search_.IsEmpty()) search_.Truncate(search_.Length() - 1);
        DrawStatus();
        return true;
      default:
        break;
    }
    // Only printable characters below kExtended extend the search; control codes, DEL and extended
    // keys go on to the list. When the longer text matches no node, the character is dropped again
    // with a beep.
    if (code < 32 || code >= kExtended || code == 0x7F) return false;
    search_ += wchar_t(code);
    if (!Search(false)) {
      search_.Truncate(search_.Length() - 1);
      if (g_console) g_console->Beep();
    }
    DrawStatus();
    return true;
  }

  void DrawStatus() {
    // The status goes on the line just below the list's rows; RunTreeView keeps that line free.
    const int line = Line() + Height();
    Westring text;
    if (!search_.IsEmpty()) {
      const Westring hint(L"  Ctrl-Enter for next match");
      text = Westring(L"Search: ") + search_;
      if (text.Length() + hint.Length() <= Width()) text += hint;
    } else if (const CTreeNode* node = Node()) {
      text = tree_.PathOf(node);
      // A path wider than the list keeps its last Width() - 1 characters after the cut mark: with
      // width 20 and a path of 35, the mark plus the last 19.
      if (text.Length() > Width()) text = Westring(kTreeCutLeft, 1) + text.Right(Width() - 1);
    }
    if (text.Length() > Width()) text = text.Right(Width());
    text.JustifyLeft(Width());
    dialog_->WriteText(Column(), line, text, dialog_->GetColour(0));
  }

  CTree& tree_;
  std::vector<CTreeNode*> visible_;
  Westring search_;
};

}  // namespace

// A root node (no parent) gets no graphics, only its name.
Westring TreeLineText(const CTreeNode* node, int width, int* nameColumn) {
  if (nameColumn) *nameColumn = 0;
  if (width <= 0 || !node) return Westring();
  Westring prefix;
  if (node->parent) {
    // The ancestors' columns, from the one below the root down.
    std::vector<const CTreeNode*> chain;
    // chain runs from the parent up to, but not including, the root; read in reverse it gives the
    // columns left to right. For node N with parent P, grandparent G and root R, G takes cells 0-2
    // and P cells 3-5.
    for (const CTreeNode* a = node->parent; a && a->parent; a = a->parent) chain.push_back(a);
    prefix = Westring(L' ', int(chain.size()) * kCellsPerLevel);
    int column = 0;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it, column += kCellsPerLevel)
      if ((*it)->next) prefix.SetAt(column, kVertical);
    prefix += node->next ? kBranch : kLastBranch;
    prefix += kHorizontal;
    prefix += node->HasChildren() && !node->expanded ? kCollapsed : kHorizontal;
  }
  const Westring name(node->name);
  // Deep lines keep their name in view: the graphics give way from the left.
  if (prefix.Length() + name.Length() > width && prefix.Length() > width / 2) {
    const int keep = std::max(1, width / 2);
    prefix = Westring(kTreeCutLeft, 1) + prefix.Right(keep - 1);
  }
  if (nameColumn) *nameColumn = std::min(prefix.Length(), width);
  Westring text = prefix + name;
  // A line still too wide is cut to width with kCutMarker in its last cell; a shorter line is
  // padded out to width.
  if (text.Length() > width) {
    text.Truncate(width);
    text.SetAt(width - 1, kCutMarker);
  }
  text.JustifyLeft(width);
  return text;
}

// Alt+Down takes the node's next sibling or, failing that, the next sibling of the nearest
// ancestor that has one, and gives null past the end of the tree. Alt+Up walks the parent's
// children to find the one before node, gives the parent from a first child, and gives null at the
// root.
CTreeNode* SiblingMove(CTreeNode* node, unsigned key) {
  if (!node) return nullptr;
  if (key == kAltDown) {
    for (CTreeNode* n = node; n; n = n->parent)
      if (n->next) return n->next;
    return nullptr;
  }
  if (key == kAltUp) {
    CTreeNode* parent = node->parent;
    if (!parent) return nullptr;
    CTreeNode* previous = nullptr;
    for (CTreeNode* c = parent->child; c && c != node; c = c->next) previous = c;
    return previous ? previous : parent;
  }
  return nullptr;
}

// The walk goes in pre-order, wrapping from the last node to the root, and stops on reaching start
// again, so each node is tested at most once. Start itself counts only with includeStart.
CTreeNode* FindTreeMatch(const CTree& tree, CTreeNode* node, const Westring& text, bool includeStart) {
  if (text.IsEmpty() || !tree.Root()) return nullptr;
  CTreeNode* start = node ? node : tree.Root();
  CTreeNode* n = start;
  if (includeStart && StartsWithNoCase(n->name, text)) return n;
  for (;;) {
    n = n->NextInOrder(false);
    if (!n) n = tree.Root();
    if (n == start) return nullptr;
    if (StartsWithNoCase(n->name, text)) return n;
  }
}

// With 80 columns and width 0, the width is 38 (at least 12, at most the columns), and a
// right-side dialog starts at min(80 - 38, 41) = 41. The height is at least 6.
bool RunTreeView(int side, const Westring& start, Westring& chosen, int width) {
  CTree* tree = ScannedFileSystemTree();
  if (!tree || !g_console) return false;
  const CConsole& console = *g_console;
  const int columns = console.Columns(), lines = console.Lines();
  if (width <= 0) width = columns / 2 - 2;
  width = std::max(12, std::min(width, columns));
  const int height = std::max(6, lines - 5);
  const int column = side == 0 ? 1 : std::max(0, std::min(columns - width, columns / 2 + 1));
  Dialog dialog(column, 1, width, height, Colour(kColourMenu), Westring(L" Directory Tree "));
  dialog.SetColour(1, Colour(kColourMenuHighlight));
  dialog.SetColour(2, Colour(kColourMenuHighlight));
  CTreeNode* node = tree->NearestNode(start);
  if (!node) node = tree->Root();
  // One row fewer than the client height leaves the status line below the list.
  auto* list = dialog.Add<CTreeList>(dialog.ClientWidth(), dialog.ClientHeight() - 1, *tree, node);
  if (dialog.Run() != 13) return false;
  const CTreeNode* picked = list->Node();
  if (!picked) return false;
  chosen = tree->PathOf(picked);
  return true;
}
