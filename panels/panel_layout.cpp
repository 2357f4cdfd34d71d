/*
 * Turns a panel's side, style, width mode and the screen size into a TPanelLayout: where the panel
 * sits, how many entry rows it has and the columns inside its frame. Each listed style has a table
 * of column rules; FitWidths grows or shrinks their widths to fill the inside, and
 * ComputePanelLayout places them left to right with a one-cell gap. PageSlot, NameColumn and
 * HitTestEntry then map between page offsets, name columns and screen cells from that same layout,
 * so the equal split of name columns must agree with the hit test's division.
 */
#include "panels/panel_layout.h"

#include <algorithm>

#include "console/console.h"
#include "panels/panel.h"
#include "settings/settings.h"

namespace {

// Each rule gives a column's kind, its width at half screen, the most it may grow to
// (kColumnTakesRest for columns that share what is left) and the least it shrinks to before cells
// are taken without limit.
const TColumnRule kBriefColumns[] = {
    {kColumnName, 12, kColumnTakesRest, 12},
    {kColumnName, 12, kColumnTakesRest, 12},
    {kColumnName, 12, kColumnTakesRest, 12},
};
const TColumnRule kFullColumns[] = {
    {kColumnName, 13, kColumnTakesRest, 13},
    {kColumnSize, 8, 10, 8},
    {kColumnDate, 8, 8, 8},
    {kColumnTime, 6, 6, 6},
};
const TColumnRule kWideColumns[] = {
    {kColumnSize, 8, 10, 8},
    {kColumnName, 29, kColumnTakesRest, 29},
};
const TColumnRule kBriefWideColumns[] = {
    {kColumnName, 12, kColumnTakesRest, 12},
    {kColumnName, 12, kColumnTakesRest, 12},
};
const TColumnRule kUnixColumns[] = {
    {kColumnName, 12, kColumnTakesRest, 13},
    {kColumnSize, 7, 10, 8},
    {kColumnPermissions, 9, 9, 9},
    {kColumnOwner, 3, 10, 5},
    {kColumnGroup, 3, 10, 5},
};

// Fills the widths so that they and one separator between each two take
// exactly available + count - 1 cells, or less when even nothing fits.
void FitWidths(const TColumnRule* rules, int count, int available, int* widths) {
  int sum = 0;
  // Every column starts at its half-screen width.
  for (int i = 0; i < count; ++i) sum += widths[i] = rules[i].halfWidth;
  // With room to spare, each bounded column grows in turn by all the spare room up to its largest;
  // e.g. available 100, half widths 13, 8, 8, 6 and limits rest, 10, 8, 6: the second grows to 10,
  // fixed is 24 and the name column gets 76.
  if (sum < available) {
    int fixed = 0, growing = 0;
    for (int i = 0; i < count; ++i) {
      if (rules[i].largest >= kColumnTakesRest) {
        ++growing;
        continue;
      }
      widths[i] = std::min<int>(rules[i].largest, widths[i] + (available - sum));
      sum += widths[i] - rules[i].halfWidth;
      fixed += widths[i];
    }
    if (growing == 0) return;
    // Equal shares, the first columns taking the odd cells, keep the
    // three-column hit test's arithmetic in line with where columns are drawn.
    const int share = (available - fixed) / growing;
    // The remainder goes one cell each to the first growing columns: 40 cells over 3 give 14, 13,
    // 13.
    int odd = (available - fixed) % growing;
    for (int i = 0; i < count; ++i) {
      if (rules[i].largest < kColumnTakesRest) continue;
      widths[i] = share + (odd > 0 ? 1 : 0);
      if (odd > 0) --odd;
    }
    return;
  }
  // Too wide, or an exact fit with nothing to cut: columns give up cells from the last one back,
  // first down to their smallest, then, if still too wide, down to zero.
  int excess = sum - available;
  for (int i = count - 1; i >= 0 && excess > 0; --i) {
    const int cut = std::min(excess, widths[i] - rules[i].smallest);
    widths[i] -= cut;
    excess -= cut;
  }
  for (int i = count - 1; i >= 0 && excess > 0; --i) {
    const int cut = std::min(excess, widths[i]);
    widths[i] -= cut;
    excess -= cut;
  }
}

}  // namespace

// Null with count 0 for the tree styles and any unknown style.
const TColumnRule* StyleColumnTable(int style, int& count) noexcept {
  switch (style) {
    case kPanelBrief:
      count = 3;
      return kBriefColumns;
    case kPanelFull:
      count = 4;
      return kFullColumns;
    case kPanelWide:
      count = 2;
      return kWideColumns;
    case kPanelBriefWide:
      count = 2;
      return kBriefWideColumns;
    case kPanelUnix:
      count = 5;
      return kUnixColumns;
    default:
      count = 0;
      return nullptr;
  }
}

int PanelEntryRows(int lines, bool fullScreen) noexcept {
  // E.g. 25 lines give 19 rows on full screen and 25 - (12 + 2) = 11 otherwise; never fewer than
  // 1.
  const int rows = fullScreen ? lines - 6 : lines - (lines / 2 + 2);
  return std::max(1, rows);
}

TPanelLayout ComputePanelLayout(int side, int style, int widthMode, int columns, int lines, bool fullScreen) {
  TPanelLayout layout;
  layout.style = style;
  // Otherwise the right panel starts at the middle: 81 columns give both halves 40 cells, at 0 and
  // at 40, leaving the last column unused.
  if (widthMode == kPanelFullWidth || style == kPanelTreeFull) {
    layout.left = 0;
    layout.width = columns;
  } else {
    layout.left = side == 1 ? columns / 2 : 0;
    layout.width = columns / 2;
  }
  layout.rows = PanelEntryRows(lines, fullScreen);
  const int inside = std::max(0, layout.InsideWidth());

  int count = 0;
  const TColumnRule* rules = StyleColumnTable(style, count);
  if (rules == nullptr) {
    // The tree styles and anything unknown: one column over the inside.
    layout.columnCount = inside > 0 ? 1 : 0;
    layout.columns[0] = TPanelColumn{kColumnName, 0, inside};
    return layout;
  }
  int widths[kMaxPanelColumns];
  // The one-cell gaps between columns are taken from the inside first.
  FitWidths(rules, count, inside - (count - 1), widths);
  int x = 0;
  // The first zero-width column ends the list, so columnCount can be smaller than count.
  for (int i = 0; i < count && widths[i] > 0; ++i) {
    layout.columns[i] = TPanelColumn{rules[i].kind, x, widths[i]};
    layout.columnCount = i + 1;
    x += widths[i] + 1;
  }
  // Only the brief styles set nameColumns, to the number of columns actually placed.
  if (style == kPanelBrief || style == kPanelBriefWide) layout.nameColumns = std::max(1, layout.columnCount);
  return layout;
}

TPanelLayout PanelLayout(const Panel& panel) {
  int columns = 80, lines = 25;
  // Without a console the size is 80 by 25.
  if (g_console != nullptr) g_console->GetSize(columns, lines);
  return ComputePanelLayout(panel.side, panel.style, panel.widthMode, columns, lines, g_settings.fullScreen);
}

void PageSlot(const TPanelLayout& layout, int k, int& nameColumn, int& row) noexcept {
  const int rows = std::max(1, layout.rows);
  if (layout.nameColumns <= 1) {
    nameColumn = 0;
    row = k;
    return;
  }
  // Entries run down each name column and then into the next: with 20 rows, offset 45 is column 2,
  // row 5. A single column maps k straight to row k.
  nameColumn = k / rows;
  row = k % rows;
}

const TPanelColumn& NameColumn(const TPanelLayout& layout, int nameColumn) noexcept {
  // An out-of-range column is clamped to the first or last name column.
  if (layout.nameColumns > 1) return layout.columns[std::clamp(nameColumn, 0, layout.nameColumns - 1)];
  // Otherwise the first name column, falling back to the first column.
  for (int i = 0; i < layout.columnCount; ++i)
    if (layout.columns[i].kind == kColumnName) return layout.columns[i];
  return layout.columns[0];
}

int HitTestEntry(const TPanelLayout& layout, int column, int line) noexcept {
  const int row = line - TPanelLayout::kFirstRowLine;
  // Outside the entry rows or the panel's cells gives -1.
  if (row < 0 || row >= layout.rows || column < layout.left || column >= layout.left + layout.width) return -1;
  const int inside = layout.InsideWidth();
  int nameColumn = 0;
  if (layout.nameColumns > 1 && inside > 0) {
    const int x = column - layout.left;
    // The column comes from an even division of the inside, x - 1 skipping the left border: with
    // inside 78 and 3 columns, x = 27 gives 26 * 3 / 78 = 1.
    nameColumn = std::clamp((x - 1) * layout.nameColumns / inside, 0, layout.nameColumns - 1);
  }
  // An offset within the page in PageSlot's numbering; it is not checked against the number of
  // entries.
  return nameColumn * layout.rows + row;
}
