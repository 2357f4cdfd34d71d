// Check boxes, radio buttons, the integer field, the colour selector, the
// progress bar and static texts.

#include <cmath>

#include "tests/ui/ui_test_support.h"
#include "ui/check_box.h"
#include "ui/colour_selector.h"
#include "ui/dialog.h"
#include "ui/progress_indicator.h"
#include "ui/push_button.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

using ControlsTest = UiTest;

// Events on a check box at client (2, 1) labelled "Box" (label from
// column 7), with a button to move the focus to.
enum Action { kSpace, kInsert, kDelete, kClickBox, kClickLabel, kHotKey, kFocusAway, kPressOnlyThenReleaseElsewhere };

// Do only queues the events for one Action; they are handled when dialog.Run reads them, and
// clicks use the dialog's client coordinates.
class CheckBoxTest : public UiTest {
 protected:
  void Do(const Dialog& dialog, Action a) {
    switch (a) {
      case kSpace:
        Key(L' ', L' ');
        break;
      case kInsert:
        Key(KC_INSERT);
        break;
      case kDelete:
        Key(KC_DELETE);
        break;
      case kClickBox:
        // Column 3 is inside [X], which starts at client column 2; column 8 is in the label, which
        // starts at column 7.
        Click(dialog, 3, 1);
        break;
      case kClickLabel:
        Click(dialog, 8, 1);
        break;
      case kHotKey:
        // The key code is passed as given, and the character b with Alt held matches the B that
        // _Box marks.
        Key(0x10030, L'b', kShiftAlt);  // Alt+B
        break;
      case kFocusAway:
        Key(KC_TAB);
        break;
      case kPressOnlyThenReleaseElsewhere:
        // The press lands on the box but the release at column 20 is outside both box and label,
        // so no case expects a toggle.
        Press(dialog, 3, 1);
        Release(dialog, 20, 1);
        break;
    }
  }
};

TEST_F(CheckBoxTest, TwoStateBox) {
  struct Case {
    const char* name;
    bool start;
    std::vector<Action> actions;
    bool end;
  } const cases[] = {
      {"Space toggles", false, {kSpace}, true},
      {"Space toggles back", true, {kSpace}, false},
      {"Insert sets", false, {kInsert, kInsert}, true},
      {"Delete clears", true, {kDelete, kDelete}, false},
      {"a click on the box toggles", false, {kClickBox}, true},
      {"a click on the label toggles", true, {kClickLabel}, false},
      {"a click from another element toggles too", false, {kFocusAway, kClickBox}, true},
      {"the hot key toggles", false, {kHotKey}, true},
      {"a press without its release does not", false, {kPressOnlyThenReleaseElsewhere}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool value = c.start;
    Dialog dialog(-1, -1, 40, 8, 0x70);
    dialog.Add<CheckBox>(2, 1, kNewGroup, Westring(L"_Box"), &value);
    // The button gives Tab a place to move the focus to, for the case that clicks the box after
    // focusing elsewhere.
    dialog.Add<PushButton>(2, 4, kNewGroup, Westring(L"Other"), 1);
    for (Action a : c.actions) Do(dialog, a);
    // The keys are passed on: Space, Insert and Delete do not end anything.
    EXPECT_EQ(dialog.Run(0), 0);
    EXPECT_EQ(value, c.end);
    // Eight cells from column 2: the three-cell box, two blanks, then the label without its
    // underscore.
    EXPECT_EQ(ClientText(dialog, 2, 1, 8), std::wstring(c.end ? L"[X]" : L"[ ]") + L"  Box");
  }
}

TEST_F(CheckBoxTest, ThreeStateBoxCycles) {
  struct Case {
    const char* name;
    uint8_t start;
    std::vector<Action> actions;
    uint8_t end;
    wchar_t mark;
  } const cases[] = {
      {"Space: 0 to 1", 0, {kSpace}, 1, 0x00B7},
      {"Space: 1 to 2", 1, {kSpace}, 2, L'X'},
      {"Space: 2 to 0", 2, {kSpace}, 0, L' '},
      {"Space three times comes round", 1, {kSpace, kSpace, kSpace}, 1, 0x00B7},
      {"Delete leaves it", 2, {kDelete}, 2, L'X'},
      {"Insert advances", 2, {kInsert}, 0, L' '},
      {"a click advances", 0, {kClickBox}, 1, 0x00B7},
  };
  // Space, Insert and a click advance 0 to 1 to 2 and back to 0; Delete leaves 2 as it is, unlike
  // the two-state box, where it clears.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t value = c.start;
    Dialog dialog(-1, -1, 40, 8, 0x70);
    dialog.Add<CheckBox3S>(2, 1, kNewGroup, Westring(L"_Box"), &value);
    for (Action a : c.actions) Do(dialog, a);
    EXPECT_EQ(dialog.Run(0), 0);
    EXPECT_EQ(value, c.end);
    EXPECT_EQ(ClientText(dialog, 2, 1, 3), std::wstring(L"[") + c.mark + L"]");
  }
}

TEST_F(ControlsTest, CheckBoxLayout) {
  bool right = true, left = false;
  Dialog dialog(-1, -1, 40, 8, 0x70);
  dialog.Add<CheckBox>(1, 1, kNewGroup, Westring(L"_Right"), &right);
  // The extra true puts the box after its label: with the box at columns 20 to 22, the text starts
  // at 15 with Left and a blank.
  dialog.Add<CheckBox>(20, 2, kNewGroup, Westring(L"Left"), &left, true);
  dialog.Run(0);
  EXPECT_EQ(ClientText(dialog, 1, 1, 10), L"[X]  Right");
  EXPECT_EQ(ClientText(dialog, 15, 2, 8), L"Left [ ]");
  // The cursor sits in the focused box.
  EXPECT_EQ(console_.CursorColumn(), dialog.ClientLeft() + 2);
  EXPECT_EQ(console_.CursorLine(), dialog.ClientTop() + 1);
  EXPECT_GT(console_.GetCursorSize(), 0);
  // A click on the left label toggles that box.
  Click(dialog, 16, 2);
  dialog.Run(0);
  EXPECT_TRUE(left);
  EXPECT_EQ(dialog.Focus(), 1);
}

TEST_F(ControlsTest, RadioButtonsShowTheChoiceAndTakeClicks) {
  int choice = 1;
  Dialog dialog(-1, -1, 40, 8, 0x70);
  // All three share one group and one int, and each stands for its own value: 0, 1 or 2.
  dialog.Add<RadioButton>(1, 0, kNewGroup, Westring(L"_Zip"), &choice, 0);
  dialog.Add<RadioButton>(1, 1, kSameGroup, Westring(L"_Tar"), &choice, 1);
  dialog.Add<RadioButton>(1, 2, kSameGroup, Westring(L"_Rar"), &choice, 2);
  dialog.Run(0);
  // The focus starts on the button whose value equals choice.
  EXPECT_EQ(dialog.Focus(), 1);
  EXPECT_EQ(ClientText(dialog, 1, 0, 7), L"( ) Zip");
  EXPECT_EQ(ClientText(dialog, 1, 1, 7), L"(\x2022) Tar");
  // Column 2 is the middle of the brackets at columns 1 to 3 on row 2.
  Click(dialog, 2, 2);
  dialog.Run(0);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(ClientText(dialog, 1, 1, 3), L"( )");
  EXPECT_EQ(ClientText(dialog, 1, 2, 3), L"(\x2022)");
  // Alt with z chooses Zip through its hot key while the focus is on another button.
  Key(0x1002C, L'z', kShiftAlt);  // Alt+Z
  dialog.Run(0);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(ClientText(dialog, 1, 0, 3), L"(\x2022)");
}

TEST_F(ControlsTest, IntegerFieldTakesDigitsOnlyAndStoresAtOnce) {
  struct Case {
    const char* name;
    int start;
    const wchar_t* typed;
    int number;
    int result;  // a refused letter reaches the dialog as a hot key
  } const cases[] = {
      {"typing replaces the shown number", 42, L"17", 17, 0},
      {"a letter is refused and goes to the dialog", 5, L"1x", 1, 7},
      {"a letter that is no hot key is dropped", 5, L"1y2", 12, 0},
      {"a sign is refused as well", 5, L"-3", 3, 0},
  };
  // In the second case x matches the button's _x and ends Run with 7; in the third, y matches
  // nothing, and both 1 and 2 are still taken.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int number = c.start;
    Dialog dialog(-1, -1, 40, 8, 0x70);
    IntegerField* field = dialog.Add<IntegerField>(1, 0, kNewGroup, &number, 8);
    dialog.Add<PushButton>(1, 2, kNewGroup, Westring(L"_x"), 7);
    EXPECT_EQ(std::wstring(field->Text().c_str()), std::to_wstring(c.start));
    Type(c.typed);
    // The first digit typed replaces the number shown instead of appending to it, so 42 followed
    // by 17 gives 17.
    EXPECT_EQ(dialog.Run(0), c.result);
    // Stored without CommitAll.
    EXPECT_EQ(number, c.number);
  }
  int number = 123;
  Dialog dialog(-1, -1, 40, 8, 0x70);
  dialog.Add<IntegerField>(1, 0, kNewGroup, &number, 8);
  // End then Backspace edits in place: 123 loses its last digit and 12 is stored.
  Keys({KC_END, KC_BACKSPACE});
  dialog.Run(0);
  EXPECT_EQ(number, 12);
}

TEST_F(ControlsTest, ProgressIndicatorFillsByTheFraction) {
  struct Case {
    double fraction;
    int filled;
  } const cases[] = {
      {0.0, 0}, {0.5, 5}, {1.0, 10}, {0.99, 9}, {-0.5, 0}, {1.5, 10}, {NAN, 0}, {INFINITY, 10},
  };
  // The filled count is the fraction times the width, rounded down and held to 0 to 10: 0.99 gives
  // 9.9 and so 9, NaN gives 0, and infinity gives 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    double fraction = c.fraction;
    Dialog dialog(-1, -1, 40, 6, 0x70);
    dialog.Add<ProgressIndicator>(2, 1, 10, &fraction);
    dialog.Show();
    // Filled cells are U+2588 full blocks, and the rest are U+2591 light shade.
    EXPECT_EQ(ClientText(dialog, 2, 1, 10), std::wstring(size_t(c.filled), L'\x2588') + std::wstring(size_t(10 - c.filled), L'\x2591'));
    EXPECT_EQ(ProgressIndicator::FilledCells(10, c.fraction), c.filled);
  }
  // The owner redraws it when the fraction moves on; it never takes the focus.
  double fraction = 0.25;
  Dialog dialog(-1, -1, 40, 6, 0x70);
  dialog.Add<ProgressIndicator>(2, 1, 8, &fraction);
  dialog.Run(0);
  EXPECT_EQ(ClientText(dialog, 2, 1, 8), L"\x2588\x2588\x2591\x2591\x2591\x2591\x2591\x2591");
  // 0.25 of 8 cells fills 2; after Redraw(0), 0.75 fills 6.
  fraction = 0.75;
  dialog.Redraw(0);
  EXPECT_EQ(ClientText(dialog, 2, 1, 8), L"\x2588\x2588\x2588\x2588\x2588\x2588\x2591\x2591");
}

TEST_F(ControlsTest, ColourSelector) {
  struct Case {
    const char* name;
    uint8_t start;
    std::vector<KeyCode> keys;
    uint8_t end;
  } const cases[] = {
      {"Right", 0x17, {KC_RIGHT}, 0x18},
      {"Left stops at the first", 0x00, {KC_LEFT}, 0x00},
      {"Down moves a background", 0x17, {KC_DOWN}, 0x27},
      {"Down stops at the last row", 0x71, {KC_DOWN}, 0x71},
      {"Up", 0x17, {KC_UP}, 0x07},
      {"End and Home", 0x17, {KC_END}, 0x7F},
      {"Page Down keeps the foreground", 0x14, {KC_PGDN}, 0x74},
      {"Page Up", 0x74, {KC_PGUP}, 0x04},
      {"an attribute past the grid starts again inside", 0xCF, {KC_RIGHT}, 0x50},
  };
  // The background is the high nibble and the foreground the low one: Right adds 1 (0x17 to 0x18),
  // Down adds 0x10, and Page Down and Page Up keep the foreground while jumping to the last or
  // first background.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t attr = c.start;
    Dialog dialog(-1, -1, 60, 12, 0x70);
    dialog.Add<ColourSelector>(1, 1, kNewGroup, &attr);
    Keys(c.keys);
    dialog.Run(0);
    EXPECT_EQ(attr, c.end);
  }
  uint8_t attr = 0x1E;
  Dialog dialog(-1, -1, 60, 12, 0x70);
  dialog.Add<ColourSelector>(1, 1, kNewGroup, &attr);
  // Background 3, foreground 4: row 3, the fifth cell of three columns.
  Click(dialog, 1 + 4 * 3 + 1, 1 + 3);
  dialog.Run(0);
  EXPECT_EQ(attr, 0x34);
  // Every cell in its own colours; the chosen one bracketed.
  EXPECT_EQ(ClientAttr(dialog, 1 + 1, 1), 0x00);
  EXPECT_EQ(ClientAttr(dialog, 1 + 15 * 3 + 1, 1 + 7), 0x7F);
  // The chosen cell shows its x between brackets, while its neighbour has blanks.
  EXPECT_EQ(ClientText(dialog, 1 + 4 * 3, 1 + 3, 3), L"[x]");
  EXPECT_EQ(ClientAttr(dialog, 1 + 4 * 3 + 1, 1 + 3), 0x34);
  EXPECT_EQ(ClientText(dialog, 1 + 5 * 3, 1 + 3, 3), L" x ");
  // A double click chooses the cell under it and ends Run with 13.
  DoubleClick(dialog, 2, 1);
  EXPECT_EQ(dialog.Run(0), 13);
  EXPECT_EQ(attr, 0x00);
}

TEST_F(ControlsTest, StaticTextLabelFocusesTheNextElement) {
  Westring name, other;
  Dialog dialog(-1, -1, 60, 8, 0x70);
  dialog.Add<StringField>(1, 0, kNewGroup, &other, 20, 100);
  // The trailing true makes _N a hot key that passes the focus to the field after the label,
  // element 2.
  StaticText* label = dialog.Add<StaticText>(1, 2, Westring(L"Archive _Name:"), -1, true);
  dialog.Add<StringField>(16, 2, kNewGroup, &name, 20, 100);
  // A plain text shows its '_'.
  dialog.Add<StaticText>(1, 4, Westring(L"file_name.txt"));
  Key(0x10031, L'n', kShiftAlt);  // Alt+N
  dialog.Run(0);
  EXPECT_EQ(dialog.Focus(), 2);
  EXPECT_EQ(ClientText(dialog, 1, 2, 13), L"Archive Name:");
  EXPECT_EQ(ClientText(dialog, 1, 4, 13), L"file_name.txt");
  // Tab never stops on a text.
  Keys({KC_TAB, KC_TAB});
  dialog.Run(0);
  EXPECT_EQ(dialog.Focus(), 2);
  // A shorter text leaves no tail of the old one.
  label->SetText(Westring(L"Name:"));
  // Name: takes 5 cells, and the remaining 8 of the old 13 are blanked.
  EXPECT_EQ(ClientText(dialog, 1, 2, 13), L"Name:        ");
}

}  // namespace
