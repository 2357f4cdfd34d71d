// The stored paths: the dialog on a headless console (keys queued first,
// every screen it waited on kept), the keys of the main loop that go to a
// stored path and store one, and the failures.

#include "shell/stored_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/panel_pair.h"
#include "core/utf8.h"
#include "panels/tree.h"
#include "panels/tree_panel.h"
#include "panels/tree_set.h"
#include "settings/environment.h"
#include "tests/panels/panel_test_support.h"
#include "tests/support/text.h"
#include "tests/ui/ui_test_support.h"
#include "ui/message_box.h"

namespace {

// The tests add a digit to these keypad-0 codes to press that digit's Ctrl or Ctrl+Shift key.
constexpr KeyCode kCtrlKeypad0 = 0x40030, kCtrlShiftKeypad0 = 0x60030;

// Every idle wait records the screen. A wait with an empty key queue ends the dialog and sets
// ranDry_, which TearDown turns into a failure.
class StoredPathsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A wait with nothing queued would last for ever: it ends the dialog
    // and is reported.
    SetIdleHook([this] {
      screens_.push_back(Screen());
      if (console_.Queue().IsEmpty()) {
        ranDry_ = true;
        Terminate();
      }
    });
  }
  void TearDown() override {
    SetIdleHook(nullptr);
    EXPECT_FALSE(ranDry_) << "the dialog waited for keys that were never queued";
    UiTest::TearDown();
  }

  std::vector<std::wstring> Screen() const {
    std::vector<std::wstring> rows;
    rows.reserve(size_t(console_.Lines()));
    // One entry per console line, read with Row.
    for (int line = 0; line < console_.Lines(); ++line) rows.push_back(Row(line));
    return rows;
  }
  static bool Shows(const std::vector<std::wstring>& screen, const std::wstring& text) {
    for (const std::wstring& row : screen)
      if (row.find(text) != std::wstring::npos) return true;
    return false;
  }
  // Runs the dialog; the changer enters what exists.
  bool Run(const wchar_t* current = L"/current") {
    return RunStoredPathsDialog(Westring(current), [this](const Westring& path) {
      changes_.emplace_back(path.c_str());
      struct stat st;
      return stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    });
  }

  std::vector<std::vector<std::wstring>> screens_;
  std::vector<std::wstring> changes_;
  bool ranDry_ = false;
};

// The longest path is shortened in the middle to 70 characters. 6 columns inside and 2 for the
// frame make 78.
TEST_F(StoredPathsTest, TheDialogListsTheTenSlotsAsWideAsTheLongestPath) {
  const std::wstring longPath = L"/" + std::wstring(90, L'x');
  SetStoredPath(0, Westring(L"/usr"));
  SetStoredPath(3, Westring(longPath.c_str()));
  Key(KC_ESC);
  EXPECT_FALSE(Run());
  ASSERT_FALSE(screens_.empty());
  const std::vector<std::wstring>& screen = screens_[0];
  // 70 (the longest shown) + 6 inside, the frame round it.
  int top = -1;
  for (int line = 0; line < int(screen.size()) && top < 0; ++line)
    if (screen[size_t(line)].find(L" Stored Paths ") != std::wstring::npos) top = line;
  ASSERT_GE(top, 0);
  const size_t left = screen[size_t(top)].find(wchar_t(0x2554));
  ASSERT_NE(left, std::wstring::npos);
  EXPECT_EQ(screen[size_t(top)].find(wchar_t(0x2557)) - left + 1, 78u);
  // Title row, ten slot rows, then the bottom corner at top + 11.
  EXPECT_EQ(screen[size_t(top + 11)][left], wchar_t(0x255A)) << "12 rows high";
  EXPECT_EQ(screen[size_t(top + 1)].substr(left + 2, 8), L"0 - /usr");
  EXPECT_EQ(screen[size_t(top + 2)].substr(left + 2, 9), L"1 - Empty");
  EXPECT_EQ(screen[size_t(top + 4)].substr(left + 2, 74),
            std::wstring(L"3 - ") + ShortenMiddle(Westring(longPath.c_str()), 70).c_str());
  EXPECT_EQ(screen[size_t(top + 10)].substr(left + 2, 9), L"9 - Empty");
}

TEST_F(StoredPathsTest, EmptySlotsStillFitTheirWord) {
  Key(KC_ESC);
  Run();
  ASSERT_FALSE(screens_.empty());
  EXPECT_TRUE(Shows(screens_[0], L"9 - Empty"));
}

TEST_F(StoredPathsTest, InsertStoresTheDirectoryAndEscKeepsIt) {
  // Three Downs select slot 3, Insert stores the current directory there, and Esc closes without a
  // change.
  Keys({KC_DOWN, KC_DOWN, KC_DOWN, KC_INSERT, KC_ESC});
  EXPECT_FALSE(Run(L"/home/me/work"));
  EXPECT_EQ(std::wstring(StoredPath(3).c_str()), L"/home/me/work");
  // The slot shows it the next time.
  screens_.clear();
  Key(KC_ESC);
  Run();
  ASSERT_FALSE(screens_.empty());
  EXPECT_TRUE(Shows(screens_[0], L"3 - /home/me/work"));
}

TEST_F(StoredPathsTest, DeleteEmptiesTheSelectedSlotAtOnce) {
  SetStoredPath(2, Westring(L"/gone"));
  // Slot 2 is cleared as soon as Delete is pressed, and the last recorded screen already shows it
  // empty.
  Keys({KC_DOWN, KC_DOWN, KC_DELETE, KC_ESC});
  EXPECT_FALSE(Run());
  EXPECT_TRUE(StoredPath(2).IsEmpty());
  ASSERT_GE(screens_.size(), 2u);
  EXPECT_TRUE(Shows(screens_[screens_.size() - 1], L"2 - Empty"));
}

TEST_F(StoredPathsTest, EnterOnAnEmptySlotLeavesTheDialogOpen) {
  Keys({KC_ENTER, KC_ESC});
  EXPECT_FALSE(Run());
  EXPECT_TRUE(changes_.empty());
  // One screen before Enter and one after: the dialog neither closed nor called the changer.
  EXPECT_EQ(screens_.size(), 2u) << "the dialog waited again after Enter";
}

TEST_F(StoredPathsTest, ADigitGoesToItsSlot) {
  TempDir dir;
  SetStoredPath(4, dir.Wide());
  // A digit jumps to its slot and enters it without Enter.
  Key('4', L'4');
  EXPECT_TRUE(Run());
  EXPECT_EQ(changes_, std::vector<std::wstring>{dir.Wide().c_str()});
}

TEST_F(StoredPathsTest, APathThatCannotBeEnteredIsReportedAndTheDialogCloses) {
  SetStoredPath(1, Westring(L"/nonexistent/place"));
  Keys({KC_DOWN, KC_ENTER});
  // The failure message needs its own Enter; the last screen recorded is that message.
  Key(KC_ENTER);  // the message box
  EXPECT_TRUE(Run());
  EXPECT_EQ(changes_, std::vector<std::wstring>{L"/nonexistent/place"});
  ASSERT_GE(screens_.size(), 2u);
  EXPECT_TRUE(Shows(screens_.back(), L"Invalid directory"));
}

TEST_F(StoredPathsTest, StoredPathsAreExpandedBeforeTheyAreEntered) {
  ProcessEnvironment().Set(Estring("VKL_STORED_TEST"), Estring("/from/env"));
  struct Case {
    const wchar_t* stored;
    const wchar_t* entered;
  } cases[] = {
      {L"$VKL_STORED_TEST/sub", L"/from/env/sub"},
      {L"/plain/path", L"/plain/path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.stored));
    SetStoredPath(0, Westring(c.stored));
    // Environment references in the stored text are replaced; a plain path is returned unchanged.
    EXPECT_EQ(std::wstring(ExpandStoredPath(StoredPath(0)).c_str()), c.entered);
  }
  ProcessEnvironment().Remove(Estring("VKL_STORED_TEST"));
}

TEST_F(StoredPathsTest, GoingToAnEmptySlotDoesNothing) {
  // An empty slot returns false without calling the changer or showing anything.
  EXPECT_FALSE(GoToStoredPath(7, [this](const Westring& path) {
    changes_.emplace_back(path.c_str());
    return true;
  }));
  EXPECT_TRUE(changes_.empty());
  EXPECT_TRUE(screens_.empty());
}

// The keys of the main loop on a pair of panels.
class StoredPathKeysTest : public StoredPathsTest {
 protected:
  // The tree set holds one tree for '/', marked as loaded and tried, under a temporary tree
  // directory. The left panel is in "a" and active, the right panel in "b".
  void SetUp() override {
    StoredPathsTest::SetUp();
    g_settings.treeDir = data_.Wide();
    TreeSet().FreeAll();
    CTree* tree = TreeSet().Adopt(std::make_unique<CTree>(L'/', RootVolumeIdentifier()));
    tree->SetLoaded(true);
    tree->SetLoadTried(true);
    dir_.Dir("a");
    dir_.Dir("b");
    ASSERT_TRUE(panels_.ChangeTo(0, dir_.Wide("a")));
    ASSERT_TRUE(panels_.ChangeTo(1, dir_.Wide("b")));
    panels_.SetActiveSide(0);
  }
  void TearDown() override {
    TreeSet().FreeAll();
    StoredPathsTest::TearDown();
  }
  // Fails the test if the panel pair did not handle the key.
  void Press(KeyCode key) { EXPECT_TRUE(panels_.HandleKey(key, MouseEvent(), true)); }
  std::wstring Directory(int side) { return panels_.At(side).directory.c_str(); }

  TempDir data_;
  TempDir dir_;
  CPanelPair panels_;
};

TEST_F(StoredPathKeysTest, CtrlShiftDigitStoresAndCtrlDigitGoesBack) {
  // Ctrl+Shift+3 stores the active panel's directory. Ctrl+3 later brings that panel back to it,
  // and no screen was waited on, so no message appeared.
  Press(kCtrlShiftKeypad0 + 3);
  EXPECT_EQ(std::wstring(StoredPath(3).c_str()), std::wstring(dir_.Wide("a").c_str()));
  ASSERT_TRUE(panels_.ChangeTo(0, dir_.Wide("b")));
  Press(kCtrlKeypad0 + 3);
  EXPECT_EQ(Directory(0), std::wstring(dir_.Wide("a").c_str()));
  EXPECT_TRUE(screens_.empty()) << "no message";
}

TEST_F(StoredPathKeysTest, AFailedChangeShowsInvalidDirectoryAndThePanelStays) {
  SetStoredPath(5, Westring(L"/nonexistent/place"));
  // Queued to close the "Invalid Directory" message.
  Key(KC_ENTER);
  Press(kCtrlKeypad0 + 5);
  EXPECT_EQ(Directory(0), std::wstring(dir_.Wide("a").c_str()));
  ASSERT_EQ(screens_.size(), 1u);
  EXPECT_TRUE(Shows(screens_[0], L"Invalid Directory"));
}

// With the left panel in tree style, storing takes the tree's selected path. Going to a stored
// path moves the other panel, while the tree keeps its selection.
TEST_F(StoredPathKeysTest, InTheTreeStyleTheTreesPathIsStoredAndTheOtherPanelMoves) {
  Panel& left = panels_.At(0);
  ToggleTreeStyle(left);
  panels_.ReRead(left);
  ASSERT_EQ(std::wstring(TreeCurrentPath(left).c_str()), std::wstring(dir_.Wide("a").c_str()));
  Press(KC_DOWN);  // to "b", the sibling below
  Press(kCtrlShiftKeypad0 + 1);
  EXPECT_EQ(std::wstring(StoredPath(1).c_str()), std::wstring(dir_.Wide("b").c_str()));
  SetStoredPath(2, dir_.Wide());
  Press(kCtrlKeypad0 + 2);
  EXPECT_EQ(Directory(1), std::wstring(dir_.Wide().c_str()));
  EXPECT_EQ(std::wstring(TreeCurrentPath(left).c_str()), std::wstring(dir_.Wide("b").c_str()));
}

}  // namespace
