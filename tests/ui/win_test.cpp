// The framed window: where it lands, what it draws, and that the screen
// beneath comes back exactly.

#include "ui/win.h"

#include "tests/ui/ui_test_support.h"

namespace {

using WinTest = UiTest;

// Each case draws a 10 by 5 window over a patterned screen with the cursor moved away. It then
// checks the shadow cells and that the screen, cursor position and cursor size return to the
// snapshot. In the third case right is 80 and bottom is 25, so both shadow checks are skipped and
// only the restoring is tested.
TEST_F(WinTest, ShowAndHideRestoreTheScreenBeneathWithTheShadow) {
  struct Case {
    const char* name;
    bool shadows;
    int column, line;  // a window at the screen's edge has its shadow cut off
  } const cases[] = {
      {"with shadow", true, 10, 5},
      {"without shadow", false, 10, 5},
      {"shadow past the right and bottom edges", true, 70, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The shadow setting is global and read when the window is drawn, so it is set before each
    // case's window is built.
    g_settings.shadows = c.shadows;
    FillPattern();
    console_.SetCursorPosition(3, 4);
    console_.SetCursorSize(50);
    // The snapshot holds 80 cells per line, so the cell at column x, line l sits at l * 80 + x, as
    // the checks below index it.
    const std::vector<Cell> before = Snapshot();
    {
      Win win(c.column, c.line, 10, 5, 0x70, Westring(L"T"));
      win.Show();
      // Moves the console cursor into the window, so the later checks show that the cursor placed
      // before the window opened comes back.
      win.SetCursor(1, 1);
      // The shadow: two columns right from the second line, one line below
      // from the third column, dark grey over the characters beneath.
      const int right = c.column + 10, bottom = c.line + 5;
      for (int l = c.line + 1; l <= bottom && l < 25; ++l)
        for (int x = right; x < right + 2 && x < 80; ++x) {
          const Cell& cell = console_.CellAt(x, l);
          // Only the attribute changes in the shadow; the character beneath stays visible.
          EXPECT_EQ(wchar_t(cell.ch), wchar_t(before[size_t(l) * 80 + x].ch));
          EXPECT_EQ(cell.attr, c.shadows ? 0x08 : before[size_t(l) * 80 + x].attr) << x << "," << l;
        }
      if (bottom < 25) {
        // Column + 2 is the first shadow cell on the bottom line; the two cells before it keep
        // their old contents.
        EXPECT_EQ(console_.CellAt(c.column + 2, bottom).attr, c.shadows ? 0x08 : before[size_t(bottom) * 80 + c.column + 2].attr);
        // The corners outside the shadow stay as they were.
        EXPECT_EQ(console_.CellAt(c.column, bottom), before[size_t(bottom) * 80 + c.column]);
      }
      if (right < 80) {
        // The shadow starts one line below the top, so the cell right of the top-right corner is
        // untouched.
        EXPECT_EQ(console_.CellAt(right, c.line), before[size_t(c.line) * 80 + right]);
      }
      // Hidden twice (here and by the destructor) restores once.
      win.Hide();
      EXPECT_TRUE(Snapshot() == before);
      // Shown again so that the destructor, not Hide, must restore the screen.
      win.Show();
    }
    EXPECT_TRUE(Snapshot() == before) << "the destructor restores";
    // Cursor position 3,4 and size 50, set before the window opened, are back after SetCursor
    // moved the cursor.
    EXPECT_EQ(console_.CursorColumn(), 3);
    EXPECT_EQ(console_.CursorLine(), 4);
    EXPECT_EQ(console_.GetCursorSize(), 50);
  }
}

TEST_F(WinTest, FrameAndTitle) {
  // The title's spaces are trimmed and it is shown as " Copy " centred on the top line: 10 inner
  // columns less 6 leaves 2 frame characters on each side.
  Win win(0, 0, 12, 4, 0x1F, Westring(L"  Copy  "));
  win.Show();
  EXPECT_EQ(Row(0).substr(0, 12), L"\x2554\x2550\x2550 Copy \x2550\x2550\x2557");
  EXPECT_EQ(Row(1).substr(0, 12), L"\x2551          \x2551");
  EXPECT_EQ(Row(3).substr(0, 12), L"\x255A\x2550\x2550\x2550\x2550\x2550\x2550\x2550\x2550\x2550\x2550\x255D");
  // Interior cells take the window's attribute.
  EXPECT_EQ(console_.CellAt(5, 2).attr, 0x1F);

  // An empty title leaves the top line all frame characters.
  Win single(20, 0, 6, 3, 0x07, Westring(), Win::kSingleFrame);
  single.Show();
  EXPECT_EQ(Row(0).substr(20, 6), L"\x250C\x2500\x2500\x2500\x2500\x2510");
  EXPECT_EQ(Row(2).substr(20, 6), L"\x2514\x2500\x2500\x2500\x2500\x2518");

  // A title wider than the frame keeps its corners.
  Win narrow(40, 0, 8, 3, 0x07, Westring(L"Reading directory"));
  narrow.Show();
  // Six inner columns hold a leading space and the first five title characters; the corners stay
  // and no trailing space is added.
  EXPECT_EQ(Row(0).substr(40, 8), L"\x2554 Readi\x2557");
}

// Centred windows start at (80 - width) / 2 and (25 - height) / 2, so 20 by 6 gives 30, 9; the
// client starts one cell in and is two columns narrower. "down" moves the centred top 10 by 3 to
// 13, a 100 by 30 window is cut to the screen for a client width of 78, and "far up" stops 2 - 10
// at 0.
TEST_F(WinTest, Placement) {
  struct Case {
    const char* name;
    int column, line, width, height, shift;
    bool centredConstructor;
    int left, top, clientLeft, clientTop, clientWidth;
  } const cases[] = {
      {"at a place", 5, 3, 20, 6, 0, false, 5, 3, 6, 4, 18},
      {"centred", -1, -1, 20, 6, 0, false, 30, 9, 31, 10, 18},
      {"centred, two lines up", -1, -3, 20, 6, 0, false, 30, 7, 31, 8, 18},
      {"centring constructor", 0, 0, 35, 6, 0, true, 22, 9, 23, 10, 33},
      {"a quarter up", 0, 0, 76, 7, 0 + kQuarterUp, true, 2, 5, 3, 6, 74},
      {"down", 0, 0, 20, 5, 3, true, 30, 13, 31, 14, 18},
      {"wider than the screen is cut", -1, -1, 100, 30, 0, false, 0, 0, 1, 1, 78},
      {"far up stops at the top", 0, 0, 20, 20, -10, true, 30, 0, 31, 1, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Win> win =
        c.centredConstructor ? std::make_unique<Win>(c.width, c.height, 0x70, Westring(), c.shift)
                             : std::make_unique<Win>(c.column, c.line, c.width, c.height, 0x70);
    EXPECT_EQ(win->Left(), c.left);
    EXPECT_EQ(win->Top(), c.top);
    EXPECT_EQ(win->ClientLeft(), c.clientLeft);
    EXPECT_EQ(win->ClientTop(), c.clientTop);
    EXPECT_EQ(win->ClientWidth(), c.clientWidth);
  }
}

TEST_F(WinTest, WritingAtClientCoordinates) {
  FillPattern();
  const std::vector<Cell> before = Snapshot();
  Win win(10, 5, 10, 4, 0x70, Westring(), Win::kDoubleFrame);
  // Hidden windows draw nothing.
  win.WriteText(0, 0, Westring(L"hidden"), 0x70);
  // Writing to a window not yet shown leaves the screen as it was.
  EXPECT_TRUE(Snapshot() == before);

  win.Show();
  win.WriteText(1, 0, Westring(L"abc"), 0x4E);
  EXPECT_EQ(Row(6).substr(11, 5), L" abc ");
  EXPECT_EQ(console_.CellAt(12, 6).attr, 0x4E);
  // Clipped at the window's edges, frame included, never beyond.
  win.WriteText(5, 1, Westring(L"0123456789"), 0x70);
  EXPECT_EQ(Row(7).substr(16, 5), L"0123" + std::wstring(1, before[7 * 80 + 20].ch));
  // Client column -3 is screen column 8: x and y fall left of the window, z lands on the left
  // frame at column 10 and w at 11.
  win.WriteText(-3, 2, Westring(L"xyzw"), 0x70);
  EXPECT_EQ(Row(8).substr(9, 3), std::wstring(1, before[8 * 80 + 9].ch) + L"zw");
  // Client line 2 is the bottom frame line; line 3 lies outside.
  win.WriteText(2, 2, Westring(L"bot"), 0x70);
  EXPECT_EQ(Row(8).substr(13, 3), L"bot");
  win.WriteText(0, 3, Westring(L"outside"), 0x70);
  EXPECT_EQ(console_.CellAt(11, 9), before[9 * 80 + 11]);
  // With client width 8, "mid" starts at (8 - 3) / 2 = 2, screen column 13.
  win.WriteCentred(0, Westring(L"mid"));
  EXPECT_EQ(Row(6).substr(13, 3), L"mid");

  win.Clear();
  // Clear fills the client area, columns 11 to 18, with spaces.
  EXPECT_EQ(Row(6).substr(11, 8), std::wstring(8, L' '));
  win.SetCursor(2, 1);
  // Client 2,1 maps to screen 13,7.
  EXPECT_EQ(console_.CursorColumn(), 13);
  EXPECT_EQ(console_.CursorLine(), 7);
}

// With no frame the client is the whole window; Show blanks the screen and Hide restores it.
TEST_F(WinTest, FramelessWindowHasNoBorderAndNoShadow) {
  FillPattern();
  const std::vector<Cell> before = Snapshot();
  Win win(0, 0, 80, 25, 0x07, Westring(), Win::kNoFrame);
  EXPECT_FALSE(win.HasShadow());
  win.Show();
  EXPECT_EQ(win.ClientLeft(), 0);
  EXPECT_EQ(win.ClientWidth(), 80);
  EXPECT_EQ(Row(0), std::wstring(80, L' '));
  win.Hide();
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(WinTest, DrawingIsBatched) {
  Win win(10, 5, 20, 6, 0x70, Westring(L"Title"));
  // Clearing the record first means only the renders caused by Show are counted.
  device_->ClearRecord();
  win.Show();
  // One flush for the whole window, not one per line.
  EXPECT_EQ(device_->renders.size(), 1u);
}

}  // namespace
