// The terminal emulator's output side: chunks of a child's output in, cells
// and the cursor out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/console/terminal_test_support.h"

namespace {

// Rows A..E filled to the edge of a 10 x 5 screen; the cursor is left
// waiting to wrap after the last cell.
const std::string kFilled =
    "\x1b[1;1HAAAAAAAAAA\x1b[2;1HBBBBBBBBBB\x1b[3;1HCCCCCCCCCC\x1b[4;1HDDDDDDDDDD\x1b[5;1HEEEEEEEEEE";

// The expected rows of kFilled, one per screen row, used whole or in part by the erase and scroll
// cases.
const std::wstring kA = L"AAAAAAAAAA", kB = L"BBBBBBBBBB", kC = L"CCCCCCCCCC", kD = L"DDDDDDDDDD", kE = L"EEEEEEEEEE";

// One output script. Its chunks are fed in order as separate arrivals, so where a chunk ends is
// part of what is tested.
struct Script {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::wstring> screen;  // from the top; missing rows are blank
  // Counted from 0, whereas the sequences inside the chunks count from 1.
  int column, row;                   // the console's cursor afterwards
};

// Runs each script on a fresh 10 x 5 screen with default options. It checks every row, padded to
// five with blanks, and the final cursor column and row.
void RunScripts(const Script* scripts, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Script& s = scripts[i];
    SCOPED_TRACE(s.name);
    TerminalScreen screen(10, 5);
    screen.Feed(s.chunks);
    EXPECT_EQ(ScreenLines(screen.Console()), Padded(s.screen, 5));
    EXPECT_EQ(screen.Console().CursorColumn(), s.column);
    EXPECT_EQ(screen.Console().CursorLine(), s.row);
  }
}

// Tab worked case: after "a" the cursor is on column 1, the tab stops at column 8 where 'b' goes,
// and the cursor ends on 9. From column 8 or later no stop lies ahead, so the tab lands on column
// 9 and 'z' fills it. LF moves down without returning the carriage, which is why "cd" starts at
// column 2.
TEST(TerminalOutput, TextAndControlBytes) {
  const Script scripts[] = {
      {"plain text", {"abc"}, {L"abc"}, 3, 0},
      {"CR LF", {"ab\r\ncd"}, {L"ab", L"cd"}, 2, 1},
      {"LF keeps the column", {"ab\ncd"}, {L"ab", L"  cd"}, 4, 1},
      {"BS moves one left", {"abc\b\bX"}, {L"aXc"}, 2, 0},
      {"BS at column 0 stays", {"\bX"}, {L"X"}, 1, 0},
      {"tab to the next multiple of 8", {"a\tb"}, {L"a       b"}, 9, 0},
      {"a tab with no stop ahead stops at the last column", {"abcdefghi\tz"}, {L"abcdefghiz"}, 9, 0},
      {"a tab from column 8 too", {"\x1b[1;9H\tz"}, {L"         z"}, 9, 0},
      {"vertical tab and form feed move as a line feed", {"a\x0b" "b\x0c" "c"}, {L"a", L" b", L"  c"}, 3, 2},
      {"bell draws nothing", {"a\x07" "b"}, {L"ab"}, 2, 0},
      {"other control bytes and DEL are dropped", {"a\x01\x0e\x0f\x7f" "b"}, {L"ab"}, 2, 0},
      {"NUL bytes are dropped, not the end", {std::string("a\0b", 3)}, {L"ab"}, 2, 0},
      {"C1 controls encoded as UTF-8 take no cell", {"a\xc2\x85" "b"}, {L"ab"}, 2, 0},
  };
  RunScripts(scripts, std::size(scripts));
}

// Wrapping is deferred. After the tenth character the cursor shows on column 9, and the wrap
// happens only when another printable character comes, even one in a later chunk. CR, LF and BS
// act from column 9 instead; so after BS, X is written on column 8 and the cursor moves back to 9.
TEST(TerminalOutput, WrappingAndScrolling) {
  const Script scripts[] = {
      {"text past the last column wraps", {"0123456789ab"}, {L"0123456789", L"ab"}, 2, 1},
      // The console has no column past the last: the cursor shows on it.
      {"a full line waits on the last column", {"0123456789"}, {L"0123456789"}, 9, 0},
      {"the wrap waits for the next chunk", {"0123456789", "x"}, {L"0123456789", L"x"}, 1, 1},
      {"CR after a full line stays on the line", {"0123456789\rX"}, {L"X123456789"}, 1, 0},
      {"LF after a full line keeps the last column", {"0123456789\nX"}, {L"0123456789", L"         X"}, 9, 1},
      {"BS after a full line", {"0123456789\bX"}, {L"01234567X9"}, 9, 0},
      {"wrap on the last row scrolls", {"\x1b[5;1H0123456789ab"}, {L"", L"", L"", L"0123456789", L"ab"}, 2, 4},
      {"LF on the last row scrolls",
       {"1\r\n2\r\n3\r\n4\r\n5\r\n6"},
       {L"2", L"3", L"4", L"5", L"6"},
       1,
       4},
  };
  RunScripts(scripts, std::size(scripts));
}

// H takes a 1-based row;column, treats 0 or a missing value as 1, and clamps to the screen, so
// 99;99 reaches column 9, row 4. With more than 16 parameters the first two still place the
// cursor: 2;3 gives row 1, column 2, and writing X leaves the cursor on column 3.
TEST(TerminalOutput, CursorMoves) {
  const Script scripts[] = {
      {"H goes to row and column", {"\x1b[3;4HX"}, {L"", L"", L"   X"}, 4, 2},
      {"H without parameters goes home", {"abc\x1b[HX"}, {L"Xbc"}, 1, 0},
      {"H with 0 counts as 1", {"ab\x1b[0;0HX"}, {L"Xb"}, 1, 0},
      {"H with one parameter goes to column 1", {"ab\x1b[2HX"}, {L"ab", L"X"}, 1, 1},
      {"H clamps to the screen", {"\x1b[99;99HX"}, {L"", L"", L"", L"", L"         X"}, 9, 4},
      {"f is H", {"\x1b[2;2fX"}, {L"", L" X"}, 2, 1},
      {"A moves up", {"\x1b[4;3H\x1b[2AX"}, {L"", L"  X"}, 3, 1},
      {"A with 0 moves one", {"\x1b[3;1H\x1b[0AX"}, {L"", L"X"}, 1, 1},
      {"A stops at row 0", {"\x1b[2;1H\x1b[9AX"}, {L"X"}, 1, 0},
      {"B moves down and stops at the last row", {"\x1b[9BX"}, {L"", L"", L"", L"", L"X"}, 1, 4},
      {"C moves right and stops at the last column", {"\x1b[20CX"}, {L"         X"}, 9, 0},
      {"D moves left", {"abcd\x1b[2DX"}, {L"abXd"}, 3, 0},
      {"D stops at column 0", {"ab\x1b[5DX"}, {L"Xb"}, 1, 0},
      {"D from the waiting wrap counts from the last column", {"0123456789\x1b[D" "X"}, {L"01234567X9"}, 9, 0},
      {"G goes to a column", {"abcdef\x1b[3GX"}, {L"abXdef"}, 3, 0},
      {"G with 0 counts as 1", {"abc\x1b[0GX"}, {L"Xbc"}, 1, 0},
      {"G clamps", {"\x1b[99GX"}, {L"         X"}, 9, 0},
      {"d goes to a row, keeping the column", {"ab\x1b[3dX"}, {L"ab", L"", L"  X"}, 3, 2},
      {"d clamps", {"\x1b[9dX"}, {L"", L"", L"", L"", L"X"}, 1, 4},
      {"save and restore with ESC 7 and 8", {"\x1b[2;3H\x1b" "7\x1b[5;5H\x1b" "8X"}, {L"", L"  X"}, 3, 1},
      {"save and restore with ?1048", {"\x1b[2;3H\x1b[?1048h\x1b[H\x1b[?1048lX"}, {L"", L"  X"}, 3, 1},
      {"more than 16 parameters", {"\x1b[2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21HX"}, {L"", L"  X"}, 3, 1},
  };
  RunScripts(scripts, std::size(scripts));
}

// The kFilled cases place the cursor on 0-based column 4, row 2 with 3;5H. Mode 0 clears columns 4
// to 9 and keeps "CCCC"; mode 1 clears 0 to 4 and keeps five C's. X erases without moving the
// cursor, and from column 8 only two cells are left to erase.
TEST(TerminalOutput, Erasing) {
  const Script scripts[] = {
      {"K from the cursor", {kFilled + "\x1b[3;5H\x1b[K"}, {kA, kB, L"CCCC", kD, kE}, 4, 2},
      {"K through the cursor", {kFilled + "\x1b[3;5H\x1b[1K"}, {kA, kB, L"     CCCCC", kD, kE}, 4, 2},
      {"K the whole row", {kFilled + "\x1b[3;5H\x1b[2K"}, {kA, kB, L"", kD, kE}, 4, 2},
      {"K on a waiting wrap erases the last column", {"\x1b[3;1H0123456789\x1b[K"}, {L"", L"", L"012345678"}, 9, 2},
      {"J from the cursor", {kFilled + "\x1b[3;5H\x1b[J"}, {kA, kB, L"CCCC", L"", L""}, 4, 2},
      {"J through the cursor", {kFilled + "\x1b[3;5H\x1b[1J"}, {L"", L"", L"     CCCCC", kD, kE}, 4, 2},
      {"J the whole screen leaves the cursor", {kFilled + "\x1b[3;5H\x1b[2J"}, {}, 4, 2},
      {"J with another parameter does nothing", {kFilled + "\x1b[3;5H\x1b[3J"}, {kA, kB, kC, kD, kE}, 4, 2},
      {"X erases cells", {"0123456789\x1b[1;3H\x1b[2X"}, {L"01  456789"}, 2, 0},
      {"X stops at the end of the row", {"0123456789\x1b[1;9H\x1b[5X"}, {L"01234567"}, 8, 0},
  };
  RunScripts(scripts, std::size(scripts));
}

// @ and P shift the rest of the row within its 10 columns, so two blanks inserted at column 2 push
// "89" off the edge. With a region ending on row 2, L on row 3 acts on the lower screen, so D
// moves to row 4 and E is lost. b repeats the last written character: after 'x' on column 8, three
// repeats fill column 9, wrap, then fill columns 0 and 1.
TEST(TerminalOutput, InsertingAndDeleting) {
  const Script scripts[] = {
      {"L inserts a line", {kFilled + "\x1b[2;1H\x1b[L"}, {kA, L"", kB, kC, kD}, 0, 1},
      {"L inserts n lines", {kFilled + "\x1b[2;1H\x1b[2L"}, {kA, L"", L"", kB, kC}, 0, 1},
      {"L clamps to the region", {kFilled + "\x1b[2;1H\x1b[99L"}, {kA}, 0, 1},
      {"M deletes a line", {kFilled + "\x1b[2;1H\x1b[M"}, {kA, kC, kD, kE, L""}, 0, 1},
      {"L inside a region", {kFilled + "\x1b[2;4r\x1b[2;1H\x1b[L"}, {kA, L"", kB, kC, kE}, 0, 1},
      {"M inside a region", {kFilled + "\x1b[2;4r\x1b[2;1H\x1b[M"}, {kA, kC, kD, L"", kE}, 0, 1},
      {"L below the region reaches the last row", {kFilled + "\x1b[1;3r\x1b[4;1H\x1b[L"}, {kA, kB, kC, L"", kD}, 0, 3},
      {"@ inserts blanks, losing cells at the edge", {"0123456789\x1b[1;3H\x1b[2@"}, {L"01  234567"}, 2, 0},
      {"@ clamps to the row", {"0123456789\x1b[1;3H\x1b[99@"}, {L"01"}, 2, 0},
      {"P deletes cells", {"0123456789\x1b[1;3H\x1b[2P"}, {L"01456789"}, 2, 0},
      {"P clamps to the row", {"0123456789\x1b[1;3H\x1b[99P"}, {L"01"}, 2, 0},
      {"insert mode pushes the row right", {"abcdef\x1b[1;2H\x1b[4hXY"}, {L"aXYbcdef"}, 3, 0},
      {"insert mode loses cells past the edge", {"0123456789\x1b[1;1H\x1b[4hX"}, {L"X012345678"}, 1, 0},
      {"insert mode off", {"abc\x1b[4h\x1b[4l\x1b[1;1HX"}, {L"Xbc"}, 1, 0},
      {"b repeats the last character", {"ab\x1b[3b"}, {L"abbbb"}, 5, 0},
      {"b with nothing written yet", {"\x1b[3b"}, {}, 0, 0},
      {"b wraps like text", {"\x1b[1;9Hx\x1b[3b"}, {L"        xx", L"xx"}, 2, 1},
  };
  RunScripts(scripts, std::size(scripts));
}

// kFilled leaves the cursor waiting on column 9, row 4, and S and T leave it there; setting a
// region with r homes it to 0, 0. A single parameter sets the whole screen, a top below its bottom
// is ignored, and a bottom past the screen becomes row 4. So 2;9 scrolls rows 1 to 4 and row A
// stays.
TEST(TerminalOutput, ScrollingRegion) {
  const Script scripts[] = {
      {"S scrolls up", {kFilled + "\x1b[S"}, {kB, kC, kD, kE, L""}, 9, 4},
      {"S scrolls n lines", {kFilled + "\x1b[2S"}, {kC, kD, kE}, 9, 4},
      {"T scrolls down", {kFilled + "\x1b[T"}, {L"", kA, kB, kC, kD}, 9, 4},
      {"S inside a region", {kFilled + "\x1b[2;4r\x1b[S"}, {kA, kC, kD, L"", kE}, 0, 0},
      {"T inside a region", {kFilled + "\x1b[2;4r\x1b[T"}, {kA, L"", kB, kC, kE}, 0, 0},
      {"LF at the region's bottom scrolls the region", {kFilled + "\x1b[2;4r\x1b[4;1H\n"}, {kA, kC, kD, L"", kE}, 0, 3},
      {"LF below the region scrolls the region", {kFilled + "\x1b[1;3r\x1b[5;1H\n"}, {kB, kC, L"", kD, kE}, 0, 4},
      {"LF above the bottom only moves", {kFilled + "\x1b[2;4r\x1b[2;1H\n"}, {kA, kB, kC, kD, kE}, 0, 2},
      {"a wrap at the region's bottom scrolls the region",
       {kFilled + "\x1b[1;3r\x1b[3;1H0123456789X"},
       {kB, L"0123456789", L"X", kD, kE},
       1,
       2},
      {"r with one parameter is the whole screen", {kFilled + "\x1b[2;3r\x1b[4r\x1b[5;1H\n"}, {kB, kC, kD, kE, L""},
       0, 4},
      {"r upside down is ignored", {kFilled + "\x1b[4;2r\x1b[5;1H\n"}, {kB, kC, kD, kE, L""}, 0, 4},
      {"r off the screen keeps that edge", {kFilled + "\x1b[2;9r\x1b[5;1H\n"}, {kA, kC, kD, kE, L""}, 0, 4},
      {"ESC M at the top scrolls down", {kFilled + "\x1b[H\x1bM"}, {L"", kA, kB, kC, kD}, 0, 0},
      {"ESC M below the top moves up", {kFilled + "\x1b[3;1H\x1bMX"}, {kA, L"XBBBBBBBBB", kC, kD, kE}, 1, 1},
      {"ESC M at the region's top scrolls the region", {kFilled + "\x1b[2;4r\x1b[2;1H\x1bM"}, {kA, L"", kB, kC, kE},
       0, 1},
      {"ESC D is a line feed, ESC E a new line", {"ab\x1b" "Dc\x1b" "Ed"}, {L"ab", L"  c", L"d"}, 1, 2},
  };
  RunScripts(scripts, std::size(scripts));
}

// The modes full-screen programs (and vttest's screens) count on beyond
// plain cursor motion.
TEST(TerminalOutput, ModesOfFullScreenPrograms) {
  // ESC # 8 fills every cell with E, drops the margins and homes the cursor. With autowrap off,
  // each character past column 9 overwrites that column, leaving 'c'. In origin mode rows count
  // from the region's top, so 1;2H in a region starting on row 2 puts X on 0-based row 1. The tab
  // case clears all stops with ESC [ 3 g and sets stops at columns 3 and 6. The third tab then
  // finds none ahead and goes to column 9.
  const Script scripts[] = {
      {"ESC # 8 fills the screen with E and homes", {"ab\x1b#8"}, {L"EEEEEEEEEE", L"EEEEEEEEEE", L"EEEEEEEEEE",
                                                                 L"EEEEEEEEEE", L"EEEEEEEEEE"}, 0, 0},
      {"ESC # 8 drops the margins", {"\x1b[2;3r\x1b#8\x1b[5;1H\nx"}, {L"EEEEEEEEEE", L"EEEEEEEEEE", L"EEEEEEEEEE",
                                                                     L"EEEEEEEEEE", L"x"}, 1, 4},
      {"r homes the cursor", {"abc\x1b[2;4r" "X"}, {L"Xbc"}, 1, 0},
      {"origin mode counts rows from the region's top", {"\x1b[2;4r\x1b[?6h\x1b[1;2HX"}, {L"", L" X"}, 2, 1},
      {"origin mode keeps the cursor inside the region", {"\x1b[2;3r\x1b[?6h\x1b[9;1HX"}, {L"", L"", L"X"}, 1, 2},
      {"origin mode on homes to the region's top", {"\x1b[3;4r\x1b[1;5H\x1b[?6hX"}, {L"", L"", L"X"}, 1, 2},
      {"origin mode off homes to the screen's top", {"\x1b[3;4r\x1b[?6h\x1b[?6lX"}, {L"X"}, 1, 0},
      {"the cursor report counts from the origin", {"\x1b[2;4r\x1b[?6h\x1b[2;3H\x1b[6nX"}, {L"", L"", L"  X"}, 3,
       2},
      {"up stops at the region's top", {"\x1b[3;4r\x1b[4;1H\x1b[9AX"}, {L"", L"", L"X"}, 1, 2},
      {"down stops at the region's bottom", {"\x1b[2;3r\x1b[2;1H\x1b[9BX"}, {L"", L"", L"X"}, 1, 2},
      {"up from above the region goes to the top", {"\x1b[3;4r\x1b[2;1H\x1b[9AX"}, {L"X"}, 1, 0},
      {"autowrap off overwrites the last column", {"\x1b[?7l0123456789abc"}, {L"012345678c"}, 9, 0},
      {"autowrap on again wraps", {"\x1b[?7l\x1b[?7h0123456789ab"}, {L"0123456789", L"ab"}, 2, 1},
      {"soft reset leaves the screen and cursor", {"ab\x1b[?7l\x1b[!p0123456789x"}, {L"ab01234567", L"89x"}, 3, 1},
      {"soft reset ends origin mode and the margins",
       {"\x1b[2;3r\x1b[?6h\x1b[!p\x1b[5;1HX"}, {L"", L"", L"", L"", L"X"}, 1, 4},
      {"tab stops set and cleared", {"\x1b[3g\x1b[1;4H\x1bH\x1b[1;7H\x1bH\x1b[1;1H\ta\tb\tc"}, {L"   a  b  c"}, 9, 0},
      {"one tab stop cleared", {"\x1b[1;9H\x1b[g\x1b[1;1H\tx"}, {L"         x"}, 9, 0},
      {"ESC 7 and ESC 8 keep the pen and the line drawing",
       {"\x1b[1m\x1b(0\x1b" "7\x1b[0m\x1b(B\x1b" "8q"}, {L"\u2500"}, 1, 0},
  };
  RunScripts(scripts, std::size(scripts));
  // ESC 7 saves bold red with the cursor at 0, 0. After a reset and 'a', ESC 8 brings both back,
  // so 'b' overwrites 'a' in the saved colours.
  TerminalScreen screen(10, 5);
  screen.Feed(std::vector<std::string>{"\x1b[1;31m\x1b" "7\x1b[0ma\x1b" "8b"});
  EXPECT_EQ(screen.Console().CellAt(0, 0).ch, L'b');
  // Red is 4 in the low nibble and bold adds 8, so the masked value is 12.
  EXPECT_EQ(screen.Console().CellAt(0, 0).attr & 0x0F, 4 | 8);  // bright red, as saved
}

// Line drawing maps only bytes from 95 up, so 'A' and 'Z' pass through unchanged. A UTF-8
// character that straddles chunks is drawn once, when complete, and an unfinished one draws
// nothing yet. When CR interrupts one, the lead byte shows as its Latin-1 character and the
// continuation as U+FFFD. A lone 0xE9 before CR, or a stray 0xA9, shows as Latin-1.
TEST(TerminalOutput, CharacterSetsAndUtf8) {
  const Script scripts[] = {
      {"line drawing", {"\x1b(0lqkxmj\x1b(Bq"}, {L"\u250c\u2500\u2510\u2502\u2514\u2518q"}, 7, 0},
      {"line drawing of the other bytes", {"\x1b(0_`a~\x1b(B"}, {L" \u25c6\u2592\u00b7"}, 4, 0},
      {"line drawing leaves letters below 95 alone", {"\x1b(0AZ\x1b(B"}, {L"AZ"}, 2, 0},
      {"UTF-8", {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}, {L"\u00e9\u20ac\U0001F600"}, 3, 0},
      {"UTF-8 split across chunks is drawn once", {"a\xe2\x82", "\xac" "b"}, {L"a\u20acb"}, 3, 0},
      {"UTF-8 split three ways", {"\xf0\x9f", "\x98", "\x80"}, {L"\U0001F600"}, 1, 0},
      {"an unfinished character waits", {"a\xe2\x82"}, {L"a"}, 1, 0},
      {"an interrupted character shows its bytes", {"\xe2\x82\r\n"}, {L"\u00e2\ufffd"}, 0, 1},
      {"a Latin-1 byte shows as Latin-1", {"caf\xe9\r\n"}, {L"caf\u00e9"}, 0, 1},
      {"a stray continuation byte", {"a\xa9" "b"}, {L"a\u00a9b"}, 3, 0},
  };
  RunScripts(scripts, std::size(scripts));
}

// OSC strings are skipped up to BEL, the byte 156 or ESC backslash, even across chunks; a 156 that
// is the second byte of a UTF-8 character does not end one. A control byte inside a sequence acts
// at once and the sequence goes on, so CR moves to column 0 and 2C then puts X on column 2. CAN
// drops the pending sequence, and its 'C' becomes text.
TEST(TerminalOutput, SequencesSplitOrSkipped) {
  const Script scripts[] = {
      {"a sequence split after ESC [ 1 ; 3", {"ab\x1b[1;3", "1HX"}, {L"ab       X"}, 9, 0},
      {"a chunk ending in ESC", {"a\x1b", "[2CX"}, {L"a  X"}, 4, 0},
      {"a designation split", {"\x1b(", "0q"}, {L"\u2500"}, 1, 0},
      {"OSC skipped to BEL", {"a\x1b]0;title\x07" "b"}, {L"ab"}, 2, 0},
      {"OSC skipped across chunks", {"a\x1b]0;ti", "tle\x07" "b"}, {L"ab"}, 2, 0},
      {"OSC skipped to 156", {"a\x1b]0;t\x9c" "b"}, {L"ab"}, 2, 0},
      {"OSC skipped to ESC backslash", {"a\x1b]0;t\x1b", "\\b"}, {L"ab"}, 2, 0},
      {"156 inside a UTF-8 title does not end it", {"a\x1b]0;\xc3\x9c\x07" "b"}, {L"ab"}, 2, 0},
      {"unknown control sequences show nothing", {"a\x1b[5x\x1b[?5h\x1b[>1c\x1b[2 q" "b"}, {L"ab"}, 2, 0},
      {"unknown escape sequences show nothing", {"a\x1b)0\x1b#3\x1bn" "b"}, {L"ab"}, 2, 0},
      {"ESC before a control byte acts on the byte", {"ab\x1b\rc"}, {L"cb"}, 1, 0},
      {"control bytes inside a sequence act", {"ab\x1b[\r2CX"}, {L"abX"}, 3, 0},
      {"CAN cancels a sequence", {"a\x1b[2\x18" "CX"}, {L"aCX"}, 3, 0},
      {"ESC c resets", {"\x1b[31mabc\x1b" "cX"}, {L"X"}, 1, 0},
  };
  RunScripts(scripts, std::size(scripts));
}

// While the sequence is incomplete nothing is drawn and the cursor stays on column 2. Once "HX"
// completes it, X lands on row 1, column 2.
TEST(TerminalOutput, SplitSequenceDrawsNothingUntilComplete) {
  TerminalScreen screen(10, 5);
  screen.Feed("ab\x1b[2;3");
  EXPECT_EQ(ScreenLines(screen.Console()), Padded({L"ab"}, 5));
  EXPECT_EQ(screen.Console().CursorColumn(), 2);
  screen.Feed("HX");
  EXPECT_EQ(ScreenLines(screen.Console()), Padded({L"ab", L"  X"}, 5));
}

// An output string and the cell, given as column then row, whose attribute it must leave.
struct AttrCase {
  const char* name;
  const char* output;
  int column, row;  // the cell to look at
  Attribute attr;
};

// Default attribute 0x17: grey (7) on blue (1).
TEST(TerminalOutput, Renditions) {
  // The foreground is the low nibble and the background the high one, with blue 1, green 2, red 4
  // and bright 8, so yellow is 6. Thus 31;1;42 gives red 4 plus bright 8 on green 2, which is
  // 0x2C. Reverse swaps after bold brightens, turning 0x1F into 0xF1. In 38;2;0;0;1;1 the colour
  // takes five numbers and the last 1 is bold: black plus bright, 0x18.
  const AttrCase cases[] = {
      {"default", "X", 0, 0, 0x17},
      {"black", "\x1b[30mX", 0, 0, 0x10},
      {"red", "\x1b[31mX", 0, 0, 0x14},
      {"green", "\x1b[32mX", 0, 0, 0x12},
      {"yellow", "\x1b[33mX", 0, 0, 0x16},
      {"blue", "\x1b[34mX", 0, 0, 0x11},
      {"magenta", "\x1b[35mX", 0, 0, 0x15},
      {"cyan", "\x1b[36mX", 0, 0, 0x13},
      {"white", "\x1b[37mX", 0, 0, 0x17},
      {"red background", "\x1b[41mX", 0, 0, 0x47},
      {"cyan background", "\x1b[46mX", 0, 0, 0x37},
      {"bright red", "\x1b[91mX", 0, 0, 0x1C},
      {"bright blue background", "\x1b[104mX", 0, 0, 0x97},
      {"bold brightens the foreground", "\x1b[1mX", 0, 0, 0x1F},
      {"underline brightens the background", "\x1b[4mX", 0, 0, 0x97},
      {"reverse swaps", "\x1b[7mX", 0, 0, 0x71},
      {"bold and reverse", "\x1b[1;7mX", 0, 0, 0xF1},
      {"underline and reverse", "\x1b[4;7mX", 0, 0, 0x79},
      {"several in one sequence", "\x1b[31;1;42mX", 0, 0, 0x2C},
      {"0 resets", "\x1b[1;4;7;31;42m\x1b[0mX", 0, 0, 0x17},
      {"no parameter resets", "\x1b[1;31m\x1b[mX", 0, 0, 0x17},
      {"22 ends bold", "\x1b[1m\x1b[22mX", 0, 0, 0x17},
      {"24 ends underline", "\x1b[4m\x1b[24mX", 0, 0, 0x17},
      {"27 ends reverse", "\x1b[7m\x1b[27mX", 0, 0, 0x17},
      {"39 default foreground", "\x1b[31;41m\x1b[39mX", 0, 0, 0x47},
      {"49 default background", "\x1b[31;41m\x1b[49mX", 0, 0, 0x14},
      {"99 and 109 default colours", "\x1b[91;101m\x1b[99;109mX", 0, 0, 0x17},
      {"unknown renditions are ignored", "\x1b[3;5;31mX", 0, 0, 0x14},
      {"256 colours by their nearest", "\x1b[38;5;196mX", 0, 0, 0x1C},
      {"256 colours below 16", "\x1b[38;5;2;48;5;12mX", 0, 0, 0x92},
      {"RGB colours by their nearest", "\x1b[48;2;0;0;255mX", 0, 0, 0x97},
      {"a colour's numbers are not renditions", "\x1b[38;2;0;0;1;1mX", 0, 0, 0x18},
      {"sub-parameters are skipped", "\x1b[38:5:196;1mX", 0, 0, 0x1F},
      {"only 16 parameters are kept", "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1;31mX", 0, 0, 0x1F},
      {"erased cells take the current attribute", "\x1b[41m\x1b[2K", 5, 0, 0x47},
      {"inserted cells take the current attribute", "ab\x1b[32;45m\x1b[1;1H\x1b[@", 0, 0, 0x52},
      {"a scrolled-in line takes the current attribute", "\x1b[42m\x1b[5;1H\n", 3, 4, 0x27},
      {"text keeps the attribute it was written with", "\x1b[31ma\x1b[32mb", 0, 0, 0x14},
      {"reverse on blanks", "\x1b[7m\x1b[X", 0, 0, 0x71},
  };
  for (const AttrCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTerminalOptions options;
    // Set explicitly because every expected value in the table is built on 0x17.
    options.defaultAttr = 0x17;
    TerminalScreen screen(10, 5, options);
    screen.Feed(c.output);
    // Compared as int so that a failure prints the attribute as a number.
    EXPECT_EQ(int(screen.Console().CellAt(c.column, c.row).attr), int(c.attr));
  }
}

// ESC [ ? 25 l hides the cursor as size 0, and printing text does not undo that. ESC [ ? 25 h
// brings back the 25 it had before it was hidden.
TEST(TerminalOutput, CursorVisibilityFollowsTheChild) {
  TerminalScreen screen(10, 5);
  screen.Console().SetCursorSize(25);
  screen.Feed("\x1b[?25l");
  EXPECT_EQ(screen.Console().GetCursorSize(), 0);
  screen.Feed("abc");
  EXPECT_EQ(screen.Console().GetCursorSize(), 0) << "hidden until shown again";
  screen.Feed("\x1b[?25h");
  EXPECT_EQ(screen.Console().GetCursorSize(), 25) << "shown at the size it had";
}

// Eight lines in one chunk scroll the 5-row screen three times. Yet the device records no pixel
// scroll and one render, and the update depth returns to 0, so no batch is left open.
TEST(TerminalOutput, ManyLinesInOneChunkAreDrawnOnce) {
  TerminalScreen screen(10, 5);
  screen.Device().ClearRecord();
  screen.Feed("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8");
  // Batched: no scroll of pixels, one render at the end.
  EXPECT_TRUE(screen.Device().scrolls.empty());
  ASSERT_EQ(screen.Device().renders.size(), 1u);
  EXPECT_EQ(ScreenLines(screen.Console()), (std::vector<std::wstring>{L"4", L"5", L"6", L"7", L"8"}));
  EXPECT_EQ(screen.Console().UpdateDepth(), 0);

  // A lone line feed at the end of a chunk scrolls at once.
  screen.Device().ClearRecord();
  screen.Feed("\n");
  EXPECT_EQ(screen.Device().scrolls.size(), 1u);
}

// After "0123456789" the terminal's cursor waits on column 9, row 0. Moving the console's cursor
// to column 2, row 3 between chunks makes 'x' land there, and nothing wraps onto row 1.
TEST(TerminalOutput, AnotherWriterBetweenChunksMovesTheCursor) {
  TerminalScreen screen(10, 5);
  screen.Feed("0123456789");
  // The cursor is taken from the console when someone else moved it.
  screen.Console().SetCursorPosition(2, 3);
  screen.Feed("x");
  EXPECT_EQ(LineText(screen.Console(), 3), L"  x");
  EXPECT_EQ(LineText(screen.Console(), 1), L"");
}

TEST(TerminalOutput, ConsoleOutputPassesNulBytesOn) {
  // Without an emulator the teletype drops them; the text goes on after.
  auto console = std::make_unique<CConsole>(std::make_unique<HeadlessDevice>());
  console->SetSize(10, 3);
  console->SetScrollBackHook(nullptr);
  // Byte counts are passed explicitly so the NUL inside "a\0b" is not taken as the end. Both the
  // pointer-and-length overload and the Estring overload are exercised.
  console->Output(std::string("a\0b", 3).data(), 3);
  console->Output(Estring("c\0d", 3));
  EXPECT_EQ(LineText(*console, 0), L"abcd");
}

// ---------------------------------------------------------------- alternate screen

// Every cell different from its neighbours, so a misplaced restore shows.
void FillPattern(CConsole& console) {
  for (int l = 0; l < console.Lines(); ++l)
    for (int c = 0; c < console.Columns(); ++c)
      console.FillCells(c, l, 1, Cell{wchar_t(L'A' + (c + l) % 26), Attribute(0x10 + (c + 3 * l) % 0x60)});
}

// leave is the sequence that returns to the main screen. Only the 1049 cases expect the cursor
// back where it was.
struct AlternateCase {
  const char* name;
  std::vector<std::string> chunks;  // all of them start and end on the alternate screen
  const char* leave;
  bool cursorRestored;
};

// The pattern, with the cursor at 3, 2, is snapshotted first. The chunks must change what is shown
// without adding anything to scrolledOff, and leaving must restore every cell exactly. In the
// split case the last chunk ends inside the leave sequence, which the leave string completes.
TEST(TerminalOutput, AlternateScreenRestoresTheScreen) {
  const AlternateCase cases[] = {
      {"1049", {"\x1b[?1049h", "hello\x1b[31m\x1b[3;3Hworld\x1b[2J\r\n\r\n\r\n\r\n\r\n\r\nend"}, "\x1b[?1049l", true},
      {"1049 in one chunk", {"\x1b[?1049hhello\x1b[7m\x1b[Lxx"}, "\x1b[?1049l", true},
      {"1049 split inside the sequences", {"\x1b[?10", "49hab", "c\x1b[?104"}, "9l", true},
      {"47", {"\x1b[?47hhello\x1b[S"}, "\x1b[?47l", false},
      {"1047", {"\x1b[?1047hhello\x1b[2J"}, "\x1b[?1047l", false},
  };
  for (const AlternateCase& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalScreen screen(10, 5);
    FillPattern(screen.Console());
    screen.Console().SetCursorPosition(3, 2);
    const std::vector<Cell> before = Snapshot(screen.Console());
    screen.Feed(c.chunks);
    EXPECT_NE(Snapshot(screen.Console()), before);
    EXPECT_TRUE(screen.scrolledOff.empty()) << "nothing of the alternate screen is history";
    screen.Feed(c.leave);
    EXPECT_TRUE(Snapshot(screen.Console()) == before);
    if (c.cursorRestored) {
      EXPECT_EQ(screen.Console().CursorColumn(), 3);
      EXPECT_EQ(screen.Console().CursorLine(), 2);
    }
  }
}

// 1049 shows a cleared alternate screen with X at home. After returning, ESC [ ? 47 h switches
// without clearing, so "abc" and "def" stay on show and Y lands at home over 'a'.
TEST(TerminalOutput, AlternateScreenStartsHomeAnd1049Clears) {
  TerminalScreen screen(10, 5);
  screen.Feed("abc\r\ndef");
  screen.Feed("\x1b[?1049hX");
  EXPECT_EQ(ScreenLines(screen.Console()), Padded({L"X"}, 5));
  screen.Feed("\x1b[?1049l\x1b[?47hY");
  EXPECT_EQ(ScreenLines(screen.Console()), Padded({L"Ybc", L"def"}, 5));
}

// DetachTerminal, while the alternate screen is up, puts back the main screen's cells and the
// cursor at 4, 1.
TEST(TerminalOutput, DetachingLeavesTheAlternateScreen) {
  TerminalScreen screen(10, 5);
  FillPattern(screen.Console());
  screen.Console().SetCursorPosition(4, 1);
  const std::vector<Cell> before = Snapshot(screen.Console());
  screen.Feed("\x1b[?1049h\x1b[2;2Hfull-screen program");
  screen.Console().DetachTerminal();
  EXPECT_TRUE(Snapshot(screen.Console()) == before);
  EXPECT_EQ(screen.Console().CursorColumn(), 4);
  EXPECT_EQ(screen.Console().CursorLine(), 1);
}

// The saved cursor 30, 15 lies outside the shrunken 10 x 5 screen, so detaching puts it on the
// last column and row, 9, 4.
TEST(TerminalOutput, DetachingAfterTheScreenShrankKeepsTheCursorOnIt) {
  TerminalScreen screen(40, 20);
  screen.Console().SetCursorPosition(30, 15);
  screen.Feed("\x1b[?1049hfull-screen program");
  screen.Console().SetSize(10, 5);
  screen.Console().DetachTerminal();
  EXPECT_EQ(screen.Console().CursorColumn(), 9);
  EXPECT_EQ(screen.Console().CursorLine(), 4);
}

// ---------------------------------------------------------------- scroll-back

struct ScrollBackCase {
  const char* name;
  // Copied into options.scrollBack before the screen is built.
  bool scrollBack;
  std::string output;
  std::vector<std::wstring> saved;
};

// Seven lines on five rows push "1" and "2" off the top. In the wrapping case, 21 characters
// written from row 4 wrap twice, and each wrap scrolls off a blank row. Lines are saved when the
// scroll region starts at the top row on the main screen with scroll-back on. Nothing is saved for
// a region below a fixed top line, the alternate screen, or lines removed by M.
TEST(TerminalOutput, LinesScrolledOffTheTopAreSaved) {
  const std::string sevenLines = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7";
  const ScrollBackCase cases[] = {
      {"line feeds", true, sevenLines, {L"1", L"2"}},
      {"wrapping", true, "\x1b[5;1Habcdefghijklmnopqrstu", {L"", L""}},
      {"S", true, "top\x1b[2S", {L"top", L""}},
      {"a region at the top", true, "top\x1b[1;3r\x1b[3;1H\n", {L"top"}},
      {"a region below a fixed top line", false, "top\x1b[2;5r\x1b[5;1H\n", {}},
      {"a region below a fixed top line with scroll-back", true, "top\x1b[2;5r\x1b[5;1H\n", {}},
      {"not on the alternate screen", true, "\x1b[?1049h" + sevenLines, {}},
      {"not with ConsoleScrollback off", false, sevenLines, {}},
      {"not for deleted lines", true, "top\x1b[M", {}},
  };
  for (const ScrollBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTerminalOptions options;
    options.scrollBack = c.scrollBack;
    TerminalScreen screen(10, 5, options);
    screen.Feed(c.output);
    EXPECT_EQ(screen.scrolledOff, c.saved);
  }
}

}  // namespace
