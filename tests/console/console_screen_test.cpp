/*
 * Tests of CConsole's cell buffer and of what it reports to its device: how control characters map
 * to glyphs, clipping of writes and runs, skipping unchanged writes, batching with BeginUpdate and
 * EndUpdate, resizing and scrolling. Most tests pair a console with a HeadlessDevice, whose render
 * and scroll records are compared with the expected rectangles in their "column,line WxH" form. A
 * randomized trial drives a MirrorDevice that learns of changes only through Render and Scroll,
 * and fails as soon as its copy drifts from the console's cells outside a batch. A last test
 * destroys a console whose device thread still reads the cells.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/headless_device.h"

// gtest finds this overload when printing a Cell in a failed expectation, and shows the character
// code and the attribute in hex.
static void PrintTo(const Cell& cell, std::ostream* os) {
  *os << "{U+" << std::hex << unsigned(cell.ch) << ", 0x" << unsigned(cell.attr) << std::dec << "}";
}

namespace {

// Formats a rectangle as "column,line WxH", for example "79,2 1x1", the form the expected render
// lists use.
std::string Describe(const CellRect& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d,%d %dx%d", r.column, r.line, r.width, r.height);
  return buf;
}

std::vector<std::string> Describe(const std::vector<CellRect>& rects) {
  std::vector<std::string> out;
  out.reserve(rects.size());
  for (const CellRect& r : rects) out.push_back(Describe(r));
  return out;
}

std::vector<std::string> Describe(const std::vector<HeadlessDevice::ScrollRecord>& scrolls) {
  std::vector<std::string> out;
  out.reserve(scrolls.size());
  // A scroll record becomes the rectangle followed by its direction and count, such as "2,1 4x3
  // down 2".
  for (const auto& s : scrolls) out.push_back(Describe(s.rect) + (s.up ? " up " : " down ") + std::to_string(s.count));
  return out;
}

// A console on a headless device; the device stays reachable for its records.
struct Screen {
  // The console takes ownership of the device, while the raw pointer stays behind for reading
  // records. device is declared before console, so it is already set when console is constructed.
  // A fresh console is taken to be 80 x 25, so SetSize is called only for other sizes. ClearRecord
  // drops whatever setup rendered, so each test sees only its own operations.
  explicit Screen(int columns = 80, int lines = 25) : device(new HeadlessDevice), console(std::unique_ptr<ConsoleDevice>(device)) {
    if (columns != 80 || lines != 25) console.SetSize(columns, lines);
    device->ClearRecord();
  }
  // Copies the whole row-major cell array, Columns times Lines cells, so later writes can be
  // compared against it cell by cell.
  std::vector<Cell> Snapshot() const { return std::vector<Cell>(console.Cells(), console.Cells() + console.Columns() * console.Lines()); }

  HeadlessDevice* device;
  CConsole console;
};

// ------------------------------------------------------------ glyphs

struct GlyphCase {
  wchar_t written;
  // The glyph expected after WriteText or WriteCells stores the written character.
  wchar_t shownByText;  // WriteText and WriteCells
  // The glyph expected after FillCells, which in this table differs from the text glyph only for
  // 127 through 159.
  wchar_t shownByFill;
};

// The table expects 1 through 31 to be replaced by both paths, 127 through 159 to become 0x2302
// only through the text paths, and 32, 126, 160 and 0x2302 itself to stay unchanged.
const GlyphCase kGlyphCases[] = {
    {1, 0x263A, 0x263A},  {7, 0x2022, 0x2022},  {9, 0x25CB, 0x25CB},   {10, 0x25D9, 0x25D9},
    {13, 0x266A, 0x266A}, {20, 0x00B6, 0x00B6}, {27, 0x2190, 0x2190},  {31, 0x25BC, 0x25BC},
    {32, 32, 32},         {126, 126, 126},      {127, 0x2302, 127},    {140, 0x2302, 140},
    {159, 0x2302, 159},   {160, 160, 160},      {0x2302, 0x2302, 0x2302},
};

TEST(ConsoleGlyphs, ControlCharactersShowAsGraphicGlyphs) {
  for (const GlyphCase& c : kGlyphCases) {
    SCOPED_TRACE("character " + std::to_string(unsigned(c.written)));
    Screen s;
    const wchar_t text[] = {c.written, 0};
    s.console.WriteText(0, 0, text, 0x1E);
    EXPECT_EQ(unsigned(s.console.CellAt(0, 0).ch), unsigned(c.shownByText)) << "WriteText";

    // The {0, 0} entry ends the array for WriteCells, so only one cell is written.
    const Cell cells[] = {{c.written, 0x1E}, {0, 0}};
    s.console.WriteCells(0, 1, cells);
    EXPECT_EQ(unsigned(s.console.CellAt(0, 1).ch), unsigned(c.shownByText)) << "WriteCells";

    // Three columns are filled, which checks that the mapping, or its absence, holds for every
    // cell of a run and not only the first.
    s.console.FillCells(0, 2, 3, Cell{c.written, 0x1E});
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(unsigned(s.console.CellAt(column, 2).ch), unsigned(c.shownByFill)) << "FillCells column " << column;
  }
}

// ------------------------------------------------------------ writes

TEST(ConsoleWrite, TextAtTheLastColumnStoresOneCellAndRendersOnlyIt) {
  Screen s;
  const std::vector<Cell> before = s.Snapshot();
  // Only 'x' fits before the right edge; "yz" must be dropped, not carried over to the next line.
  s.console.WriteText(79, 2, L"xyz", 0x1E);
  EXPECT_EQ(s.console.CellAt(79, 2), (Cell{L'x', 0x1E}));
  // Row-major storage: an unclipped write would land on the next line.
  const std::vector<Cell> after = s.Snapshot();
  for (size_t i = 0; i < after.size(); ++i) {
    // Index 2 * 80 + 79 = 239 is cell 79,2, the only cell allowed to change.
    if (i == size_t(2 * 80 + 79)) continue;
    EXPECT_EQ(after[i], before[i]) << "cell " << i;
  }
  EXPECT_EQ(Describe(s.device->renders), std::vector<std::string>{"79,2 1x1"});

  s.device->ClearRecord();
  const Cell cells[] = {{L'p', 0x70}, {L'q', 0x70}, {0, 0}};
  s.console.WriteCells(79, 3, cells);
  EXPECT_EQ(s.console.CellAt(79, 3), (Cell{L'p', 0x70}));
  // Cell 0,4 comes right after 79,3 in row-major order, so this is where 'q' would land if
  // WriteCells did not clip.
  EXPECT_EQ(s.console.CellAt(0, 4), (Cell{L' ', 0x07}));
  EXPECT_EQ(Describe(s.device->renders), std::vector<std::string>{"79,3 1x1"});
}

TEST(ConsoleWrite, WritesOffTheScreenChangeNothing) {
  struct Case {
    const char* name;
    int column, line;
  } const cases[] = {{"right of the last column", 80, 0}, {"below the last line", 0, 25}, {"above the first line", 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    const std::vector<Cell> before = s.Snapshot();
    s.console.WriteText(c.column, c.line, L"abc", 0x1E);
    EXPECT_TRUE(s.Snapshot() == before);
    EXPECT_TRUE(s.device->renders.empty());
  }
}

TEST(ConsoleWrite, SecondWriteOfTheSameTextRendersNothing) {
  Screen s;
  s.console.WriteText(3, 4, L"hello", 0x1E);
  ASSERT_EQ(s.device->renders.size(), 1u);
  s.device->ClearRecord();
  s.console.WriteText(3, 4, L"hello", 0x1E);
  // Rewriting identical cells must not reach the device, so the console has to compare the new
  // cells with the old ones before it renders.
  EXPECT_TRUE(s.device->renders.empty());

  // A change of attribute alone is a change.
  s.console.WriteText(3, 4, L"hello", 0x70);
  // Only the attribute changed, yet all five cells render, as one 5 x 1 rectangle.
  EXPECT_EQ(Describe(s.device->renders), std::vector<std::string>{"3,4 5x1"});
}

// Both run operations share their bounds; one table checks either.
struct RunCase {
  const char* name;
  int column, line, count;
  int first, last;  // changed columns on line 4, inclusive; first < 0: nothing changes
};

// A row for the "clipped at the right edge" case: a run of 10 starting at column 78 keeps only
// columns 78 and 79, so the expected render is "78,4 2x1". Every row whose first is -1 must change
// nothing and render nothing.
const RunCase kRunCases[] = {
    {"count 0", 5, 4, 0, -1, -1},
    {"negative count", 5, 4, -3, -1, -1},
    {"start at the right edge", 80, 4, 3, -1, -1},
    {"start far right", 500, 4, 3, -1, -1},
    {"negative start", -1, 4, 3, -1, -1},
    {"line below the screen", 0, 25, 3, -1, -1},
    {"line above the screen", 0, -1, 3, -1, -1},
    {"inside", 5, 4, 3, 5, 7},
    {"clipped at the right edge", 78, 4, 10, 78, 79},
    {"whole line", 0, 4, 80, 0, 79},
};

TEST(ConsoleWrite, FillCellsKeepsToItsBounds) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.console.FillCells(c.column, c.line, c.count, Cell{L'#', 0x4F});
    for (int l = 0; l < 25; ++l)
      for (int col = 0; col < 80; ++col) {
        const bool inRun = l == 4 && c.first >= 0 && col >= c.first && col <= c.last;
        ASSERT_EQ(s.console.CellAt(col, l), (inRun ? Cell{L'#', 0x4F} : Cell{L' ', 0x07})) << col << "," << l;
      }
    if (c.first < 0)
      EXPECT_TRUE(s.device->renders.empty());
    else
      EXPECT_EQ(Describe(s.device->renders),
                std::vector<std::string>{Describe(CellRect{c.first, 4, c.last - c.first + 1, 1})});
  }
}

TEST(ConsoleWrite, SetAttributesKeepsToItsBoundsAndKeepsCharacters) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.name);
    Screen s;
    // The screen is filled with 'q' first, so the test can tell that SetAttributes changes
    // attributes and leaves characters alone. ClearRecord then removes the fill's renders from the
    // record.
    for (int l = 0; l < 25; ++l) s.console.FillCells(0, l, 80, Cell{L'q', 0x07});
    s.device->ClearRecord();
    s.console.SetAttributes(c.column, c.line, c.count, 0x4F);
    for (int l = 0; l < 25; ++l)
      for (int col = 0; col < 80; ++col) {
        const bool inRun = l == 4 && c.first >= 0 && col >= c.first && col <= c.last;
        ASSERT_EQ(s.console.CellAt(col, l), (Cell{L'q', Attribute(inRun ? 0x4F : 0x07)})) << col << "," << l;
      }
    if (c.first < 0)
      EXPECT_TRUE(s.device->renders.empty());
    else
      EXPECT_EQ(Describe(s.device->renders),
                std::vector<std::string>{Describe(CellRect{c.first, 4, c.last - c.first + 1, 1})});
  }
}

// ------------------------------------------------------------ batching

TEST(ConsoleUpdate, NestedUpdatesRenderOnceAtTheOutermostEnd) {
  Screen s;
  s.console.BeginUpdate();
  s.console.WriteText(2, 1, L"ab", 0x1E);
  s.console.BeginUpdate();
  s.console.WriteText(10, 5, L"cd", 0x1E);
  s.console.EndUpdate();
  EXPECT_TRUE(s.device->renders.empty()) << "inner EndUpdate rendered";
  EXPECT_EQ(s.console.UpdateDepth(), 1);
  s.console.EndUpdate();
  EXPECT_EQ(s.console.UpdateDepth(), 0);
  EXPECT_EQ(Describe(s.device->renders), std::vector<std::string>{"2,1 10x5"});

  // The next batch starts from an empty rectangle.
  s.device->ClearRecord();
  s.console.BeginUpdate();
  // This text is already on screen, so the new batch has nothing dirty and the outer EndUpdate
  // must send nothing.
  s.console.WriteText(2, 1, L"ab", 0x1E);  // unchanged
  s.console.EndUpdate();
  EXPECT_TRUE(s.device->renders.empty());
}

TEST(ConsoleUpdate, EndUpdateWithoutBeginDoesNothing) {
  Screen s;
  s.console.EndUpdate();
  s.console.BeginUpdate();
  s.console.EndUpdate();
  // Every EndUpdate without a matching BeginUpdate must leave the depth at 0, never below it.
  s.console.EndUpdate();
  EXPECT_EQ(s.console.UpdateDepth(), 0);
  EXPECT_TRUE(s.device->renders.empty());
  // Had the depth gone below 0, this write would be held back.
  s.console.WriteText(0, 0, L"x", 0x1E);
  EXPECT_EQ(Describe(s.device->renders), std::vector<std::string>{"0,0 1x1"});
}

TEST(ConsoleSize, SetSizeClearsToBlanksWithTheInitialAttribute) {
  struct Case {
    int columns, lines;
  } const cases[] = {{80, 25}, {100, 30}, {40, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.lines));
    Screen s;
    s.console.SetDefaultAttribute(0x1E);
    for (int l = 0; l < 25; ++l) s.console.FillCells(0, l, 80, Cell{L'z', 0x4F});
    // Even resizing to the same 80 x 25 must wipe the 'z' fill, and the blanks take 0x07 rather
    // than the 0x1E default attribute.
    s.console.SetSize(c.columns, c.lines);
    ASSERT_EQ(s.console.Columns(), c.columns);
    ASSERT_EQ(s.console.Lines(), c.lines);
    for (int l = 0; l < c.lines; ++l)
      for (int col = 0; col < c.columns; ++col) ASSERT_EQ(s.console.CellAt(col, l), (Cell{L' ', 0x07})) << col << "," << l;
  }
}

// ------------------------------------------------------------ scrolling

// A 10 x 6 screen whose line l holds the letter 'A' + l in attribute l, so
// that every cell tells where it came from; '.' is a freed cell.
struct ScrollCase {
  const char* name;
  bool up;
  int column, line, width, height, count;
  // Six rows of ten characters, in the letter code described above.
  const char* expected[6];
  // Scrolls the device should record, in Describe form; they are empty where the console is
  // expected to redraw instead of scrolling.
  std::vector<std::string> scrolls;
  std::vector<std::string> renders;
};

const ScrollCase kScrollCases[] = {
    {"whole screen up by 1",
     true, 0, 0, 10, 6, 1,
     {"BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEEE", "FFFFFFFFFF", ".........."},
     {"0,0 10x6 up 1"},
     {"0,5 10x1"}},
    {"part up by 1",
     true, 2, 1, 4, 3, 1,
     {"AAAAAAAAAA", "BBCCCCBBBB", "CCDDDDCCCC", "DD....DDDD", "EEEEEEEEEE", "FFFFFFFFFF"},
     {"2,1 4x3 up 1"},
     {"2,3 4x1"}},
    {"part down by 2",
     false, 2, 1, 4, 3, 2,
     {"AAAAAAAAAA", "BB....BBBB", "CC....CCCC", "DDBBBBDDDD", "EEEEEEEEEE", "FFFFFFFFFF"},
     {"2,1 4x3 down 2"},
     {"2,1 4x2"}},
    {"count equal to the height clears",
     true, 1, 2, 3, 2, 2,
     {"AAAAAAAAAA", "BBBBBBBBBB", "C...CCCCCC", "D...DDDDDD", "EEEEEEEEEE", "FFFFFFFFFF"},
     {},
     {"1,2 3x2"}},
    {"count above the height clears",
     false, 1, 2, 3, 2, 7,
     {"AAAAAAAAAA", "BBBBBBBBBB", "C...CCCCCC", "D...DDDDDD", "EEEEEEEEEE", "FFFFFFFFFF"},
     {},
     {"1,2 3x2"}},
    {"count 0 does nothing",
     true, 0, 0, 10, 6, 0,
     {"AAAAAAAAAA", "BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEEE", "FFFFFFFFFF"},
     {},
     {}},
    {"rectangle past the corner is clipped",
     true, 8, 4, 5, 5, 1,
     {"AAAAAAAAAA", "BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEFF", "FFFFFFFF.."},
     {"8,4 2x2 up 1"},
     {"8,5 2x1"}},
};

// This attribute differs from every line's attribute 0 to 5, so a freed cell can never be mistaken
// for a moved one.
constexpr Attribute kFill = 0x5A;

void FillLetters(CConsole& console) {
  for (int l = 0; l < console.Lines(); ++l) console.FillCells(0, l, console.Columns(), Cell{wchar_t('A' + l), Attribute(l)});
}

void ExpectLetters(const CConsole& console, const char* const expected[6]) {
  for (int l = 0; l < 6; ++l)
    for (int c = 0; c < 10; ++c) {
      const char e = expected[l][c];
      // A letter e expects attribute e - 'A', which is the line FillLetters first gave that letter
      // to.
      const Cell want = e == '.' ? Cell{L' ', kFill} : Cell{wchar_t(e), Attribute(e - 'A')};
      EXPECT_EQ(console.CellAt(c, l), want) << "column " << c << " line " << l << " expected '" << e << "'";
    }
}

TEST(ConsoleScroll, MovesCellsAndFillsFreedLines) {
  for (const ScrollCase& c : kScrollCases) {
    SCOPED_TRACE(c.name);
    Screen s(10, 6);
    FillLetters(s.console);
    s.device->ClearRecord();
    if (c.up)
      s.console.ScrollUp(c.column, c.line, c.width, c.height, c.count, kFill);
    else
      s.console.ScrollDown(c.column, c.line, c.width, c.height, c.count, kFill);
    ExpectLetters(s.console, c.expected);
    EXPECT_EQ(Describe(s.device->scrolls), c.scrolls);
    EXPECT_EQ(Describe(s.device->renders), c.renders);
  }
}

TEST(ConsoleScroll, InsideAnUpdateOnlyMarksTheRectangleDirty) {
  for (const ScrollCase& c : kScrollCases) {
    // A count of 0 changes no cell, so there would be no rectangle to expect.
    if (c.count == 0) continue;
    SCOPED_TRACE(c.name);
    Screen s(10, 6);
    FillLetters(s.console);
    s.device->ClearRecord();
    s.console.BeginUpdate();
    if (c.up)
      s.console.ScrollUp(c.column, c.line, c.width, c.height, c.count, kFill);
    else
      s.console.ScrollDown(c.column, c.line, c.width, c.height, c.count, kFill);
    ExpectLetters(s.console, c.expected);
    EXPECT_TRUE(s.device->scrolls.empty());
    EXPECT_TRUE(s.device->renders.empty());
    s.console.EndUpdate();
    EXPECT_TRUE(s.device->scrolls.empty());
    // The expected render is the scroll rectangle clipped to 10 x 6; for the corner case that
    // gives min(5, 10 - 8) = 2 and min(5, 6 - 4) = 2.
    const CellRect clipped{c.column, c.line, std::min(c.width, 10 - c.column), std::min(c.height, 6 - c.line)};
    EXPECT_EQ(Describe(s.device->renders), std::vector<std::string>{Describe(clipped)});
  }
}

// ------------------------------------------------------------ incremental vs full

// Shows the console the way a window does: it keeps its own copy of the
// cells and changes it only when told to render or scroll. After any
// sequence of operations the copy must equal the console's cells, or some
// change was never shown.
class MirrorDevice : public ConsoleDevice {
 public:
  void Resize(int columns, int lines, const Estring&, int) override {
    columns_ = columns;
    lines_ = lines;
    // The copy starts from the console's cells as they are at the resize; from then on, only
    // Render and Scroll change it.
    shown.assign(console_->Cells(), console_->Cells() + columns * lines);
  }
  void Render(const CellRect& r) override {
    if (r.column < 0 || r.line < 0 || r.Right() > columns_ || r.Bottom() > lines_) {
      ADD_FAILURE() << "render outside the screen: " << Describe(r);
      return;
    }
    for (int l = r.line; l < r.Bottom(); ++l)
      for (int c = r.column; c < r.Right(); ++c)
        shown[At(c, l)] = Cell{console_->CellAt(c, l).ch, console_->EffectiveAttribute(c, l)};
  }
  void Scroll(const CellRect& r, int count, bool up, Attribute) override {
    // A count of height or more would move no rows, so the console is expected to render such a
    // scroll instead of sending it.
    if (r.column < 0 || r.line < 0 || r.Right() > columns_ || r.Bottom() > lines_ || count >= r.height) {
      ADD_FAILURE() << "bad scroll: " << Describe(r) << " by " << count;
      return;
    }
    // Rows are read from the unchanged shown and written into moved, so a source row is never
    // overwritten before it is read. A row whose source lies outside the rectangle keeps its old
    // cells until a render replaces them.
    std::vector<Cell> moved = shown;
    for (int l = r.line; l < r.Bottom(); ++l) {
      const int from = up ? l + count : l - count;
      if (from < r.line || from >= r.Bottom()) continue;
      for (int c = r.column; c < r.Right(); ++c) moved[At(c, l)] = shown[At(c, from)];
    }
    shown = moved;
  }
  void CursorChanged(int, int) override {}
  void SetTitle(const Westring&) override {}
  void CopyToClipboard(const Westring&) override {}
  bool GetClipboardText(Westring&) override { return false; }

  std::vector<Cell> shown;

 private:
  // Row-major index, matching the layout of the console's own cell array.
  size_t At(int column, int line) const { return size_t(line) * size_t(columns_) + size_t(column); }

  int columns_ = 0, lines_ = 0;
};

struct Mirror {
  // A 16 x 6 screen, which RandomOperation's coordinate ranges are built around.
  Mirror() : device(new MirrorDevice), console(std::unique_ptr<ConsoleDevice>(device)) { console.SetSize(16, 6); }

  // The first cell where the shown copy differs from what the console would show; -1 if none.
  int FirstStaleCell() const {
    for (int l = 0; l < console.Lines(); ++l)
      for (int c = 0; c < console.Columns(); ++c) {
        const Cell want{console.CellAt(c, l).ch, console.EffectiveAttribute(c, l)};
        const size_t at = size_t(l) * size_t(console.Columns()) + size_t(c);
        if (device->shown[at] != want) return int(at);
      }
    return -1;
  }

  MirrorDevice* device;
  CConsole console;
};

// One random operation on the console; returns what it did.
std::string RandomOperation(CConsole& console, std::mt19937& random, bool withPointer) {
  // uniform_int_distribution includes both bounds, so pick(0, 4) can return any of five values.
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // A small alphabet, so that many writes repeat what is already there.
  const wchar_t alphabet[] = {L'a', L'b', L' ', 7, 127};
  const Attribute attrs[] = {0x07, 0x1E, 0x70};
  auto text = [&](int length) {
    std::wstring t;
    for (int i = 0; i < length; ++i) t += alphabet[pick(0, 4)];
    return t;
  };
  // The ranges run one or two cells past the 16 x 6 screen on each side, and they include zero
  // sizes, so clipping and off-screen paths are exercised too.
  const int column = pick(-2, 17), line = pick(-1, 6);
  const int width = pick(0, 18), height = pick(0, 7);
  const Attribute attr = attrs[pick(0, 2)];
  char buf[160];
  // Without the pointer, pick stops at 8, so the pointer cases 9 and 10 never run.
  switch (pick(0, withPointer ? 10 : 8)) {
    case 0: {
      const std::wstring t = text(pick(0, 6));
      console.WriteText(column, line, t.c_str(), attr);
      std::snprintf(buf, sizeof buf, "WriteText %d,%d len %zu", column, line, t.size());
      break;
    }
    case 1:
      console.FillCells(column, line, width, Cell{alphabet[pick(0, 4)], attr});
      std::snprintf(buf, sizeof buf, "FillCells %d,%d count %d", column, line, width);
      break;
    case 2:
      console.SetAttributes(column, line, width, attr);
      std::snprintf(buf, sizeof buf, "SetAttributes %d,%d count %d", column, line, width);
      break;
    case 3:
      console.ClearArea(column, line, width, height, attr);
      std::snprintf(buf, sizeof buf, "ClearArea %d,%d %dx%d", column, line, width, height);
      break;
    case 4: {
      // width and height are never negative here, so the block size is never negative either; for
      // a zero size the block is empty.
      std::vector<Cell> block(size_t(width * height));
      for (Cell& cell : block) cell = Cell{alphabet[pick(0, 2)], attrs[pick(0, 2)]};
      console.PutCells(column, line, width, height, block.data());
      std::snprintf(buf, sizeof buf, "PutCells %d,%d %dx%d", column, line, width, height);
      break;
    }
    case 5:
    case 6: {
      const bool up = pick(0, 1) == 1;
      // The count can reach height + 1, which exercises both the "clears" path and a count of 0.
      const int count = pick(0, height + 1);
      if (up)
        console.ScrollUp(column, line, width, height, count, attr);
      else
        console.ScrollDown(column, line, width, height, count, attr);
      std::snprintf(buf, sizeof buf, "Scroll%s %d,%d %dx%d by %d", up ? "Up" : "Down", column, line, width, height,
                    count);
      break;
    }
    case 7: {
      const char pieces[][3] = {"a", "b", " ", "\n", "\t", "\r", "\b"};
      std::string t;
      for (int i = pick(0, 12); i > 0; --i) t += pieces[pick(0, 6)];
      const int c = pick(0, 15), l = pick(0, 5);
      console.SetCursorPosition(c, l);
      console.Output(t.c_str());
      std::snprintf(buf, sizeof buf, "Output at %d,%d of %zu bytes", c, l, t.size());
      break;
    }
    case 8:
      // Nesting stops at depth 3; the other branch may call EndUpdate with no batch open, which
      // the tests above expect to be harmless.
      if (console.UpdateDepth() < 3 && pick(0, 1) == 0) {
        console.BeginUpdate();
        std::snprintf(buf, sizeof buf, "BeginUpdate");
      } else {
        console.EndUpdate();
        std::snprintf(buf, sizeof buf, "EndUpdate");
      }
      break;
    case 9: {
      const int c = pick(0, 15), l = pick(0, 5);
      if (pick(0, 1) == 0) {
        console.PointerPress(c, l, 1, false, 0);
        std::snprintf(buf, sizeof buf, "PointerPress %d,%d", c, l);
      } else {
        console.PointerMotion(c, l, 1, 0);
        std::snprintf(buf, sizeof buf, "PointerMotion %d,%d", c, l);
      }
      break;
    }
    default: {
      const int c = pick(0, 15), l = pick(0, 5);
      console.PointerRelease(c, l, 1, 0);
      std::snprintf(buf, sizeof buf, "PointerRelease %d,%d", c, l);
      break;
    }
  }
  return buf;
}

void RunMirrorTrial(bool withPointer) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    Mirror m;
    // The selection area covers the whole 16 x 6 screen, so a press and a motion anywhere can
    // select cells.
    if (withPointer) m.console.SetSelectionArea(0, 0, 15, 5);
    std::mt19937 random(seed);
    std::vector<std::string> log;
    for (int step = 0; step < 400; ++step) {
      log.push_back(RandomOperation(m.console, random, withPointer));
      // Inside a batch, changes are not shown until the outermost EndUpdate, so the copy is
      // compared only at depth 0.
      if (m.console.UpdateDepth() > 0) continue;
      const int stale = m.FirstStaleCell();
      if (stale >= 0) {
        std::string history;
        // The failure message lists only the last 30 operations, which keeps it short while still
        // showing what led up to the stale cell.
        for (size_t i = log.size() > 30 ? log.size() - 30 : 0; i < log.size(); ++i) history += "\n  " + log[i];
        // The screen is 16 columns wide, so the flat index splits into column stale % 16 and line
        // stale / 16.
        FAIL() << "seed " << seed << " step " << step << ": cell " << stale % 16 << "," << stale / 16
               << " shows stale content after:" << history;
      }
    }
    m.console.Queue().Clear();
  }
}

TEST(ConsoleIncremental, RendersAndScrollsShowEveryChange) { RunMirrorTrial(false); }

TEST(ConsoleIncremental, RendersShowEveryChangeWhileTextIsSelected) { RunMirrorTrial(true); }

// ------------------------------------------------------------ destruction

// A device whose own thread keeps drawing until the device is destroyed,
// as the window's cursor-blink thread does; its destruction takes a while,
// as ending the GTK main loop does.
class BlinkingDevice : public HeadlessDevice {
 public:
  ~BlinkingDevice() override {
    // The thread keeps reading cells for 100 ms before it is told to stop; the test needs the
    // console's cells to stay valid during that time.
    usleep(100000);
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void Start() {
    thread_ = std::thread([this] {
      while (!stop_) {
        // Every pass reads all the cells under the device's lock.
        std::lock_guard<ConsoleDevice> lock(*this);
        const Cell* cells = console_->Cells();
        unsigned sum = 0;
        for (int i = 0; i < console_->Columns() * console_->Lines(); ++i) sum += unsigned(cells[i].ch);
        // The sum is stored in an atomic, so the reads have an effect that can be seen outside the
        // loop.
        sink_ = sum;
      }
    });
  }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> sink_{0};
};

TEST(ConsoleLifetime, TheDevicesThreadsStopBeforeTheCellsAreFreed) {
  for (int round = 0; round < 3; ++round) {
    auto device = std::make_unique<BlinkingDevice>();
    BlinkingDevice* blinking = device.get();
    auto console = std::make_unique<CConsole>(std::move(device));
    // Large enough that freeing the cells hands their pages back at once.
    console->SetSize(400, 250);
    blinking->Start();
    // Destroying the console here also destroys the device, with the thread still running.
    console.reset();
  }
}

}  // namespace
