// Where the panels and their columns go on 80- and 132-column screens, and
// which entry a click lands on.

#include "panels/panel_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "panels/panel.h"

namespace {

// Expected place of one column; x counts from the panel's inside, not from the screen.
struct Column {
  int x, width;
};

// Each case fixes screen width, style and width mode, and gives the panel's left edge and width
// and every column. A half panel starts at 0 or at half the screen; a full-width one starts at 0
// on either side. With 40 columns the inside is 38, and Full's 13 + 8 + 8 + 6 plus three one-cell
// separators fill it exactly.
TEST(PanelLayout, ColumnsOfEveryStyleAtHalfAndFullWidth) {
  struct Case {
    const char* what;
    int style, widthMode, columns, side;
    int left, width;
    std::vector<Column> expected;
  } const cases[] = {
      // Half-screen widths where they fit exactly.
      {"Full half 80", kPanelFull, kPanelHalf, 80, 0, 0, 40, {{0, 13}, {14, 8}, {23, 8}, {32, 6}}},
      {"Full half 80 right", kPanelFull, kPanelHalf, 80, 1, 40, 40, {{0, 13}, {14, 8}, {23, 8}, {32, 6}}},
      {"Full forced half 80", kPanelFull, kPanelForcedHalf, 80, 1, 40, 40, {{0, 13}, {14, 8}, {23, 8}, {32, 6}}},
      {"Brief half 80", kPanelBrief, kPanelHalf, 80, 0, 0, 40, {{0, 12}, {13, 12}, {26, 12}}},
      {"Wide half 80", kPanelWide, kPanelHalf, 80, 0, 0, 40, {{0, 8}, {9, 29}}},
      // Too little room: the columns shrink from the last one back.
      {"Unix half 80", kPanelUnix, kPanelHalf, 80, 0, 0, 40, {{0, 12}, {13, 7}, {21, 9}, {31, 3}, {35, 3}}},
      // Room to spare: the growing columns up to their largest, the names the rest.
      {"Brief-Wide half 80", kPanelBriefWide, kPanelHalf, 80, 0, 0, 40, {{0, 19}, {20, 18}}},
      {"Full full 80", kPanelFull, kPanelFullWidth, 80, 1, 0, 80, {{0, 51}, {52, 10}, {63, 8}, {72, 6}}},
      {"Brief full 80", kPanelBrief, kPanelFullWidth, 80, 0, 0, 80, {{0, 26}, {27, 25}, {53, 25}}},
      {"Wide full 80", kPanelWide, kPanelFullWidth, 80, 0, 0, 80, {{0, 10}, {11, 67}}},
      {"Unix full 80", kPanelUnix, kPanelFullWidth, 80, 0, 0, 80, {{0, 35}, {36, 10}, {47, 9}, {57, 10}, {68, 10}}},
      {"Full half 132", kPanelFull, kPanelHalf, 132, 1, 66, 66, {{0, 37}, {38, 10}, {49, 8}, {58, 6}}},
      {"Brief half 132", kPanelBrief, kPanelHalf, 132, 0, 0, 66, {{0, 21}, {22, 21}, {44, 20}}},
      {"Unix half 132", kPanelUnix, kPanelHalf, 132, 0, 0, 66, {{0, 21}, {22, 10}, {33, 9}, {43, 10}, {54, 10}}},
      {"Full full 132", kPanelFull, kPanelFullWidth, 132, 0, 0, 132, {{0, 103}, {104, 10}, {115, 8}, {124, 6}}},
      {"Brief full 132", kPanelBrief, kPanelFullWidth, 132, 0, 0, 132, {{0, 43}, {44, 43}, {88, 42}}},
      {"Brief-Wide full 132", kPanelBriefWide, kPanelFullWidth, 132, 0, 0, 132, {{0, 65}, {66, 64}}},
      {"Wide full 132", kPanelWide, kPanelFullWidth, 132, 0, 0, 132, {{0, 10}, {11, 119}}},
      // The tree styles: one column over the inside; 6 is always full width.
      {"Tree half 80", kPanelTree, kPanelHalf, 80, 1, 40, 40, {{0, 38}}},
      {"Tree full 80", kPanelTreeFull, kPanelHalf, 80, 1, 0, 80, {{0, 78}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Always 25 lines on the full screen; only the horizontal layout is under test here.
    const TPanelLayout layout = ComputePanelLayout(c.side, c.style, c.widthMode, c.columns, 25, true);
    EXPECT_EQ(layout.left, c.left);
    EXPECT_EQ(layout.width, c.width);
    ASSERT_EQ(layout.columnCount, int(c.expected.size()));
    for (int i = 0; i < layout.columnCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(layout.columns[i].x, c.expected[size_t(i)].x);
      EXPECT_EQ(layout.columns[i].width, c.expected[size_t(i)].width);
    }
    // Whatever the widths, the last column ends at the inside's edge.
    const TPanelColumn& last = layout.columns[layout.columnCount - 1];
    EXPECT_EQ(last.x + last.width, layout.InsideWidth());
  }
}

// Every screen width from 0 to 90 and every style from Brief to TreeFull on the right half. The
// columns must stay in order without overlapping, each at least one cell wide. The bound is max(0,
// InsideWidth()) because a tiny screen can give a negative inside.
TEST(PanelLayout, ANarrowPanelCutsColumnsInsteadOfOverflowing) {
  for (int columns = 0; columns <= 90; ++columns) {
    for (int style = kPanelBrief; style <= kPanelTreeFull; ++style) {
      const TPanelLayout layout = ComputePanelLayout(1, style, kPanelHalf, columns, 25, true);
      int end = 0;
      for (int i = 0; i < layout.columnCount; ++i) {
        EXPECT_GE(layout.columns[i].x, end) << columns << " columns, style " << style;
        EXPECT_GT(layout.columns[i].width, 0) << columns << " columns, style " << style;
        end = layout.columns[i].x + layout.columns[i].width;
      }
      EXPECT_LE(end, std::max(0, layout.InsideWidth())) << columns << " columns, style " << style;
    }
  }
}

// On the full screen the rows are the screen lines less six (25 gives 19, 50 gives 44), never
// fewer than one; the half screen gives fewer. PanelEntryRows and the layout must agree in every
// case.
TEST(PanelLayout, EntryRowsWithAndWithoutTheFullScreen) {
  struct Case {
    int lines;
    bool fullScreen;
    int rows;
  } const cases[] = {
      {25, true, 19}, {25, false, 11}, {50, true, 44}, {50, false, 23},
      {43, true, 37}, {43, false, 20}, {6, true, 1},   {3, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + (c.fullScreen ? " full" : " half"));
    EXPECT_EQ(PanelEntryRows(c.lines, c.fullScreen), c.rows);
    const TPanelLayout layout = ComputePanelLayout(0, kPanelFull, kPanelHalf, 80, c.lines, c.fullScreen);
    EXPECT_EQ(layout.rows, c.rows);
  }
  // The full-height panel ends just above the command line.
  const TPanelLayout layout = ComputePanelLayout(0, kPanelFull, kPanelHalf, 80, 25, true);
  EXPECT_EQ(layout.SeparatorLine(), 21);
  EXPECT_EQ(layout.StatusLine(), 22);
  EXPECT_EQ(layout.StatusLine() + 1, 25 - 2);
}

TEST(PanelLayout, EntriesFlowDownTheNameColumns) {
  // Brief has three name columns of 19 rows, a page of 57. Entry k goes to column k / 19 and row k
  // % 19, so 40 lands in column 2, row 2.
  const TPanelLayout brief = ComputePanelLayout(0, kPanelBrief, kPanelHalf, 80, 25, true);
  EXPECT_EQ(brief.nameColumns, 3);
  EXPECT_EQ(brief.PageSize(), 57);
  struct Case {
    int k, column, row;
  } const cases[] = {{0, 0, 0}, {18, 0, 18}, {19, 1, 0}, {40, 2, 2}, {56, 2, 18}};
  for (const Case& c : cases) {
    int column = -1, row = -1;
    PageSlot(brief, c.k, column, row);
    EXPECT_EQ(column, c.column) << c.k;
    EXPECT_EQ(row, c.row) << c.k;
  }
  const TPanelLayout full = ComputePanelLayout(0, kPanelFull, kPanelHalf, 80, 25, true);
  EXPECT_EQ(full.nameColumns, 1);
  EXPECT_EQ(full.PageSize(), 19);
}

TEST(PanelLayout, HitTestsFindTheEntryUnderACell) {
  struct Case {
    const char* what;
    int style, side, column, line, k;
  } const cases[] = {
      {"Full first row", kPanelFull, 0, 5, 2, 0},
      {"Full in the date column", kPanelFull, 0, 30, 6, 4},
      {"Full last row", kPanelFull, 0, 38, 20, 18},
      {"heading line", kPanelFull, 0, 5, 1, -1},
      {"separator line", kPanelFull, 0, 5, 21, -1},
      {"the other half of the screen", kPanelFull, 0, 45, 5, -1},
      {"right panel", kPanelFull, 1, 45, 5, 3},
      {"Brief first column", kPanelBrief, 0, 1, 2, 0},
      {"Brief separator goes left", kPanelBrief, 0, 13, 2, 0},
      {"Brief second column", kPanelBrief, 0, 14, 3, 20},
      {"Brief third column", kPanelBrief, 0, 27, 5, 41},
      {"Brief left frame", kPanelBrief, 0, 0, 2, 0},
      {"Brief right frame", kPanelBrief, 0, 39, 2, 38},
      {"Brief right panel", kPanelBrief, 1, 70, 2, 38},
      {"Brief-Wide left half", kPanelBriefWide, 0, 19, 2, 0},
      {"Brief-Wide right half", kPanelBriefWide, 0, 21, 4, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TPanelLayout layout = ComputePanelLayout(c.side, c.style, kPanelHalf, 80, 25, true);
    EXPECT_EQ(HitTestEntry(layout, c.column, c.line), c.k);
  }
}

// The hit test's arithmetic and the drawn columns must agree on every cell
// of every name column, whatever the width.
TEST(PanelLayout, HitTestsAgreeWithTheDrawnNameColumnsAtEveryWidth) {
  // Sweeps every width from 80 to 300 for both name-column styles and both width modes on the
  // right side. Every cell of name column n must give entry n * rows + 1, which exposes any cell
  // where the hit test's column division disagrees with the widths the layout hands out.
  for (int style : {kPanelBrief, kPanelBriefWide}) {
    for (int columns = 80; columns <= 300; ++columns) {
      for (int widthMode : {kPanelHalf, kPanelFullWidth}) {
        const TPanelLayout layout = ComputePanelLayout(1, style, widthMode, columns, 25, true);
        for (int n = 0; n < layout.nameColumns; ++n) {
          const TPanelColumn& column = layout.columns[n];
          for (int x = column.x; x < column.x + column.width; ++x) {
            // kFirstRowLine + 1 is the second entry row, hence the + 1 in the expected index.
            const int k = HitTestEntry(layout, layout.InsideLeft() + x, TPanelLayout::kFirstRowLine + 1);
            ASSERT_EQ(k, n * layout.rows + 1) << "style " << style << ", " << columns << " columns, x " << x;
          }
        }
      }
    }
  }
}

}  // namespace
