// The scroll-back buffer, how lines reach it, and its viewer.

#include "console/scroll_back.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input.h"
#include "settings/settings.h"
#include "tests/console/terminal_test_support.h"
#include "tests/support/console_test.h"
#include "ui/scroll_back_viewer.h"

namespace {

// Trailing blanks are cut because a saved line spans the full width; an all-blank line gives npos
// and becomes empty.
std::wstring Text(const CellString& line) {
  std::wstring text;
  for (int i = 0; i < line.Length(); ++i) text += line[i].ch;
  const size_t end = text.find_last_not_of(L' ');
  text.erase(end == std::wstring::npos ? 0 : end + 1);
  return text;
}

std::vector<std::wstring> Lines(const CScrollBackBuffer& buffer) {
  std::vector<std::wstring> lines;
  lines.reserve(size_t(buffer.Count()));
  for (int i = 0; i < buffer.Count(); ++i) lines.push_back(Text(*buffer.At(i)));
  return lines;
}

// A device that records, each time the engine waits for input, what the
// screen shows and where mouse selection is allowed: the viewer's state
// between keys.
class WaitRecordingDevice : public HeadlessDevice {
 public:
  // Called each time the engine waits for input; it records the whole screen and the selection
  // rectangle as {left, top, right, bottom}.
  void Flush() override {
    screens.push_back(ScreenLines(*console_));
    int left, top, right, bottom;
    console_->GetSelectionArea(left, top, right, bottom);
    selectionAreas.push_back({left, top, right, bottom});
  }
  std::vector<std::vector<std::wstring>> screens;
  std::vector<std::vector<int>> selectionAreas;
};

class ScrollBackTest : public TConsoleTest<WaitRecordingDevice> {
 protected:
  // Every test here uses a 10-column, 5-row console, so the viewer shows 5 rows.
  ScrollBackTest() { console_.SetSize(10, 5); }
  void SetUp() override {
    TConsoleTest::SetUp();
    // g_scrollBack is global, so it is emptied before and after each test to keep lines from one
    // test out of the next.
    g_scrollBack.FreeAll();
  }
  void TearDown() override {
    g_scrollBack.FreeAll();
    TConsoleTest::TearDown();
  }
  // Lines "L0", "L1", ... in the buffer.
  void History(int count) {
    for (int i = 0; i < count; ++i) {
      // Each pass overwrites row 0 with "L<i>", padded with blanks to clear any longer text left
      // from the previous pass, then saves row 0.
      console_.WriteText(0, 0, (L"L" + std::to_wstring(i) + L"        ").c_str(), 0x07);
      g_scrollBack.SaveLine(console_, 0);
    }
  }
  void Screen(const std::vector<std::wstring>& lines) {
    for (size_t l = 0; l < lines.size(); ++l) {
      std::wstring line = lines[l];
      line.resize(10, L' ');
      // Each row gets its own attribute (0x07 for row 0, 0x17 for row 1, and so on), so a row
      // drawn from the wrong line shows up.
      console_.WriteText(0, int(l), line.c_str(), Attribute(0x07 + 0x10 * l));
    }
  }
};

TEST_F(ScrollBackTest, TeletypeOutputSavesTheTopLineByDefault) {
  console_.SetDefaultAttribute(0x1E);
  // Seven lines on five rows scroll twice, so the first two lines leave the top of the screen and
  // reach the buffer.
  console_.Output("1\n2\n3\n4\n5\n6\n7");
  EXPECT_EQ(Lines(g_scrollBack), (std::vector<std::wstring>{L"1", L"2"}));
  ASSERT_EQ(g_scrollBack.At(0)->Length(), 10) << "the whole width";
  EXPECT_EQ(int((*g_scrollBack.At(0))[0].attr), 0x1E) << "with its colours";
}

TEST_F(ScrollBackTest, TheEmulatorFollowsConsoleScrollback) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    g_scrollBack.FreeAll();
    g_settings.consoleScrollback = on;
    console_.AttachTerminal(CreatePtyTerminal(console_, -1));
    // Six lines on five rows scroll once, so only "a" is saved, and only while consoleScrollback
    // is on.
    console_.Output("a\r\nb\r\nc\r\nd\r\ne\r\nf");
    console_.DetachTerminal();
    EXPECT_EQ(Lines(g_scrollBack), on ? std::vector<std::wstring>{L"a"} : std::vector<std::wstring>{});
  }
}

TEST_F(ScrollBackTest, TheEmulatorDrawsInTheCommandLineColour) {
  g_settings.colours[kColourCommandLine] = 0x3A;
  console_.AttachTerminal(CreatePtyTerminal(console_, -1));
  // SGR 31 changes only the low nibble of the command-line colour, turning 0x3A into 0x34, and SGR
  // 0 goes back to 0x3A rather than to the console's default attribute.
  console_.Output("x\x1b[31my\x1b[0mz");
  console_.DetachTerminal();
  EXPECT_EQ(int(console_.CellAt(0, 0).attr), 0x3A);
  EXPECT_EQ(int(console_.CellAt(1, 0).attr), 0x34);
  EXPECT_EQ(int(console_.CellAt(2, 0).attr), 0x3A);
}

TEST_F(ScrollBackTest, TheOldestLinesGoPastTheLimit) {
  CScrollBackBuffer buffer(10);
  std::vector<std::wstring> expected;
  for (int i = 0; i < 25; ++i) {
    console_.WriteText(0, 0, (std::to_wstring(i) + L"         ").c_str(), 0x07);
    buffer.SaveLine(console_, 0);
    expected.push_back(std::to_wstring(i));
    EXPECT_LE(buffer.Count(), 11) << "a tenth more at most before the oldest go";
  }
  // The newest are kept, in order.
  const std::vector<std::wstring> lines = Lines(buffer);
  ASSERT_GE(lines.size(), 10u);
  // However many lines remain after trimming, they must be the last lines.size() values saved, in
  // the order they were saved.
  EXPECT_EQ(lines, std::vector<std::wstring>(expected.end() - long(lines.size()), expected.end()));
}

struct ViewerCase {
  const char* name;
  int history;                   // lines L0.. in the buffer
  std::vector<KeyCode> keys;
  int top;                       // afterwards
  std::wstring firstRow, lastRow;
};

// The viewer is 5 rows high.
TEST_F(ScrollBackTest, ViewerKeys) {
  // With 12 lines and 5 rows the last top is 12 - 5 = 7. PgUp and PgDn move by 5 - 2 = 3 rows, so
  // from 0 PgDn reaches 3, then 6, then stops at 7 instead of 9.
  const ViewerCase cases[] = {
      {"opens on the newest lines", 12, {}, 7, L"L7", L"L11"},
      {"fewer lines than rows", 3, {}, 0, L"L0", L""},
      {"Up moves one line", 12, {KC_UP}, 6, L"L6", L"L10"},
      {"Up at the top does nothing", 3, {KC_UP}, 0, L"L0", L""},
      {"Down at the end does nothing", 12, {KC_DOWN}, 7, L"L7", L"L11"},
      {"Down after Up", 12, {KC_UP, KC_UP, KC_DOWN}, 6, L"L6", L"L10"},
      {"Home", 12, {KC_HOME}, 0, L"L0", L"L4"},
      {"End", 12, {KC_HOME, KC_END}, 7, L"L7", L"L11"},
      {"PgUp overlaps by two lines", 12, {KC_PGUP}, 4, L"L4", L"L8"},
      {"PgUp stops at the top", 12, {KC_PGUP, KC_PGUP, KC_PGUP}, 0, L"L0", L"L4"},
      {"PgDn overlaps by two lines", 12, {KC_HOME, KC_PGDN}, 3, L"L3", L"L7"},
      {"PgDn again", 12, {KC_HOME, KC_PGDN, KC_PGDN}, 6, L"L6", L"L10"},
      {"PgDn near the end stops on the last line", 12, {KC_HOME, KC_PGDN, KC_PGDN, KC_PGDN}, 7, L"L7", L"L11"},
      {"PgDn at the end does nothing", 12, {KC_PGDN}, 7, L"L7", L"L11"},
      {"other keys do nothing", 12, {KC_LEFT, 'q', KC_F1}, 7, L"L7", L"L11"},
  };
  for (const ViewerCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_scrollBack.FreeAll();
    History(c.history);
    CScrollBackViewer viewer(g_scrollBack);
    viewer.Show();
    // Every key the viewer handles returns true, even one that changes nothing; Esc, checked
    // below, returns false.
    for (KeyCode key : c.keys) EXPECT_TRUE(viewer.HandleKey(key));
    EXPECT_EQ(viewer.Top(), c.top);
    EXPECT_EQ(LineText(console_, 0), c.firstRow);
    EXPECT_EQ(LineText(console_, 4), c.lastRow);
    // Every row shows its own line, whichever way it was drawn.
    for (int row = 0; row < 5; ++row) {
      // At returns null past the last line, and such rows are expected to be empty.
      const CellString* line = g_scrollBack.At(c.top + row);
      EXPECT_EQ(LineText(console_, row), line ? Text(*line) : L"") << "row " << row;
    }
    EXPECT_FALSE(viewer.HandleKey(KC_ESC));
  }
}

TEST_F(ScrollBackTest, ViewerShowsLinesOfAnotherWidthAsStored) {
  CellString shortLine;
  shortLine.Append(L"abc", 0x4E);
  g_scrollBack.Append(new CellString(shortLine));
  CellString longLine;
  longLine.Append(L"0123456789ABCDEF", 0x07);
  g_scrollBack.Append(new CellString(longLine));
  Screen({L"xxxxxxxxxx", L"yyyyyyyyyy"});
  CScrollBackViewer viewer(g_scrollBack);
  viewer.Show();
  EXPECT_EQ(LineText(console_, 0), L"abc");
  EXPECT_EQ(int(console_.CellAt(0, 0).attr), 0x4E);
  // Column 5 lies past the end of the 3-cell line, so it takes the command-line colour; the
  // 16-cell line is cut to the 10 columns.
  EXPECT_EQ(int(console_.CellAt(5, 0).attr), int(Colour(kColourCommandLine))) << "the rest is cleared";
  EXPECT_EQ(LineText(console_, 1), L"0123456789");
}

TEST_F(ScrollBackTest, ShowScrollBackWithEmptyHistoryShowsTheScreen) {
  Screen({L"one", L"two", L"three", L"command", L"keybar"});
  console_.SetCursorPosition(3, 3);
  console_.SetCursorSize(15);
  const std::vector<Cell> before = Snapshot(console_);
  // The keys are queued before ShowScrollBack, which reads them in order; each wait for a key
  // makes one Flush, so one screen is recorded per key.
  Key(KC_UP);
  Key(KC_ESC);
  ShowScrollBack();

  // Seen at each wait for a key: the screen without its last two lines, and
  // Up at the top changed nothing.
  ASSERT_EQ(device_->screens.size(), 2u);
  for (const auto& screen : device_->screens)
    EXPECT_EQ(screen, (std::vector<std::wstring>{L"one", L"two", L"three", L"", L""}));
  EXPECT_EQ(device_->selectionAreas[0], (std::vector<int>{0, 0, 9, 4})) << "the mouse copies from the viewer";

  // The screen lines added for viewing are removed on exit, so the empty buffer stays empty and
  // the screen, cursor position and cursor size come back unchanged.
  EXPECT_EQ(g_scrollBack.Count(), 0);
  EXPECT_TRUE(Snapshot(console_) == before);
  EXPECT_EQ(console_.CursorColumn(), 3);
  EXPECT_EQ(console_.CursorLine(), 3);
  EXPECT_EQ(console_.GetCursorSize(), 15);
}

TEST_F(ScrollBackTest, ShowScrollBackContinuesTheHistoryWithTheScreen) {
  History(4);
  Screen({L"s0", L"s1", L"s2", L"cmd", L"keys"});
  console_.SetSelectionArea(1, 2, 3, 4);
  const std::vector<std::wstring> history = Lines(g_scrollBack);
  Key(KC_PGUP);
  Key(KC_UP);
  Key(KC_END);
  Key(KC_ESC);
  ShowScrollBack();

  // The four history lines plus the three screen lines above the command line make seven, so the
  // viewer opens at top 2. PgUp stops at 0 rather than -1, Up leaves it there, and End returns to
  // 2.
  ASSERT_EQ(device_->screens.size(), 4u);
  EXPECT_EQ(device_->screens[0], (std::vector<std::wstring>{L"L2", L"L3", L"s0", L"s1", L"s2"}));
  EXPECT_EQ(device_->screens[1], (std::vector<std::wstring>{L"L0", L"L1", L"L2", L"L3", L"s0"}));
  EXPECT_EQ(device_->screens[2], device_->screens[1]) << "Up at the top";
  EXPECT_EQ(device_->screens[3], device_->screens[0]);

  // After Esc: the buffer as it was, the selection area as it was.
  EXPECT_EQ(Lines(g_scrollBack), history);
  int left, top, right, bottom;
  console_.GetSelectionArea(left, top, right, bottom);
  // The viewer sets its own selection area while open (0, 0, 9, 4 in the previous test), and this
  // checks that the caller's area is put back.
  EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(LineText(console_, 3), L"cmd");
}

TEST_F(ScrollBackTest, ShowScrollBackAtTheLimitKeepsTheBufferIntact) {
  // Appending the screen must not make the buffer drop its oldest lines.
  History(CScrollBackBuffer::kMaxLines + CScrollBackBuffer::kMaxLines / 10);
  const std::wstring oldest = Text(*g_scrollBack.At(0));
  const int count = g_scrollBack.Count();
  Key(KC_HOME);
  Key(KC_ESC);
  ShowScrollBack();
  // Home makes the second recorded screen start at the first stored line, which must still be the
  // oldest saved line.
  EXPECT_EQ(device_->screens[1][0], oldest);
  EXPECT_EQ(g_scrollBack.Count(), count);
  EXPECT_EQ(Text(*g_scrollBack.At(0)), oldest);
}

}  // namespace
