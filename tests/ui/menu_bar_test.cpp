// The pull-down menu: keys and clicks in, command codes out.

#include "ui/menu_bar.h"

#include "console/screen_text.h"
#include "ui_test_support.h"

namespace {

class MenuBarTest : public UiTest {
 protected:
  // Runs the menu on the queued events; a final Esc pair makes sure a case
  // that leaves the menu open still ends.
  KeyCode RunMenu(bool startRight, bool keepState, int clickColumn = -1) {
    Key(KC_ESC);
    Key(KC_ESC);
    const KeyCode result = PullDownMenu(startRight, keepState, clickColumn);
    console_.Queue().Clear();
    return result;
  }
  std::string Row(int line) {
    Estring text = ScreenText(console_);
    std::string all(text.c_str());
    size_t start = 0;
    for (int i = 0; i < line; ++i) start = all.find('\n', start) + 1;
    return all.substr(start, all.find('\n', start) - start);
  }
};

struct KeyCase {
  const char* name;
  bool startRight;
  std::vector<KeyCode> keys;
  KeyCode expected;
};

TEST_F(MenuBarTest, KeysChooseCommands) {
  const KeyCase cases[] = {
      {"F9 Return Return gives Brief", false, {KC_ENTER, KC_ENTER}, 0x10000D},
      {"the right side starts on Right", true, {KC_ENTER, KC_ENTER}, 0x10000E},
      {"c on the bar drops Commands, t chooses Tree", false, {'c', 't'}, 0x10071},
      {"title letters ignore case", false, {'O', 'C'}, 0x10012C},
      {"Up from the first Files item is Quit", false, {'f', KC_UP, KC_ENTER}, 0x10044},
      {"Down skips separators", false, {'f', KC_END, KC_UP, KC_UP, KC_ENTER}, 0x10006F},
      {"Down wraps to the first item", false, {'f', KC_END, KC_DOWN, KC_ENTER}, 0x30054},
      {"Home and End", false, {'o', KC_END, KC_HOME, KC_ENTER}, 0x10012C},
      {"Right from Right wraps to Left", true, {KC_DOWN, KC_RIGHT, KC_ENTER}, 0x10000D},
      {"Left from Left wraps to Right", false, {KC_LEFT, KC_DOWN, KC_ENTER}, 0x10000E},
      {"a dropped menu stays dropped on Right", false, {KC_DOWN, KC_RIGHT, KC_DOWN, KC_ENTER}, 0x1003C},
      {"hot letter in a dropped menu", false, {'f', 'd'}, 0x10042},
      {"hot letter is matched without case", false, {'f', 'D'}, 0x10042},
      {"Esc in a dropped menu goes back to the bar", false, {'f', KC_ESC, 'o', 's'}, 0x100134},
      {"Esc on the bar leaves with 0", false, {KC_ESC}, 0},
      {"the window closing leaves the menu", false, {'f', KC_TERMINATE}, KC_TERMINATE},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (KeyCode k : c.keys) Key(k);
    EXPECT_EQ(RunMenu(c.startRight, false), c.expected);
  }
}

TEST_F(MenuBarTest, SecondEscLeavesWithZero) {
  Keys({'f', KC_ESC, KC_ESC});
  EXPECT_EQ(PullDownMenu(false, false), 0u);
}

TEST_F(MenuBarTest, KeepStateReopensWhereTheMenuWasLeft) {
  Keys({'c', KC_DOWN, KC_DOWN, KC_ENTER});
  EXPECT_EQ(RunMenu(false, false), 0x1006Fu);  // History
  Key(KC_ENTER);
  EXPECT_EQ(PullDownMenu(false, true), 0x1006Fu);
  // Without keep state it starts over on the Left menu.
  Keys({KC_ENTER, KC_ENTER});
  EXPECT_EQ(PullDownMenu(false, false), 0x10000Du);
}

TEST_F(MenuBarTest, ScreenIsRestoredAndTheBarDrawn) {
  console_.WriteText(0, 0, L"top line of the panels", 0x1B);
  console_.WriteText(12, 5, L"under the Files menu", 0x1B);
  const Estring before = ScreenText(console_);
  Keys({'f'});
  // While the menu runs the bar and the dropped box are on the screen.
  SetIdleHook([this] {
    if (Row(0).find("Commands") != std::string::npos && Row(2).find("Manual") != std::string::npos &&
        console_.Queue().IsEmpty())
      Key(KC_ESC), Key(KC_ESC);
  });
  EXPECT_EQ(PullDownMenu(false, false), 0u);
  SetIdleHook(nullptr);
  EXPECT_STREQ(ScreenText(console_).c_str(), before.c_str());
}

TEST_F(MenuBarTest, MarksAndDisabledItems) {
  SetMenuMark(menucmd::kClock, 0x221A);
  Keys({'o'});
  SetIdleHook([this] {
    if (Row(9).find("Clock") != std::string::npos && console_.Queue().IsEmpty()) {
      // The mark stands in the first column of the item's row.
      EXPECT_NE(Row(9).find("\xE2\x88\x9A" "Clock"), std::string::npos) << Row(9);
      Key(KC_ESC), Key(KC_ESC);
    }
  });
  EXPECT_EQ(PullDownMenu(false, false), 0u);
  SetIdleHook(nullptr);
  SetMenuMark(menucmd::kClock, L' ');

  // A disabled item is never chosen: its letter and Return do nothing.
  SetMenuItemEnabled(menucmd::kConfiguration, false);
  Keys({'o', 'c', KC_ENTER});
  EXPECT_EQ(RunMenu(false, false), 0u);
  SetMenuItemEnabled(menucmd::kConfiguration, true);
}

TEST_F(MenuBarTest, MouseOnTheBarAndInTheBox) {
  // A click on the bar opened the menu over Options; a press and release on
  // an item row chooses it.
  Mouse(TConsoleEvent::kButtonPress, 1, 35, 0);
  Mouse(TConsoleEvent::kButtonRelease, 1, 35, 0);
  Mouse(TConsoleEvent::kButtonPress, 1, 35, 2);
  Mouse(TConsoleEvent::kButtonRelease, 1, 35, 2);
  EXPECT_EQ(RunMenu(false, false, 35), 0x10012Cu);

  // Dragging from the bar down the Files box and releasing on Copy.
  Mouse(TConsoleEvent::kButtonPress, 1, 12, 0);
  Mouse(TConsoleEvent::kMotion, 1, 14, 3);
  Mouse(TConsoleEvent::kMotion, 1, 14, 6);
  Mouse(TConsoleEvent::kButtonRelease, 1, 14, 6);
  EXPECT_EQ(RunMenu(false, false, 12), 0x1003Fu);

  // The main loop took the press that opened the menu: the release on the
  // same title leaves the menu open, and a later click chooses.
  Mouse(TConsoleEvent::kButtonRelease, 1, 35, 0);
  Mouse(TConsoleEvent::kButtonPress, 1, 35, 2);
  Mouse(TConsoleEvent::kButtonRelease, 1, 35, 2);
  EXPECT_EQ(RunMenu(false, false, 35), 0x10012Cu);

  // A release outside the box closes the menu.
  Mouse(TConsoleEvent::kButtonPress, 1, 70, 20);
  Mouse(TConsoleEvent::kButtonRelease, 1, 70, 20);
  EXPECT_EQ(PullDownMenu(false, false, 12), 0u);
}

TEST_F(MenuBarTest, TitleUnderAColumn) {
  const struct {
    int column, menu;
  } cases[] = {{0, 0}, {9, 0}, {10, 1}, {18, 1}, {19, 2}, {30, 2}, {31, 3}, {41, 3}, {42, 4}, {79, 4}};
  for (const auto& c : cases) EXPECT_EQ(MenuAtColumn(c.column), c.menu) << c.column;
}

}  // namespace
