// Teletype output on the console: control characters, wrapping, scrolling.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_device.h"

namespace {

// The characters of a line with trailing blanks removed.
std::wstring LineText(const CConsole& console, int line) {
  std::wstring text;
  for (int c = 0; c < console.Columns(); ++c) text += console.CellAt(c, line).ch;
  // When every cell is blank, find_last_not_of returns npos, and npos + 1 wraps to 0, so erase
  // leaves an empty string rather than throwing.
  text.erase(text.find_last_not_of(L' ') + 1);
  return text;
}

std::unique_ptr<CConsole> SmallConsole(int columns, int lines) {
  // Each console gets its own headless device, so no case sees another case's state; after
  // SetSize, untouched cells read as blanks with attribute 0x07, as a later test relies on.
  auto console = std::make_unique<CConsole>(std::make_unique<HeadlessDevice>());
  console->SetSize(columns, lines);
  return console;
}

// One row of kOutputCases: the before lines are written from column 0 with attribute 0x07, the
// cursor is placed, the UTF-8 text goes through Output, and then all four lines and the cursor are
// compared.
struct OutputCase {
  const char* name;
  std::vector<std::wstring> before;  // the first lines before the output
  int column, line;                  // cursor before the output
  const char* text;                  // UTF-8
  std::vector<std::wstring> after;   // all four lines, trailing blanks removed
  int cursorColumn, cursorLine;
};

// On a 20 x 4 screen.
const OutputCase kOutputCases[] = {
    {"tab to column 8", {}, 0, 0, "a\tb", {L"a       b", L"", L"", L""}, 9, 0},
    {"tab from a tab stop goes to the next", {}, 0, 0, "\t\tx", {L"                x", L"", L"", L""}, 17, 0},
    {"tab past the right edge wraps", {}, 0, 0, "abcdefghijklmnopq\tz", {L"abcdefghijklmnopq", L"z", L"", L""}, 1, 1},
    {"CR then text overwrites from column 0", {L"hello world"}, 0, 0, "hello\rJ", {L"Jello world", L"", L"", L""}, 1, 0},
    {"BS moves one left", {}, 0, 0, "ab\bX", {L"aX", L"", L"", L""}, 2, 0},
    {"BS at column 0 stays", {}, 0, 1, "\b\bX", {L"", L"X", L"", L""}, 1, 1},
    {"LF goes to column 0 of the next line", {}, 3, 0, "ab\ncd", {L"   ab", L"cd", L"", L""}, 2, 1},
    {"LF keeps the rest of the line", {L"zzzzzz"}, 0, 0, "ab\n", {L"abzzzz", L"", L"", L""}, 0, 1},
    {"text continues at the cursor", {}, 5, 2, "xy", {L"", L"", L"     xy", L""}, 7, 2},
    {"long text wraps", {}, 0, 0, "abcdefghijklmnopqrstuv", {L"abcdefghijklmnopqrst", L"uv", L"", L""}, 2, 1},
    {"a full line leaves the cursor on the next", {}, 0, 0, "abcdefghijklmnopqrst", {L"abcdefghijklmnopqrst", L"", L"", L""}, 0, 1},
    {"control characters are dropped", {}, 0, 0, "a\x07" "b\x1b" "c\x7f" "d\xc2\x85" "e", {L"abcde", L"", L"", L""}, 5, 0},
    {"characters beyond Latin-1 are kept", {}, 0, 0, "\xc3\xa9\xe2\x82\xac\xe4\xb8\xad", {L"\u00e9\u20ac\u4e2d", L"", L"", L""}, 3, 0},
};

// For the "tab to column 8" case: 'a' lands in column 0, the tab moves the cursor from 1 to the
// next stop at 8, and 'b' lands in column 8, which leaves the cursor at 9.
TEST(ConsoleOutput, ControlCharactersAndWrapping) {
  for (const OutputCase& c : kOutputCases) {
    SCOPED_TRACE(c.name);
    auto console = SmallConsole(20, 4);
    // Prefill lines go in through WriteText before the cursor is placed, so SetCursorPosition
    // alone decides where Output starts.
    for (size_t l = 0; l < c.before.size(); ++l) console->WriteText(0, int(l), c.before[l].c_str(), 0x07);
    console->SetCursorPosition(c.column, c.line);
    console->Output(c.text);
    // LineText trims trailing blanks, so the expected strings carry none, and a line that is
    // entirely blank compares equal to an empty string.
    for (int l = 0; l < 4; ++l) EXPECT_EQ(LineText(*console, l), c.after[size_t(l)]) << "line " << l;
    EXPECT_EQ(console->CursorColumn(), c.cursorColumn);
    EXPECT_EQ(console->CursorLine(), c.cursorLine);
  }
}

TEST(ConsoleOutput, WritesWithTheDefaultAttribute) {
  auto console = SmallConsole(20, 4);
  // Only cells that Output writes take this attribute; column 2 keeps the 0x07 it had after
  // SetSize.
  console->SetDefaultAttribute(0x1E);
  console->Output("ab");
  EXPECT_EQ(console->CellAt(0, 0).attr, 0x1E);
  EXPECT_EQ(console->CellAt(1, 0).attr, 0x1E);
  EXPECT_EQ(console->CellAt(2, 0).attr, 0x07) << "a cell not written keeps its attribute";
}

TEST(ConsoleOutput, PastTheLastLineScrollsAndHandsTheTopLineOver) {
  auto console = SmallConsole(10, 3);
  console->SetDefaultAttribute(0x1E);
  console->SetCursorSize(25);
  std::vector<std::wstring> handedOver;
  std::vector<int> cursorSizeDuringHook;
  console->SetScrollBackHook([&](int line) {
    EXPECT_EQ(line, 0);
    handedOver.push_back(LineText(*console, line));
    cursorSizeDuringHook.push_back(console->GetCursorSize());
  });

  console->Output("1\n2\n3\n4\n5");

  // The hook sees each top line before it scrolls away.
  EXPECT_EQ(handedOver, (std::vector<std::wstring>{L"1", L"2"}));
  for (int size : cursorSizeDuringHook) EXPECT_EQ(size, 0) << "the cursor shows while output scrolls";
  EXPECT_EQ(LineText(*console, 0), L"3");
  EXPECT_EQ(LineText(*console, 1), L"4");
  EXPECT_EQ(LineText(*console, 2), L"5");
  EXPECT_EQ(console->CursorColumn(), 1);
  EXPECT_EQ(console->CursorLine(), 2);
  // The line scrolled in takes the default attribute.
  EXPECT_EQ(console->CellAt(9, 2), (Cell{L' ', 0x1E}));
  EXPECT_EQ(console->GetCursorSize(), 25);
}

TEST(ConsoleOutput, WrappingOnTheLastLineScrolls) {
  auto console = SmallConsole(4, 2);
  int scrolls = 0;
  console->SetScrollBackHook([&](int) { ++scrolls; });
  console->SetCursorPosition(0, 1);
  console->Output("abcdef");
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(LineText(*console, 0), L"abcd");
  EXPECT_EQ(LineText(*console, 1), L"ef");
  EXPECT_EQ(console->CursorColumn(), 2);
  EXPECT_EQ(console->CursorLine(), 1);
}

}  // namespace
