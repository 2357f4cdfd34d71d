/*
 * Builds the one row of cells under a panel's list, padded to the panel's inside width.
 * StatusLineCells takes the first case that applies, in fixed order: a read error, a quick search,
 * the tagged summary, an empty directory, a tree style, a non-full style showing the current entry
 * as the full style's columns, and finally the full style's name with any link target.
 * DrawStatusLine writes that row only for a shown file panel on a console.
 */
#include "panels/status_line.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "console/console.h"
#include "panels/column_text.h"
#include "panels/date_format.h"
#include "panels/link_target_cache.h"
#include "panels/panel.h"
#include "panels/panel_view.h"
#include "settings/settings.h"

namespace {

constexpr wchar_t kLinkArrow = 0x00BB;  // '»'
constexpr Attribute kMissingTargetColour = 12;

// width is the total row length, not the room left. Example: with 3 cells present, width 10 and a
// 20-character text, 7 characters are appended and no padding.
void AppendPadded(CellString& cells, const Westring& text, int width, Attribute attr) {
  int n = std::min(text.Length(), width - cells.Length());
  for (int i = 0; i < n; ++i) cells.Append(Cell{text[i], attr});
  while (cells.Length() < width) cells.Append(Cell{L' ', attr});
}

// Pads only on the left, and an odd remainder is dropped. Example: 5 characters in width 10 give 2
// spaces plus the text, 7 cells; AppendPadded fills the rest.
Westring Centred(const Westring& text, int width) {
  if (text.Length() >= width) return text.Left(width);
  return Westring(L' ', (width - text.Length()) / 2) + text;
}

}  // namespace

// Example: count 1, size 1234, separator ',' gives "1,234 bytes in 1 selected file". When the
// grouped number does not fit, SizeText gets the room left, and at least 1.
Westring TaggedSummaryText(int count, uint64_t size, int width) {
  Westring rest(L" bytes in ");
  rest += std::to_wstring(count).c_str();
  rest += count == 1 ? L" selected file" : L" selected files";
  Westring number = GroupedDigits(size, CurrentDateFormat().thousandsSeparator);
  if (number.Length() + rest.Length() > width) {
    number = SizeText(size, std::max(1, width - rest.Length()), true);
    number.TrimLeft();
  }
  return Centred(number + rest, width);
}

CellString StatusLineCells(Panel& panel, const TPanelLayout& layout) {
  const int width = std::max(0, layout.InsideWidth());
  const Attribute attr = Colour(kColourPanel);
  CellString cells;
  cells.Reserve(width);
  // A read error hides everything else, including tags and the quick search.
  if (panel.readError != 0) {
    AppendPadded(cells, panel.readError == kReadResultArchiveSpecial ? L" No disk in drive" : L" Error reading drive",
                 width, attr);
    return cells;
  }
  if (!panel.quickSearch.IsEmpty()) {
    const Westring prompt(L"Search: ");
    const int room = std::max(0, width - prompt.Length());
    const Westring& text = panel.quickSearch;
    // A search text longer than the room shows its end, where the typing happens.
    AppendPadded(cells, prompt + (text.Length() > room ? text.Right(room) : text), width, attr);
    return cells;
  }
  if (panel.taggedCount > 0) {
    AppendPadded(cells, TaggedSummaryText(panel.taggedCount, panel.taggedSize, width), width, attr);
    return cells;
  }
  const entry* current = panel.Current();
  if (current == nullptr) {
    AppendPadded(cells, L"Directory is empty", width, attr);
    return cells;
  }
  if (panel.style == kPanelTree || panel.style == kPanelTreeFull) {
    AppendPadded(cells, ShortenPathStart(panel.directory, width), width, attr);
    return cells;
  }
  // Without a console, the full layout is worked out for 80 by 25.
  if (panel.style != kPanelFull) {
    int columns = 80, lines = 25;
    if (g_console != nullptr) g_console->GetSize(columns, lines);
    TPanelLayout full = ComputePanelLayout(panel.side, kPanelFull, panel.widthMode, columns, lines, false);
    AppendPadded(cells, EntryLineText(*current, full.columns, full.columnCount), width, attr);
    return cells;
  }
  AppendPadded(cells, Westring(current->name), width, attr);
  // The row is rebuilt from the name's own cells, so the arrow and target follow the name directly
  // instead of its padding.
  if ((current->attributes & kAttrSymlink) && panel.linkTargets != nullptr) {
    Westring path = panel.directory;
    path.AddTrailingSlash();
    path += current->name;
    if (const TLinkTarget* link = panel.linkTargets->Lookup(path)) {
      const int nameLength = std::min(width, static_cast<int>(std::wcslen(current->name)));
      CellString withTarget(cells.Data(), nameLength);
      AppendPadded(withTarget, L" ", nameLength + 1 <= width ? nameLength + 1 : width, attr);
      if (withTarget.Length() < width) {
        // Keeps the upper four bits of the panel colour and takes the lower four from the tagged
        // colour, or from kMissingTargetColour when the target does not exist.
        const Attribute arrow = link->exists ? Attribute((attr & 0xF0) | (Colour(kColourTagged) & 0x0F))
                                             : Attribute((attr & 0xF0) | kMissingTargetColour);
        withTarget.Append(Cell{kLinkArrow, arrow});
      }
      AppendPadded(withTarget, Westring(L" ") + link->target, width, attr);
      return withTarget;
    }
  }
  return cells;
}

void DrawStatusLine(Panel& panel, const TPanelLayout& layout) {
  // The Info view has no status line; its lower part is there instead.
  if (g_console == nullptr || !panel.shown || panel.content != kPanelShowsFiles || layout.InsideWidth() <= 0) return;
  g_console->WriteCells(layout.InsideLeft(), layout.StatusLine(), StatusLineCells(panel, layout));
}

// Uses the layout the panel has now.
void DrawStatusLine(Panel& panel) { DrawStatusLine(panel, PanelLayout(panel)); }
