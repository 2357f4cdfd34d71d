// Where a panel sits on the screen, its frame lines, and the width and
// position of each column of its display style.
//
// The lines of a panel, from the top of the screen:
//   0             the top frame with the path title (the menu bar covers it
//                 while it is open)
//   1             the column headings
//   2 .. rows+1   the entry rows
//   rows+2        a separator line
//   rows+3        the status line
// With the full-screen switch the entry rows are L - 6, so the panel ends at
// line L - 3, just above the command line (L - 2) and the key bar (L - 1).
#pragma once

#include <cstdint>

#include "console/rect.h"

struct Panel;

enum PanelColumnKind : uint8_t {
  kColumnName,
  kColumnSize,
  kColumnDate,
  kColumnTime,
  kColumnPermissions,
  kColumnOwner,
  kColumnGroup,
};

// A largest width that lets the column take the rest of the panel.
constexpr int kColumnTakesRest = 256;
constexpr int kMaxPanelColumns = 5;

// One row of a style's column table.
struct TColumnRule {
  PanelColumnKind kind;
  int16_t smallest;
  int16_t largest;    // kColumnTakesRest: the rest of the panel
  int16_t halfWidth;  // the width in a half-screen panel
};

// The column table of a file-list style (0 to 4); null and a count of 0 for
// the tree styles and anything else.
const TColumnRule* StyleColumnTable(int style, int& count) noexcept;

struct TPanelColumn {
  PanelColumnKind kind;
  int x;      // from the first cell inside the frame
  int width;  // 0 when the panel is too narrow to show the column
};

struct TPanelLayout {
  static constexpr int kTitleLine = 0;
  static constexpr int kHeadingLine = 1;
  static constexpr int kFirstRowLine = 2;

  int style = 0;
  int left = 0;   // screen column of the left frame
  int width = 0;  // frames included
  int rows = 1;   // entry rows, at least 1
  int columnCount = 0;
  TPanelColumn columns[kMaxPanelColumns] = {};
  // Entries flow down this many name columns (Brief 3, Brief-Wide 2).
  int nameColumns = 1;

  int InsideLeft() const noexcept { return left + 1; }
  int InsideWidth() const noexcept { return width - 2; }
  int SeparatorLine() const noexcept { return kFirstRowLine + rows; }
  int StatusLine() const noexcept { return kFirstRowLine + rows + 1; }
  // Lines from the top frame to the status line.
  int Height() const noexcept { return rows + 4; }
  int PageSize() const noexcept { return rows * nameColumns; }
  CellRect EntryRect() const noexcept { return CellRect{InsideLeft(), kFirstRowLine, InsideWidth(), rows}; }
};

// The entry rows on a screen of lines lines: lines - 6 with the panels at
// full height, else lines - (lines / 2 + 2); never below 1.
int PanelEntryRows(int lines, bool fullScreen) noexcept;

// widthMode: kPanelHalf and kPanelForcedHalf take half the columns (the left
// panel at 0, the right at columns / 2), kPanelFullWidth all of them. The
// tree style at full width (6) always takes all of them.
//
// Column widths start from the half-screen widths. When they do not fill the
// inside, the columns that may grow take the extra up to their largest width
// and the name columns share the rest (the first ones one cell more when it
// does not divide). When they overflow, the columns shrink to their smallest
// width from the last one back; what still does not fit is cut off.
TPanelLayout ComputePanelLayout(int side, int style, int widthMode, int columns, int lines, bool fullScreen);
// The layout of panel on the current console with the current settings.
TPanelLayout PanelLayout(const Panel& panel);

// Entry k of a page sits in name column k / rows, row k mod rows.
void PageSlot(const TPanelLayout& layout, int k, int& nameColumn, int& row) noexcept;
// The name column of slot nameColumn, for the multi-column styles; the
// first name column otherwise.
const TPanelColumn& NameColumn(const TPanelLayout& layout, int nameColumn) noexcept;

// The page offset (entry index minus the first shown index) of the entry row
// under a screen cell, or -1 outside the entry rows. In the three-column
// style the column is (x - 1) * 3 / (width - 2) of the cell's x inside the
// panel, in the two-column style the left or right half. Whether an entry
// exists there is for the caller to check.
int HitTestEntry(const TPanelLayout& layout, int column, int line) noexcept;
