// Quick search: adding characters, completing with Right, removing with
// Alt+BackSpace, and refusing a character that nothing matches.

#include "panels/quick_search.h"

#include <gtest/gtest.h>

#include "panels/panel_view.h"
#include "tests/panels/panel_screen_fixture.h"
#include "tests/support/text.h"

namespace {

// The index comments are the positions that the cases use for the starting cursor and the expected
// cursor.
class QuickSearchTest : public PanelScreenTest {
 protected:
  void SetUp() override {
    PanelScreenTest::SetUp();
    panel_.directory = L"/d";
    // Display order as a sort left it; the search never reorders.
    Add(panel_, L"..", kAttrDirectory);  // 0
    Add(panel_, L"alpha");               // 1
    Add(panel_, L"Beta");                // 2
    Add(panel_, L"beta2");               // 3
    Add(panel_, L"bravo");               // 4
    Add(panel_, L"charlie");             // 5
    Add(panel_, L"Bxy");                 // 6
  }

  Panel panel_;
};

TEST_F(QuickSearchTest, EachOperationMovesTheCursorAndTheText) {
  enum Operation { kAdd, kComplete, kRemove };
  // taken is whether the key was consumed, and newCursor is the resulting entry index. For
  // example, from charlie at 5, 'b' searches forward and stops at Bxy at 6 before any wrap.
  // "Right" with "be" from Beta at 2 matches Beta and beta2; their common beginning "beta" is
  // spelled like the first match from the cursor, so it becomes "Beta" there but "beta" from 3.
  struct Case {
    const char* what;
    int cursor;
    const wchar_t* text;
    Operation operation;
    wchar_t c;
    bool taken;
    int newCursor;
    const wchar_t* newText;
  } const cases[] = {
      {"first match from the cursor", 0, L"", kAdd, L'b', true, 2, L"b"},
      {"without case", 0, L"", kAdd, L'B', true, 2, L"B"},
      {"a longer text moves on", 2, L"b", kAdd, L'r', true, 4, L"br"},
      {"the cursor's own entry counts", 3, L"be", kAdd, L'T', true, 3, L"beT"},
      {"wraps once to the top", 5, L"", kAdd, L'a', true, 1, L"a"},
      {"starts from the cursor, not the top", 5, L"", kAdd, L'b', true, 6, L"b"},
      {"restarts when the cursor's entry does not match", 5, L"b", kAdd, L'a', true, 1, L"a"},
      {"nothing matches: refused", 4, L"br", kAdd, L'x', false, 4, L"br"},
      {"nothing matches after a restart: refused", 5, L"zz", kAdd, L'q', false, 5, L"zz"},
      {"the parent entry is a name too", 3, L"", kAdd, L'.', true, 0, L"."},
      {"Right completes to the common beginning", 2, L"be", kComplete, 0, true, 2, L"Beta"},
      {"Right spells as the first match from the cursor", 3, L"be", kComplete, 0, true, 3, L"beta"},
      {"Right with nothing more in common", 2, L"b", kComplete, 0, true, 2, L"b"},
      {"Right without a text keeps its meaning", 2, L"", kComplete, 0, false, 2, L""},
      {"Alt+BackSpace removes the last character", 4, L"br", kRemove, 0, true, 4, L"b"},
      {"Alt+BackSpace without a text", 4, L"", kRemove, 0, false, 4, L""},
  };
  // top is reset to 0 so that cursorRow equals the entry index that CurrentIndex reports in the
  // expectations.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel_.top = 0;
    panel_.cursorRow = c.cursor;
    panel_.quickSearch = c.text;
    bool taken = false;
    switch (c.operation) {
      case kAdd: taken = QuickSearchAdd(panel_, c.c); break;
      case kComplete: taken = QuickSearchComplete(panel_); break;
      case kRemove: taken = QuickSearchRemoveLast(panel_); break;
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(panel_.CurrentIndex(), c.newCursor);
    EXPECT_TRUE(panel_.quickSearch.EqualsExact(c.newText)) << Utf8(panel_.quickSearch.c_str());
  }
}

// While a search text exists, the status line at row 1 from column 22 shows it after "Search: ".
// Removing the last character brings back the current entry's name, charlie.
TEST_F(QuickSearchTest, TheStatusLineFollowsTheText) {
  DrawPanel(panel_, true);
  QuickSearchAdd(panel_, L'c');
  EXPECT_EQ(Text(1, 22, 12), L"Search: c   ");
  EXPECT_EQ(Attr(1, 7), 0x30) << "the cursor bar is on charlie";
  QuickSearchRemoveLast(panel_);
  EXPECT_EQ(Text(1, 22, 12), L"charlie     ");
}

}  // namespace
