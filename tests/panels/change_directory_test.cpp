/*
 * Checks how a panel changes directory: what ChangeDirectory accepts, how it normalises paths,
 * what it records in the global directory history and in the panel's position stack, and where
 * GoToParent and PutCursorOnLeftDirectory put the cursor afterwards. The fixture lists a temporary
 * directory holding d0 to d9, ab and a file, and it resets the global settings and history for
 * each test. Re-read errors are collected through hooks that SetUp swaps in and TearDown swaps
 * back out. CDirectoryHistory and CPosStack are also checked on their own for their limits and
 * duplicates.
 */
#include "panels/change_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "panels/directory_history.h"
#include "panels/panel.h"
#include "tests/panels/panel_test_support.h"
#include "panels/position_stack.h"
#include "panels/reread.h"
#include "core/utf8.h"

namespace {

// A copy of the global history, oldest first.
std::vector<std::wstring> History() {
  std::vector<std::wstring> paths;
  paths.reserve(size_t(DirectoryHistory().Count()));
  for (int i = 0; i < DirectoryHistory().Count(); ++i) paths.emplace_back(DirectoryHistory().At(i)->c_str());
  return paths;
}

class ChangeDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_settings.SetDefaults();
    DirectoryHistory().Clear();
    TReReadHooks hooks;
    hooks.reportError = [this](const Westring& message, const Westring&) { messages_.emplace_back(message.c_str()); };
    hooks.breakRequested = [] { return false; };
    saved_ = SetReReadHooks(hooks);
    for (int i = 0; i < 10; ++i) dir_.Dir("d" + std::to_string(i));
    dir_.File("file", 1);
    dir_.Dir("ab");
    panel_.directory = dir_.Wide();
    ReReadPanel(panel_, 20);
  }
  void TearDown() override {
    SetReReadHooks(saved_);
    DirectoryHistory().Clear();
  }
  std::wstring Path(const std::string& name = "") const {
    return (name.empty() ? dir_.Wide() : dir_.Wide(name)).c_str();
  }

  TempDir dir_;
  Panel panel_;
  std::vector<std::wstring> messages_;
  TReReadHooks saved_;
};

TEST_F(ChangeDirectoryTest, EnteringRecordsWhatWasLeft) {
  // top 2 plus row 3 is entry 5, d3: it is remembered with top 2 for the directory left, and
  // entering starts the new directory's page at its first row.
  panel_.top = 2;
  panel_.cursorRow = 3;
  const std::wstring underCursor = CurrentName(panel_);
  ASSERT_TRUE(ChangeDirectory(panel_, Westring(L"d4")));
  EXPECT_EQ(std::wstring(panel_.directory.c_str()), Path("d4"));
  EXPECT_EQ(panel_.top, 0);
  EXPECT_EQ(panel_.cursorRow, 0);
  EXPECT_EQ(History(), (std::vector<std::wstring>{Path()}));
  const TPanelPosition* position = panel_.positions->Lookup(dir_.Wide());
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->top, 2);
  EXPECT_EQ(std::wstring(position->cursorName.c_str()), underCursor);

  // The same directory again is no change.
  ASSERT_TRUE(ChangeDirectory(panel_, Westring(L"./")));
  EXPECT_EQ(History().size(), 1u);
}

// Each refusal keeps the directory and records nothing; a path with a wildcard is refused even
// when it matches a name such as ab.
TEST_F(ChangeDirectoryTest, RefusedChangesLeaveThePanelAlone) {
  struct Case {
    const char* what;
    std::wstring path;
  } cases[] = {
      {"missing", L"missing"},
      {"missing deeper", L"d1/missing/d2"},
      {"a file", L"file"},
      {"through a file", L"file/x"},
      {"a wildcard that matches another name", L"a?"},
      {"a star", L"d*"},
      {"too long", std::wstring(kMaxPanelPath, L'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ChangeDirectory(panel_, Westring(c.path.c_str())));
    EXPECT_EQ(std::wstring(panel_.directory.c_str()), Path());
    EXPECT_TRUE(History().empty());
  }
}

TEST_F(ChangeDirectoryTest, PathsAreNormalisedFirst) {
  dir_.Dir("d1/inner");
  dir_.Dir(".hidden");
  dir_.Link("d1", "to-d1");
  struct Case {
    std::wstring path;
    std::wstring result;
  } cases[] = {
      {L"d1//inner/", Path("d1/inner")},
      {L"d1/../d2/./", Path("d2")},
      {L".hidden", Path(".hidden")},
      {L"to-d1", Path("to-d1")},  // a link stays in the path, so ".." comes back here
      {Path("d3") + L"/../d5", Path("d5")},
      {L"/", L"/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path " << c.path);
    panel_.directory = dir_.Wide();
    ASSERT_TRUE(ChangeDirectory(panel_, Westring(c.path.c_str())));
    EXPECT_EQ(std::wstring(panel_.directory.c_str()), c.result);
  }
}

// With no remembered page, d5 stays on the first page while it fits, as with 8 rows, and otherwise
// goes on the last row: 7 rows give top 1 and row 6, and 3 rows give top 5 and row 2.
TEST_F(ChangeDirectoryTest, ParentPutsTheCursorOnTheDirectoryLeft) {
  // Sorted: "..", ab, d0 .. d9, file: d5 is entry 7.
  struct Case {
    int rows;
    int top;
    int cursorRow;
  } cases[] = {
      {20, 0, 7},
      {8, 0, 7},
      {7, 1, 6},
      {3, 5, 2},
      {1, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rows " << c.rows);
    panel_.directory = dir_.Wide("d5");
    // Drops what entering d5 remembered, so only the cursor rule places it.
    panel_.positions->FreeAll();
    ReReadPanel(panel_, c.rows);
    ASSERT_TRUE(GoToParent(panel_, c.rows));
    EXPECT_EQ(std::wstring(panel_.directory.c_str()), Path());
    EXPECT_EQ(CurrentName(panel_), L"d5");
    EXPECT_EQ(panel_.top, c.top);
    EXPECT_EQ(panel_.cursorRow, c.cursorRow);
  }
  EXPECT_EQ(History().back(), Path("d5"));
}

// Going up restores the page remembered when d5 was entered, top 4 and row 3, because the name
// under the cursor then was d5 itself.
TEST_F(ChangeDirectoryTest, ParentRestoresTheRememberedPage) {
  panel_.top = 4;
  panel_.cursorRow = 3;  // d5
  ASSERT_EQ(CurrentName(panel_), L"d5");
  ASSERT_TRUE(ChangeDirectory(panel_, Westring(L"d5")));
  ReReadPanel(panel_, 5);
  ASSERT_TRUE(GoToParent(panel_, 5));
  EXPECT_EQ(panel_.top, 4);
  EXPECT_EQ(panel_.cursorRow, 3);

  // Entered with the cursor elsewhere (by a typed path): the remembered
  // name is not the directory left, which is looked up and put on the
  // last row.
  panel_.top = 4;
  panel_.cursorRow = 0;  // d2
  ASSERT_TRUE(ChangeDirectory(panel_, Westring(L"d5")));
  ReReadPanel(panel_, 5);
  ASSERT_TRUE(GoToParent(panel_, 5));
  EXPECT_EQ(CurrentName(panel_), L"d5");
  // Entry 7 on the last of 5 rows: top 3 and row 4, since 3 + 4 = 7.
  EXPECT_EQ(panel_.top, 3);
  EXPECT_EQ(panel_.cursorRow, 4);
}

TEST_F(ChangeDirectoryTest, NoParentOfTheRoot) {
  panel_.directory = Westring(L"/");
  ReReadPanel(panel_);
  // Going up from the root fails and keeps the directory as it was.
  EXPECT_FALSE(GoToParent(panel_, 10));
  EXPECT_STREQ(panel_.directory.c_str(), L"/");
  // And '/x' goes to '/'.
  panel_.directory = Westring(L"/tmp");
  ReReadPanel(panel_);
  ASSERT_TRUE(GoToParent(panel_, 1000));
  EXPECT_STREQ(panel_.directory.c_str(), L"/");
  EXPECT_EQ(CurrentName(panel_), L"tmp");
}

// Ten entries e0 to e9 with no parent entry, so an index is its name's number. An index below rows
// goes on the first page; e7 with 5 rows gives top 3 and row 4; an unfound name, or a cursor past
// the list such as index 14, resets to the start; with rows 0 the entry becomes top and row 0.
TEST(PutCursorOnLeftDirectory, CursorRule) {
  struct Case {
    const char* what;
    int top, cursorRow;  // before
    const wchar_t* left;
    int rows;
    int expectedTop, expectedRow;
  } cases[] = {
      {"already on it", 2, 1, L"e3", 4, 2, 1},
      {"on the first page", 0, 0, L"e3", 5, 0, 3},
      {"beyond the first page", 0, 0, L"e7", 5, 3, 4},
      {"the last row of the first page", 0, 0, L"e4", 5, 0, 4},
      {"not found", 3, 2, L"gone", 5, 0, 0},
      {"cursor beyond the list", 9, 5, L"gone", 5, 0, 0},
      {"rows unknown", 0, 0, L"e7", 0, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Panel panel;
    for (int i = 0; i < 10; ++i) panel.entries.Append(NewEntry(Westring((L"e" + std::to_wstring(i)).c_str())));
    panel.top = c.top;
    panel.cursorRow = c.cursorRow;
    PutCursorOnLeftDirectory(panel, c.left, c.rows);
    EXPECT_EQ(panel.top, c.expectedTop);
    EXPECT_EQ(panel.cursorRow, c.expectedRow);
  }
}

// /a recorded again moves to the end, /A is another path since comparison keeps case, and an empty
// path is not recorded. Then kMaxPaths new paths push out all three; the last being /p99 holds
// only when kMaxPaths is 100, and At past the end gives nullptr.
TEST(DirectoryHistory, DuplicatesMoveToTheEndAndTheOldestGoes) {
  CDirectoryHistory history;
  history.Record(Westring(L"/a"));
  history.Record(Westring(L"/b"));
  history.Record(Westring(L"/A"));  // another directory: compared with case
  history.Record(Westring(L"/a"));
  history.Record(Westring());
  ASSERT_EQ(history.Count(), 3);
  EXPECT_STREQ(history.At(0)->c_str(), L"/b");
  EXPECT_STREQ(history.At(1)->c_str(), L"/A");
  EXPECT_STREQ(history.At(2)->c_str(), L"/a");

  for (int i = 0; i < CDirectoryHistory::kMaxPaths; ++i) history.Record(Westring((L"/p" + std::to_wstring(i)).c_str()));
  ASSERT_EQ(history.Count(), CDirectoryHistory::kMaxPaths);
  EXPECT_STREQ(history.At(0)->c_str(), L"/p0");
  EXPECT_STREQ(history.At(CDirectoryHistory::kMaxPaths - 1)->c_str(), L"/p99");
  EXPECT_EQ(history.At(CDirectoryHistory::kMaxPaths), nullptr);
}

// After /keep and kMaxPositions - 1 others the stack is full; remembering /keep again updates it
// and makes it the newest without growing, so /one-more pushes out /p0, now the oldest. Lookup
// keeps case.
TEST(PositionStack, RemembersAHundredAndForgetsTheOldest) {
  CPosStack stack;
  stack.Remember(Westring(L"/keep"), 1, Westring(L"x"));
  for (int i = 0; i < CPosStack::kMaxPositions - 1; ++i)
    stack.Remember(Westring((L"/p" + std::to_wstring(i)).c_str()), i, Westring(L"n"));
  stack.Remember(Westring(L"/keep"), 7, Westring(L"y"));  // refreshed: now the newest
  stack.Remember(Westring(L"/one-more"), 0, Westring());
  EXPECT_EQ(stack.Count(), CPosStack::kMaxPositions);
  EXPECT_EQ(stack.Lookup(Westring(L"/p0")), nullptr);
  const TPanelPosition* kept = stack.Lookup(Westring(L"/keep"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->top, 7);
  EXPECT_STREQ(kept->cursorName.c_str(), L"y");
  EXPECT_NE(stack.Lookup(Westring(L"/one-more")), nullptr);
  EXPECT_EQ(stack.Lookup(Westring(L"/KEEP")), nullptr);
}

}  // namespace

// A directory whose name is not UTF-8 (a Latin-1 name from an old disk) can
// be entered and listed: the panel's names lead back to the same bytes.
TEST_F(ChangeDirectoryTest, NamesThatAreNotUtf8LeadBackToTheirFiles) {
  const std::string latin1 = "caf\xE9";
  ASSERT_EQ(mkdir((dir_.Path() + "/" + latin1).c_str(), 0755), 0);
  ASSERT_EQ(close(open((dir_.Path() + "/" + latin1 + "/inner\xFF.txt").c_str(), O_CREAT | O_WRONLY, 0644)), 0);
  ReReadPanel(panel_, 20);
  // The entry is found by the wide name PathFromBytes gives the raw bytes, and the target is built
  // from the panel's own name, so entering works only if that name maps back to the same bytes.
  const int index = FindEntryExact(panel_, PathFromBytes(latin1.c_str()).c_str());
  ASSERT_GE(index, 0);
  Westring target = panel_.directory;
  target.AddTrailingSlash();
  target.Append(panel_.entries.At(index)->name);
  ASSERT_TRUE(ChangeDirectory(panel_, target));
  ReReadPanel(panel_, 20);
  EXPECT_TRUE(messages_.empty());
  EXPECT_GE(FindEntryExact(panel_, PathFromBytes("inner\xFF.txt").c_str()), 0);
}
