// Cursor movement: the page moves only as far as needed, a one-line move of
// the page goes through the console's scroll, and whatever the path, the
// screen ends up as a full redraw would leave it.

#include "panels/cursor_motion.h"

#include <gtest/gtest.h>

#include "panels/panel_view.h"
#include "tests/panels/panel_screen_fixture.h"

namespace {

// Each case starts with page top `top`, asks for entry `index` in a list of `count` entries shown
// `page` rows at a time, and expects the new top and the cursor's row on the page. For "far past
// the bottom", index 50 lands on the last row 9, so the top becomes 50 - 9 = 41. For "a page left
// past a shrunken list", a top of 95 over only 3 entries falls back to 0 with row 2, and an empty
// list yields 0 and 0.
TEST(PlaceCursor, ThePageMovesOnlyAsFarAsNeeded) {
  struct Case {
    const char* what;
    int top, index, count, page;
    int newTop, newRow;
  } const cases[] = {
      {"on the page", 0, 5, 100, 10, 0, 5},
      {"one past the bottom", 0, 10, 100, 10, 1, 9},
      {"far past the bottom", 0, 50, 100, 10, 41, 9},
      {"above the top", 5, 3, 100, 10, 3, 0},
      {"past the end is clamped", 0, 150, 100, 10, 90, 9},
      {"before the start is clamped", 20, -5, 100, 10, 0, 0},
      {"the page stays while the cursor is on it", 50, 59, 100, 10, 50, 9},
      {"a page left past a shrunken list", 95, 2, 3, 10, 0, 2},
      {"a list that fits starts on the first row", 1, 6, 7, 19, 0, 6},
      {"a long list fills its last page", 95, 99, 100, 10, 90, 9},
      {"empty list", 7, 3, 0, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TCursorPlace place = PlaceCursor(c.top, c.index, c.count, c.page);
    EXPECT_EQ(place.top, c.newTop);
    EXPECT_EQ(place.row, c.newRow);
  }
}

// Every test gets a panel in directory "/d", drawn through the screen fixture, whose device_
// records scrolls and rendered rectangles.
class CursorMotionTest : public PanelScreenTest {
 protected:
  void SetUp() override {
    PanelScreenTest::SetUp();
    panel_.directory = L"/d";
  }

  Panel panel_;
};

// With 60 entries in Full style, End puts the top at 60 - 19 = 41 on row 18. PgDn from the bottom
// row and PgUp from the top row both shift the top by 18, so 30 becomes 12. In Brief a page holds
// 57 entries, so Right from row 40 reaches entry 59, which sets the top to 59 - 56 = 3. The Brief
// and Brief-Wide Right moves add 19, one column.
TEST_F(CursorMotionTest, KeysMoveByTheirRuleAndOneLineScrollsUseTheConsole) {
  enum Scroll { kNone, kUp, kDown };
  struct Case {
    const char* what;
    int style;
    int top, row;
    KeyCode key;
    int newTop, newRow;
    Scroll scroll;
  } const cases[] = {
      // Full: 19 rows, one name column.
      {"down on the page", kPanelFull, 0, 5, KC_DOWN, 0, 6, kNone},
      {"down off the bottom", kPanelFull, 0, 18, KC_DOWN, 1, 18, kUp},
      {"up off the top", kPanelFull, 10, 0, KC_UP, 9, 0, kDown},
      {"up on the page", kPanelFull, 10, 7, KC_UP, 10, 6, kNone},
      {"PgDn to the bottom of the page", kPanelFull, 0, 0, KC_PGDN, 0, 18, kNone},
      {"PgDn from the bottom moves a page", kPanelFull, 0, 18, KC_PGDN, 18, 18, kNone},
      {"PgUp from the top moves a page", kPanelFull, 30, 0, KC_PGUP, 12, 0, kNone},
      {"End", kPanelFull, 0, 3, KC_END, 41, 18, kNone},
      {"Home", kPanelFull, 30, 4, KC_HOME, 0, 0, kNone},
      {"down at the last entry", kPanelFull, 41, 18, KC_DOWN, 41, 18, kNone},
      {"up at the first entry", kPanelFull, 0, 0, KC_UP, 0, 0, kNone},
      {"Wide scrolls too", kPanelWide, 0, 18, KC_DOWN, 1, 18, kUp},
      // Brief: three columns of 19; a one-entry move of the page reflows
      // every column, so it is redrawn rather than scrolled.
      {"Brief Right moves a column", kPanelBrief, 0, 2, KC_RIGHT, 0, 21, kNone},
      {"Brief Left at the first column", kPanelBrief, 0, 3, KC_LEFT, 0, 0, kNone},
      {"Brief down off the page", kPanelBrief, 0, 56, KC_DOWN, 1, 56, kNone},
      {"Brief Right off the page", kPanelBrief, 0, 40, KC_RIGHT, 3, 56, kNone},
      {"Brief-Wide Right", kPanelBriefWide, 0, 1, KC_RIGHT, 0, 20, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list is rebuilt for every case so that no case inherits the previous one's entries. The
    // full draw sets the starting screen, and clearing the record afterwards leaves only what the
    // key itself drew or scrolled to be checked.
    panel_.entries.FreeAll();
    AddFiles(panel_, 60);
    panel_.style = c.style;
    panel_.top = c.top;
    panel_.cursorRow = c.row;
    DrawPanel(panel_, true);
    device_->ClearRecord();

    ASSERT_TRUE(HandleCursorKey(panel_, c.key));
    EXPECT_EQ(panel_.top, c.newTop);
    EXPECT_EQ(panel_.cursorRow, c.newRow);
    if (c.scroll == kNone) {
      EXPECT_TRUE(device_->scrolls.empty());
    } else {
      ASSERT_EQ(device_->scrolls.size(), 1u);
      const HeadlessDevice::ScrollRecord& scroll = device_->scrolls[0];
      EXPECT_EQ(scroll.up, c.scroll == kUp);
      EXPECT_EQ(scroll.count, 1);
      EXPECT_EQ(scroll.rect.column, 1);
      EXPECT_EQ(scroll.rect.line, 2);
      EXPECT_EQ(scroll.rect.width, 38);
      EXPECT_EQ(scroll.rect.height, 19);
      // Only the edges of the entry area are drawn again, not its middle.
      for (const CellRect& render : device_->renders) EXPECT_FALSE(render.Contains(10, 10));
    }
    // Whatever way the move took, the screen is what a full redraw gives.
    const std::vector<Cell> moved = Snapshot();
    // The snapshot was taken before this redraw, so any cell left stale by the scroll-and-patch
    // path would show up as a difference here.
    DrawPanel(panel_, true);
    EXPECT_TRUE(Snapshot() == moved);
  }
}

// In these one-column styles CursorKeyDelta returns false for Left, Right and Enter, which leaves
// those keys unhandled. The `<< style` adds the style's number to any failure.
TEST_F(CursorMotionTest, LeftAndRightBelongToTheCommandLineInOneColumnStyles) {
  AddFiles(panel_, 30);
  for (int style : {kPanelFull, kPanelWide, kPanelUnix}) {
    panel_.style = style;
    int delta = 0;
    EXPECT_FALSE(CursorKeyDelta(panel_, KC_LEFT, delta)) << style;
    EXPECT_FALSE(CursorKeyDelta(panel_, KC_RIGHT, delta)) << style;
    EXPECT_FALSE(CursorKeyDelta(panel_, KC_ENTER, delta)) << style;
  }
}

TEST_F(CursorMotionTest, MovingClearsTheQuickSearchAndShowsTheEntry) {
  AddFiles(panel_, 30);
  panel_.quickSearch = L"fi";
  DrawPanel(panel_, true);
  EXPECT_EQ(Text(1, 22, 10), L"Search: fi");
  MovePanelCursor(panel_, 3);
  EXPECT_TRUE(panel_.quickSearch.IsEmpty());
  EXPECT_EQ(Text(1, 22, 10), L"file003   ");
}

// Even while the panel is hidden, the move sets the top to 7 and the row to 18, since 25 - 18 = 7
// puts entry 25 on the bottom row of 19, and the screen stays as it was. With no entries, moves of
// 5 and -5 leave both values at 0.
TEST_F(CursorMotionTest, AHiddenOrEmptyPanelMovesWithoutDrawing) {
  AddFiles(panel_, 30);
  panel_.shown = false;
  const std::vector<Cell> before = Snapshot();
  MovePanelCursor(panel_, 25);
  EXPECT_EQ(panel_.top, 7);
  EXPECT_EQ(panel_.cursorRow, 18);
  EXPECT_TRUE(Snapshot() == before);

  panel_.shown = true;
  panel_.entries.FreeAll();
  MovePanelCursor(panel_, 5);
  MovePanelCursor(panel_, -5);
  EXPECT_EQ(panel_.top, 0);
  EXPECT_EQ(panel_.cursorRow, 0);
}

}  // namespace
