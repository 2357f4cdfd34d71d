// A panel in the tree style and the " Directory Tree " dialog on a headless
// console: the lines drawn, the cursor and the directory that follows it,
// expanding and collapsing, siblings, the search, and the choice made.

#include "panels/tree_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input.h"
#include "panels/cursor_motion.h"
#include "panels/panel.h"
#include "panels/panel_layout.h"
#include "panels/panel_view.h"
#include "panels/reread.h"
#include "panels/tree.h"
#include "panels/tree_set.h"
#include "panels/tree_view.h"
#include "tests/panels/panel_screen_fixture.h"
#include "tests/panels/panel_test_support.h"
#include "tests/panels/tree_test_support.h"

namespace {

constexpr KeyCode kAltUp = 0x10098, kAltDown = 0x100A0;
constexpr KeyCode kCtrlGreyMinus = 0x1008E;

class TreePanelTest : public PanelScreenTest {
 protected:
  // Tree files are saved under data_, and FreeAll clears trees left in the set by earlier tests.
  void SetUp() override {
    PanelScreenTest::SetUp();
    g_settings.treeDir = data_.Wide();
    TreeSet().FreeAll();
    // The set owns the tree after Adopt, and tree_ only borrows it. Its nodes come from AddPath
    // alone: alpha, beta and so on do not exist on disk unless a test makes them.
    tree_ = TreeSet().Adopt(std::make_unique<CTree>(L'/', RootVolumeIdentifier()));
    tree_->SetLoaded(true);
    tree_->SetLoadTried(true);
    for (const char* path : {"alpha/one", "alpha/two", "beta", "beta2"}) tree_->AddPath(dir_.Wide(path));
    // Everything starts expanded, which is why alpha's children appear in the drawn rows.
    CTree::SetExpanded(tree_->Root(), true, true);
    // The tree holds the whole way down to the test's directory: its
    // lines are those of the test's directory and below.
    top_ = tree_->FindNode(dir_.Wide());
    ASSERT_NE(top_, nullptr);
    panel_.style = kPanelTree;
    panel_.directory = dir_.Wide("alpha");
  }
  void TearDown() override {
    TreeSet().FreeAll();
    PanelScreenTest::TearDown();
  }

  // The entry rows of the panel from the test directory's line on, their
  // trailing blanks cut.
  std::vector<std::wstring> RowsFromTop() const {
    const TPanelLayout layout = PanelLayout(panel_);
    std::vector<std::wstring> rows;
    bool started = false;
    for (int row = 0; row < layout.rows; ++row) {
      std::wstring text = Text(layout.InsideLeft(), TPanelLayout::kFirstRowLine + row, layout.InsideWidth());
      // A blank row gives npos, and npos + 1 wraps to 0, so the whole row is erased.
      text.erase(text.find_last_not_of(L' ') + 1);
      // Rows above the test directory's own line belong to its ancestors and are skipped.
      if (!started && text.find(top_->name) == std::wstring::npos) continue;
      started = true;
      rows.push_back(text);
    }
    // The ancestors' columns before the test directory's name are the
    // same on every row below it: they are cut.
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    const size_t cut = rows.empty() ? 0 : rows[0].find(top_->name);
    for (std::wstring& row : rows) row = row.size() > cut ? row.substr(cut) : std::wstring();
    return rows;
  }
  std::wstring Directory() const {
    // The path is made relative to the test directory, so "" means the test directory itself.
    return std::wstring(panel_.directory.c_str()).substr(std::wcslen(dir_.Wide().c_str()));
  }
  std::wstring StatusLine() const {
    const TPanelLayout layout = PanelLayout(panel_);
    std::wstring text = Text(layout.InsideLeft(), layout.StatusLine(), layout.InsideWidth());
    text.erase(text.find_last_not_of(L' ') + 1);
    return text;
  }
  // Each key must be handled by the tree panel. The key is printed in hex when it is not.
  void Press(KeyCode key) { ASSERT_TRUE(HandleTreePanelKey(panel_, key, 0)) << std::hex << key; }
  void Draw() { DrawPanel(panel_, true); }

  TempDir data_;
  TempDir dir_;
  CTree* tree_ = nullptr;
  CTreeNode* top_ = nullptr;
  Panel panel_;
};

TEST_F(TreePanelTest, TheTreeIsDrawnWithItsLinesAndTheCursorOnThePanelsDirectory) {
  ReReadPanel(panel_, 0);
  Draw();
  const std::wstring top = top_->name;
  // The first row is the test directory's own name, and its children follow with their branch
  // lines.
  EXPECT_EQ(RowsFromTop(), (std::vector<std::wstring>{top, L"├──alpha", L"│  ├──one", L"│  └──two", L"├──beta",
                                                      L"└──beta2"}));
  EXPECT_EQ(CurrentName(panel_), L"alpha");
  EXPECT_EQ(Directory(), L"/alpha");
  // The current entry points at the tree node for alpha, not at a copy.
  EXPECT_EQ(panel_.Current()->treeNode, tree_->FindNode(dir_.Wide("alpha")));
}

TEST_F(TreePanelTest, TheDirectoryFollowsTheCursor) {
  ReReadPanel(panel_, 0);
  struct Step {
    KeyCode key;
    const wchar_t* directory;
  } steps[] = {
      {KC_DOWN, L"/alpha/one"}, {KC_DOWN, L"/alpha/two"}, {kAltDown, L"/beta"}, {kAltUp, L"/alpha"},
      {kAltUp, L""},            {KC_END, L"/beta2"},      {KC_CTRL_PGUP, L""},
  };
  // Each key moves the cursor, and the panel's directory follows it with no reread between steps.
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << step.key);
    Press(step.key);
    EXPECT_EQ(Directory(), step.directory);
  }
  Draw();
  // The status line tells the path under the cursor.
  EXPECT_EQ(StatusLine().substr(StatusLine().size() - std::wcslen(top_->name)), std::wstring(top_->name));
}

TEST_F(TreePanelTest, GreyMinusAndPlusCollapseAndExpand) {
  ReReadPanel(panel_, 0);
  Press(KC_GREY_MINUS);
  Draw();
  std::vector<std::wstring> rows = RowsFromTop();
  ASSERT_GE(rows.size(), 4u);
  // The collapsed node with children is marked, and its children are gone.
  EXPECT_EQ(rows[1], L"├─\x25BA" L"alpha");
  EXPECT_EQ(rows[2], L"├──beta");
  EXPECT_EQ(CurrentName(panel_), L"alpha");
  Press(KC_GREY_PLUS);
  Draw();
  EXPECT_EQ(RowsFromTop()[2], L"│  ├──one");
  // Ctrl+Grey - takes the whole subtree from the node up.
  Press(KC_CTRL_PGUP);
  // The cursor moved to the test directory's node. Collapsing that subtree also closes alpha, so
  // Grey + reopens only the top and alpha stays closed.
  Press(kCtrlGreyMinus);
  Press(KC_GREY_PLUS);
  Draw();
  EXPECT_EQ(RowsFromTop()[1], L"├─\x25BA" L"alpha");
}

TEST_F(TreePanelTest, InsertTagsNothing) {
  ReReadPanel(panel_, 0);
  Press(KC_INSERT);
  // Insert is taken by the tree panel but tags nothing.
  EXPECT_EQ(panel_.taggedCount, 0);
  EXPECT_FALSE(HandleTreePanelKey(panel_, KC_LEFT, 0)) << "Left and Right edit the command line";
}

TEST_F(TreePanelTest, AResetTreeIsNeverTouchedThroughTheOldEntries) {
  ReReadPanel(panel_, 0);
  // Reset replaces the nodes the entries pointed to. AddPath and SetLoaded then give a new alpha
  // node.
  tree_->Reset();
  tree_->AddPath(dir_.Wide("alpha"));
  tree_->SetLoaded(true);
  // The draw builds the list from what the tree holds now.
  Draw();
  // The current entry points at the new node, which shows the draw rebuilt the list before using
  // it.
  EXPECT_EQ(panel_.Current()->treeNode, tree_->FindNode(dir_.Wide("alpha")));
  EXPECT_EQ(Directory(), L"/alpha");
}

TEST_F(TreePanelTest, TheTreeCommandSwitchesToTheTreeAndBackToTheListAtTheTreesPath) {
  // These directories are real here, so the list style reads them from disk.
  dir_.Dir("alpha");
  dir_.Dir("alpha/one");
  dir_.File("alpha/file");
  panel_.style = kPanelBrief;
  ReReadPanel(panel_, 0);
  ToggleTreeStyle(panel_);
  EXPECT_EQ(panel_.style, kPanelTree);
  ReReadPanel(panel_, 0);
  EXPECT_EQ(CurrentName(panel_), L"alpha");
  Press(KC_DOWN);
  ToggleTreeStyle(panel_);
  EXPECT_EQ(panel_.style, kPanelBrief);
  ReReadPanel(panel_, 0);
  // The list opens at the directory the tree cursor was on. alpha/one is empty, so it holds only
  // "..", and alpha/file is not in it.
  EXPECT_EQ(Directory(), L"/alpha/one");
  EXPECT_EQ(Names(panel_), (std::vector<std::wstring>{L".."}));
}

TEST_F(TreePanelTest, ADirectoryMissingFromTheTreeJoinsIt) {
  dir_.Dir("gamma");
  // gamma is on disk but not in the tree. Rereading the panel adds it to the tree and puts the
  // cursor on it.
  panel_.directory = dir_.Wide("gamma");
  ReReadPanel(panel_, 0);
  EXPECT_EQ(CurrentName(panel_), L"gamma");
  EXPECT_NE(tree_->FindNode(dir_.Wide("gamma")), nullptr);
}

TEST(TreeLine, DeepLinesGiveWayOnTheLeftAndLongNamesAreCut) {
  CTree tree(L'/', 1);
  CTreeNode* node = tree.Root();
  // Worked: 12 nested "d" levels put "name" far past 20 columns.
  for (int i = 0; i < 12; ++i) node = tree.AddChild(node, L"d", -1, true);
  CTreeNode* deep = tree.AddChild(node, L"name");
  int nameColumn = -1;
  const Westring line = TreeLineText(deep, 20, &nameColumn);
  EXPECT_EQ(line.Length(), 20);
  // The line is cut on the left and marked with kTreeCutLeft. nameColumn still points at where the
  // name starts in the cut line.
  EXPECT_EQ(line[0], kTreeCutLeft);
  EXPECT_EQ(std::wstring(line.c_str()).substr(size_t(nameColumn), 4), L"name");
  CTreeNode* wide = tree.AddChild(tree.Root(), L"averyveryverylongname");
  const Westring cut = TreeLineText(wide, 10);
  // Worked: 10 columns hold 3 line characters, 6 of the name and one closing mark, so
  // "averyveryverylongname" is cut to "averyv".
  EXPECT_EQ(std::wstring(cut.c_str()), L"└──averyv\x10");
}

// The dialog: a headless console, keys queued before it runs.
class TreeViewTest : public TreePanelTest {
 protected:
  void Key(KeyCode code, wchar_t character = 0) {
    TConsoleEvent e;
    e.type = TConsoleEvent::kKey;
    e.key = int32_t(code);
    e.character = int32_t(character);
    // Events queue on the headless console and are read only when the dialog runs.
    console_.PutEvent(e);
  }
  void Type(const wchar_t* text) {
    for (; *text; ++text) Key(KeyCode(*text), *text);
  }
  std::wstring Chosen(bool expectChoice = true) {
    Westring chosen;
    // Each call runs the dialog afresh, starting at alpha. It returns the path relative to the
    // test directory, or "(none)" when no choice is expected.
    EXPECT_EQ(RunTreeView(0, dir_.Wide("alpha"), chosen), expectChoice);
    EXPECT_TRUE(console_.Queue().IsEmpty()) << "the dialog ended before every key was used";
    if (!expectChoice) return L"(none)";
    return std::wstring(chosen.c_str()).substr(std::wcslen(dir_.Wide().c_str()));
  }
};

TEST_F(TreeViewTest, EnterChoosesTheDirectoryUnderTheCursor) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    const wchar_t* chosen;
  } cases[] = {
      {"the start", {KC_ENTER}, L"/alpha"},
      {"one down", {KC_DOWN, KC_ENTER}, L"/alpha/one"},
      {"past a collapsed subtree", {KC_GREY_MINUS, KC_DOWN, KC_ENTER}, L"/beta"},
      {"Left on a leaf steps out to the parent", {KC_DOWN, KC_LEFT, KC_ENTER}, L"/alpha"},
      {"Left on an open node closes it", {KC_LEFT, KC_DOWN, KC_ENTER}, L"/beta"},
      {"Right steps in", {KC_RIGHT, KC_ENTER}, L"/alpha/one"},
      {"Alt+Down to the next sibling", {kAltDown, KC_ENTER}, L"/beta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases collapse nodes, so every case first expands the whole tree again.
    CTree::SetExpanded(tree_->Root(), true, true);
    for (KeyCode key : c.keys) Key(key);
    EXPECT_EQ(Chosen(), c.chosen);
  }
}

TEST_F(TreeViewTest, TypingSearchesAndCtrlEnterGoesToTheNextMatch) {
  // alpha is closed, so "two" is hidden until the search opens the way to it.
  CTree::SetExpanded(tree_->FindNode(dir_.Wide("alpha")), false, false);
  Type(L"TW");  // ignores case, and opens the way to what it finds
  Key(KC_ENTER);
  EXPECT_EQ(Chosen(), L"/alpha/two");
  Type(L"beta");
  // After "beta" matches beta, Ctrl+Enter moves to the next match, beta2.
  Key(KC_CTRL_ENTER);
  Key(KC_ENTER);
  EXPECT_EQ(Chosen(), L"/beta2");
  // A character that matches nothing is dropped; BackSpace shortens.
  Type(L"bz");
  Key(KC_BACKSPACE);
  Key(KC_ENTER);
  EXPECT_EQ(Chosen(), L"/beta");
}

TEST_F(TreeViewTest, EscChoosesNothing) {
  Key(KC_DOWN);
  Key(KC_ESC);
  Chosen(false);
}

}  // namespace
