/*
 * Draws a panel's file list on the console. DrawPanel works out the layout once, then draws the
 * frame, headings and title, every slot of the page and the status line, all inside one
 * BeginUpdate/EndUpdate pair. The Info view and the tree styles go to their own drawers.
 * DrawEntryLine redraws a single slot, as when the cursor moves. Each call builds a
 * CPatternColours, which parses the colour patterns from the settings and fixes the time once, so
 * every line of one draw is judged against the same moment.
 */
#include "panels/panel_view.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "console/console.h"
#include "panels/column_text.h"
#include "panels/info_view.h"
#include "panels/panel.h"
#include "panels/status_line.h"
#include "panels/tree_panel.h"
#include "settings/settings.h"

namespace {

// wcstol with base 0 takes decimal, 0x hex or leading-0 octal. Trailing text, an empty string or a
// value outside 0..255 refuses the value, and the pattern is then skipped.
bool ParseColourValue(const Westring& text, int& value) {
  Westring trimmed(text);
  trimmed.Trim();
  if (trimmed.IsEmpty()) return false;
  wchar_t* end = nullptr;
  const long number = std::wcstol(trimmed.c_str(), &end, 0);
  if (end == nullptr || *end != L'\0' || number < 0 || number > 0xFF) return false;
  value = static_cast<int>(number);
  return true;
}

// Keeps the line's background and takes the panel colour's foreground, so a separator on a cursor
// or tagged line still looks like frame.
Attribute SeparatorAttribute(Attribute line) {
  return Attribute((line & 0xF0) | (Colour(kColourPanel) & 0x0F));
}

// The cells of one slot: every column of a detailed line, or one name
// column of the multi-column styles.
void DrawSlot(Panel& panel, const TPanelLayout& layout, int index, bool highlighted,
              const CPatternColours* patterns) {
  // k is the slot on the page. An index before top, or one past the page, draws nothing.
  const int k = index - panel.top;
  if (k < 0 || k >= layout.PageSize() || layout.columnCount == 0) return;
  int nameColumn = 0, row = 0;
  PageSlot(layout, k, nameColumn, row);
  const int line = TPanelLayout::kFirstRowLine + row;
  const entry* e = panel.entries.At(index);
  // An index past the list has no entry. Its slot is filled with blanks in the panel colour, which
  // wipes out what a longer list left there.
  const Attribute attr = e != nullptr ? EntryAttribute(*e, highlighted, patterns) : Colour(kColourPanel);

  CellString cells;
  // The multi-column styles write only this slot's name column. The separators between name
  // columns are drawn with the frame.
  if (layout.nameColumns > 1) {
    const TPanelColumn& column = NameColumn(layout, nameColumn);
    cells.Append(e != nullptr ? NameText(*e, column.width, g_settings.keepExtVisible).c_str()
                              : Westring(L' ', column.width).c_str(),
                 attr);
    g_console->WriteCells(layout.InsideLeft() + column.x, line, cells);
    return;
  }
  // The cells are the column texts joined by separators, then padded with blanks to the inside
  // width so that nothing from an earlier draw is left. For columns 12 and 9 wide that is 22
  // cells, then the padding.
  const Attribute separator = SeparatorAttribute(attr);
  cells.Reserve(layout.InsideWidth());
  for (int i = 0; i < layout.columnCount; ++i) {
    const TPanelColumn& column = layout.columns[i];
    if (i > 0) cells.Append(Cell{kColumnSeparator, separator});
    if (e != nullptr) {
      cells.Append(ColumnText(*e, column.kind, column.width).c_str(), attr);
    } else {
      for (int n = 0; n < column.width; ++n) cells.Append(Cell{L' ', attr});
    }
  }
  while (cells.Length() < layout.InsideWidth()) cells.Append(Cell{L' ', attr});
  g_console->WriteCells(layout.InsideLeft(), line, cells);
}

// Draws the top frame, the separator line, the side frames and the headings, with the title drawn
// last so that it covers the frame and tees under it.
void DrawFileListFrame(Panel& panel, const TPanelLayout& layout, bool active) {
  const Attribute frame = Colour(kColourPanel);
  const Attribute heading = Colour(kColourColumnHeading);
  const int inside = layout.InsideWidth();
  const bool tree = IsTreeStyle(panel.style);

  DrawFrameLine(layout, TPanelLayout::kTitleLine, kFrameTopLeft, kFrameHorizontal, kFrameTopRight, frame);
  DrawFrameLine(layout, layout.SeparatorLine(), kFrameLeftTee, kFrameThinLine, kFrameRightTee, frame);
  // A column's separator cell sits one cell left of its x. The tree style has no column tees.
  for (int i = 1; i < layout.columnCount && !tree; ++i) {
    const int x = layout.InsideLeft() + layout.columns[i].x - 1;
    g_console->FillCells(x, TPanelLayout::kTitleLine, 1, Cell{kFrameTopTee, frame});
    g_console->FillCells(x, layout.SeparatorLine(), 1, Cell{kFrameBottomTee, frame});
  }
  // The separator line is skipped because its ends are already tees; the title line was drawn
  // above.
  for (int line = TPanelLayout::kHeadingLine; line <= layout.StatusLine(); ++line) {
    if (line == layout.SeparatorLine()) continue;
    g_console->FillCells(layout.left, line, 1, Cell{kFrameVertical, frame});
    g_console->FillCells(layout.left + layout.width - 1, line, 1, Cell{kFrameVertical, frame});
  }

  CellString headings;
  headings.Reserve(inside);
  if (tree) {
    const Westring word(L"Tree");
    // The tree heading is centred: with an inside of 30, "Tree" gets 13 leading blanks.
    headings.Append(Westring(L' ', std::max(0, (inside - word.Length()) / 2)).c_str(), heading);
    headings.Append(word.Left(inside).c_str(), heading);
  } else {
    for (int i = 0; i < layout.columnCount; ++i) {
      if (i > 0) headings.Append(Cell{kColumnSeparator, heading});
      headings.Append(ColumnHeading(layout.columns[i].kind, layout.columns[i].width).c_str(), heading);
    }
  }
  while (headings.Length() < inside) headings.Append(Cell{L' ', heading});
  g_console->WriteCells(layout.InsideLeft(), TPanelLayout::kHeadingLine, headings);

  // The separators between name columns belong to no slot.
  if (layout.nameColumns > 1) {
    for (int i = 1; i < layout.columnCount; ++i) {
      const int x = layout.InsideLeft() + layout.columns[i].x - 1;
      for (int row = 0; row < layout.rows; ++row)
        g_console->FillCells(x, TPanelLayout::kFirstRowLine + row, 1, Cell{kColumnSeparator, frame});
    }
  }
  DrawFrameTitle(layout, panel.directory, Colour(active ? kColourHighlight : kColourPanel));
}

}  // namespace

// Colour patterns are read first and directory patterns second, each kept in settings order so
// that Apply picks the first match. A value that does not parse or an invalid expression drops
// that pattern.
CPatternColours::CPatternColours() : now_(CurrentTime()) {
  const struct {
    AssociationSection section;
    std::vector<TRule>* rules;
  } sources[] = {{kColourPatterns, &files_}, {kDirectoryColours, &directories_}};
  for (const auto& source : sources) {
    for (const Association& association : g_settings.associations[source.section]) {
      int value = 0;
      if (!ParseColourValue(association.value, value)) continue;
      auto expression = std::make_unique<CExpression>(association.pattern);
      if (!expression->IsValid()) continue;
      source.rules->push_back(TRule{std::move(expression), value});
    }
  }
}

// Directories use only the directory rules. A rule matches only when Evaluate returns exactly 1. A
// value below 16 keeps the base background: base 0x1B with value 0x0E gives 0x1E.
Attribute CPatternColours::Apply(const entry& e, Attribute base) const {
  const std::vector<TRule>& rules = (e.attributes & kAttrDirectory) ? directories_ : files_;
  for (const TRule& rule : rules) {
    if (rule.expression->Evaluate(e, now_) != 1) continue;
    if (rule.value < 16) return Attribute((base & 0xF0) | rule.value);
    return Attribute(rule.value);
  }
  return base;
}

// The order of checks decides the colour: tagged comes before the cursor bar, and the cursor bar
// before patterns.
Attribute EntryAttribute(const entry& e, bool highlighted, const CPatternColours* patterns) {
  const bool directory = (e.attributes & kAttrDirectory) != 0;
  if (e.tagged) return Colour(highlighted ? kColourHighlightTagged : kColourTagged);
  if (highlighted) return Colour(directory ? kColourDirectoryHigh : kColourHighlight);
  const Attribute base = Colour(directory ? kColourDirectories : kColourPanel);
  return patterns != nullptr ? patterns->Apply(e, base) : base;
}

// "/home/user/docs" at width 10 gives "...er/docs". At width 3 or less it gives only the end, with
// no dots.
Westring ShortenPathStart(const Westring& path, int width) {
  if (width <= 0) return Westring();
  if (path.Length() <= width) return path;
  if (width <= 3) return path.Right(width);
  return Westring(L"...") + path.Right(width - 3);
}

void DrawFrameLine(const TPanelLayout& layout, int line, wchar_t left, wchar_t fill, wchar_t right, Attribute attr) {
  if (layout.width < 2) return;
  g_console->FillCells(layout.left, line, 1, Cell{left, attr});
  g_console->FillCells(layout.left + 1, line, layout.width - 2, Cell{fill, attr});
  g_console->FillCells(layout.left + layout.width - 1, line, 1, Cell{right, attr});
}

void DrawFrameTitle(const TPanelLayout& layout, const Westring& title, Attribute titleAttr) {
  // Four cells fewer than the inside leave room for the blank on each side and at least one frame
  // cell at each end. A " /usr " title on a 40-wide panel starts at left + 17.
  const Westring shown = ShortenPathStart(title, layout.InsideWidth() - 4);
  if (shown.IsEmpty()) return;
  const Westring text = Westring(L" ") + shown + L" ";
  g_console->WriteText(layout.left + (layout.width - text.Length()) / 2, TPanelLayout::kTitleLine, text, titleAttr);
}

void DrawPanel(Panel& panel, bool active, const Panel* described) {
  if (g_console == nullptr || !panel.shown) return;
  const TPanelLayout layout = PanelLayout(panel);
  // A panel with no inside cells has nothing to draw.
  if (layout.InsideWidth() <= 0) return;
  g_console->BeginUpdate();
  if (panel.content == kPanelShowsInfo) {
    DrawInfoView(panel, layout, described != nullptr ? *described : panel, active);
    // The update is closed here too, because this branch returns early.
    g_console->EndUpdate();
    return;
  }
  // The title and the status line of a tree show the path under its
  // cursor, which a click or a quick search may have moved.
  if (IsTreeStyle(panel.style)) SyncTreePanelDirectory(panel);
  DrawFileListFrame(panel, layout, active);
  if (IsTreeStyle(panel.style)) {
    DrawTreeRows(panel, layout, active);
  } else {
    const CPatternColours patterns;
    const int current = panel.CurrentIndex();
    for (int k = 0; k < layout.PageSize(); ++k) {
      const int index = panel.top + k;
      // The cursor bar is drawn only on the active panel, and never on an empty list, where
      // Current is null.
      DrawSlot(panel, layout, index, active && index == current && panel.Current() != nullptr, &patterns);
    }
  }
  DrawStatusLine(panel, layout);
  g_console->EndUpdate();
}

void DrawEntryLine(Panel& panel, int index, bool highlighted) {
  // Only a panel showing files has entry lines. The Info view is redrawn whole by DrawPanel.
  if (g_console == nullptr || !panel.shown || panel.content != kPanelShowsFiles) return;
  const TPanelLayout layout = PanelLayout(panel);
  if (layout.InsideWidth() <= 0) return;
  if (IsTreeStyle(panel.style)) {
    DrawTreeRow(panel, layout, index, highlighted);
    return;
  }
  const CPatternColours patterns;
  DrawSlot(panel, layout, index, highlighted, &patterns);
}
