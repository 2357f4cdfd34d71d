// The one-line editor: editing keys, blocks, the clipboard, literal input,
// the length limit, scrolling and the mouse.

#include "ui/string_field.h"

#include "tests/support/text.h"
#include "tests/ui/ui_test_support.h"
#include "ui/dialog.h"
#include "ui/push_button.h"

namespace {

using StringFieldTest = UiTest;

// Ctrl with a letter gives the letter's place in the alphabet, as in ASCII: C is 3, Q 17, V 22, X
// 24 and A 1.
constexpr KeyCode KC_CTRL_C = 3, KC_CTRL_Q = 0x11, KC_CTRL_V = 0x16, KC_CTRL_X = 0x18, KC_CTRL_A = 1;
constexpr KeyCode KC_CTRL_BACKSPACE = 0x7F, KC_SHIFT_LEFT = 0x3004B, KC_SHIFT_HOME = 0x30047;
constexpr KeyCode KC_CTRL_SHIFT_LEFT = 0x30073, KC_ALT_DOWN = 0x100A0;

// The codes of typed text.
std::vector<KeyCode> Typed(const wchar_t* text) {
  // Each character becomes its own key code, so Typed text queues one key per character, in order.
  std::vector<KeyCode> codes;
  for (; *text; ++text) codes.push_back(KeyCode(*text));
  return codes;
}
// Takes its left side by value and appends to that copy, so a case can write a braced key list
// followed by Typed text.
std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}


// Each case starts a fresh field over start, 20 columns wide and limited to maxLength, with the
// cursor at the end and the text fresh. For example, hello with two Shift+Left marks lo, and p
// replaces it, giving help with the cursor at 4.
TEST_F(StringFieldTest, EditingKeys) {
  struct Case {
    const char* name;
    const wchar_t* start;
    // A paste that would pass the limit is refused whole: abc plus defg is 7 against 5, so the
    // text stays abc.
    int maxLength;
    const wchar_t* clipboard;
    std::vector<KeyCode> keys;
    std::wstring text;
    int cursor;
    const wchar_t* clipboardAfter;
  } const cases[] = {
      {"typing into fresh text replaces it", L"old", 50, L"", Typed(L"new"), L"new", 3, L""},
      {"a movement first keeps the text", L"old", 50, L"", std::vector<KeyCode>{KC_END} + Typed(L"x"), L"oldx", 4, L""},
      {"Home, then typing inserts", L"old", 50, L"", std::vector<KeyCode>{KC_HOME} + Typed(L"x"), L"xold", 1, L""},
      {"Shift+Left marks a block that typing replaces", L"hello", 50, L"",
       std::vector<KeyCode>{KC_SHIFT_LEFT, KC_SHIFT_LEFT} + Typed(L"p"), L"help", 4, L""},
      {"Shift+Home then Delete empties it", L"abc def", 50, L"", {KC_SHIFT_HOME, KC_DELETE}, L"", 0, L""},
      {"BackSpace", L"abc", 50, L"", {KC_BACKSPACE}, L"ab", 2, L""},
      {"BackSpace at the start does nothing", L"abc", 50, L"", {KC_HOME, KC_BACKSPACE}, L"abc", 0, L""},
      {"Delete at the cursor", L"abc", 50, L"", {KC_HOME, KC_DELETE}, L"bc", 0, L""},
      {"Delete at the end does nothing", L"abc", 50, L"", {KC_DELETE}, L"abc", 3, L""},
      {"BackSpace takes the block", L"abcdef", 50, L"", {KC_SHIFT_LEFT, KC_SHIFT_LEFT, KC_SHIFT_LEFT, KC_BACKSPACE},
       L"abc", 3, L""},
      {"a plain movement drops the block", L"abcdef", 50, L"", {KC_SHIFT_LEFT, KC_LEFT, KC_BACKSPACE}, L"abcef", 3, L""},
      {"Ctrl+BackSpace deletes the word before", L"one two three", 50, L"", {KC_CTRL_BACKSPACE}, L"one two ", 8, L""},
      {"Ctrl+BackSpace after blanks takes them with the word", L"one two  ", 50, L"", {KC_CTRL_BACKSPACE}, L"one ", 4,
       L""},
      {"Ctrl+Delete deletes to the next word", L"one two three", 50, L"", {KC_HOME, KC_CTRL_DELETE}, L"two three", 0,
       L""},
      {"Ctrl+Left moves to word starts", L"one two three", 50, L"",
       std::vector<KeyCode>{KC_CTRL_LEFT, KC_CTRL_LEFT} + Typed(L"X"), L"one Xtwo three", 5, L""},
      {"Ctrl+Right moves past a word and the blanks after it", L"one, two", 50, L"",
       std::vector<KeyCode>{KC_HOME, KC_CTRL_RIGHT} + Typed(L"X"), L"one, Xtwo", 6, L""},
      {"Ctrl+Shift+Left marks a word for Ctrl+X", L"one two", 50, L"", {KC_CTRL_SHIFT_LEFT, KC_CTRL_X}, L"one ", 4,
       L"two"},
      {"Ctrl+Q, Ctrl+A inserts the control character", L"", 50, L"", {KC_CTRL_Q, KC_CTRL_A}, L"\x01", 1, L""},
      {"Ctrl+Q, BackSpace inserts a backspace", L"a", 50, L"", {KC_END, KC_CTRL_Q, KC_BACKSPACE}, L"a\x08", 2, L""},
      {"Ctrl+Q works once", L"", 50, L"", {KC_CTRL_Q, KC_CTRL_A, KC_CTRL_A}, L"\x01", 1, L""},
      {"a control character alone is not inserted", L"", 50, L"", {KC_CTRL_A}, L"", 0, L""},
      {"Ctrl+C copies the block", L"abcdef", 50, L"", {KC_SHIFT_LEFT, KC_SHIFT_LEFT, KC_CTRL_C}, L"abcdef", 4, L"ef"},
      {"Ctrl+Insert copies the block", L"abcdef", 50, L"", {KC_SHIFT_LEFT, KC_CTRL_INSERT}, L"abcdef", 5, L"f"},
      {"copying without a block leaves the clipboard", L"abc", 50, L"keep", {KC_CTRL_C}, L"abc", 3, L"keep"},
      {"Ctrl+X cuts", L"abcdef", 50, L"", {KC_SHIFT_LEFT, KC_SHIFT_LEFT, KC_CTRL_X}, L"abcd", 4, L"ef"},
      {"Shift+Delete cuts", L"abcdef", 50, L"", {KC_HOME, 0x3004D, KC_SHIFT_DELETE}, L"bcdef", 0, L"a"},
      {"Ctrl+V pastes at the cursor", L"ab", 50, L"XY", {KC_HOME, KC_RIGHT, KC_CTRL_V}, L"aXYb", 3, L"XY"},
      {"pasting into fresh text replaces it", L"ab", 50, L"XY", {KC_SHIFT_INSERT}, L"XY", 2, L"XY"},
      {"pasting replaces the block", L"abcd", 50, L"Z", {KC_SHIFT_LEFT, KC_SHIFT_LEFT, KC_CTRL_V}, L"abZ", 3, L"Z"},
      {"pasting takes the first line", L"", 50, L"one\r\ntwo", {KC_CTRL_V}, L"one", 3, L"one\r\ntwo"},
      {"a paste that does not fit is refused", L"abc", 5, L"defg", {KC_END, KC_CTRL_V}, L"abc", 3, L"defg"},
      {"the maximum length refuses further characters", L"", 5, L"", Typed(L"abcdefg"), L"abcde", 5, L""},
      {"typing over a block at the maximum length", L"abc", 3, L"", std::vector<KeyCode>{KC_SHIFT_LEFT} + Typed(L"x"),
       L"abx", 3, L""},
      {"the grey keys insert their characters", L"", 50, L"", {KC_GREY_PLUS, KC_GREY_MINUS, KC_GREY_STAR}, L"+-*", 3,
       L""},
      {"characters beyond ASCII", L"", 50, L"", {0xE9, 0x4E2D}, L"\u00e9\u4e2d", 2, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clipboard lives on the test device and is reset for each case, so no case sees an
    // earlier copy.
    device_->clipboard = Westring(c.clipboard);
    Westring variable(c.start);
    Dialog dialog(-1, -1, 60, 8, 0x70);
    StringField* field = dialog.Add<StringField>(1, 1, kNewGroup, &variable, 20, c.maxLength);
    Keys(c.keys);
    // Zero shows that no key of the case ended the dialog; Enter and Esc would make it return
    // their codes.
    EXPECT_EQ(dialog.Run(0), 0);
    EXPECT_EQ(Wide(field->Text()), c.text);
    EXPECT_EQ(field->CursorPosition(), c.cursor);
    EXPECT_EQ(Wide(device_->clipboard), std::wstring(c.clipboardAfter));
    // The variable changes only on Commit.
    EXPECT_EQ(Wide(variable), std::wstring(c.start));
    dialog.CommitAll();
    EXPECT_EQ(Wide(variable), c.text);
  }
}

// Keys the field does not use go to the dialog: Enter and Esc end it with 13 and 27, and Tab moves
// focus to the button, control 1. After Ctrl+Q the next key is inserted as a character instead,
// and Alt+Down does nothing when the field has no history.
TEST_F(StringFieldTest, KeysTheFieldLeavesToTheDialog) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    int result;
    std::wstring text;
    int focus;
  } const cases[] = {
      {"Enter", {KC_ENTER}, 13, L"abc", 0},
      {"Esc", {KC_ESC}, 27, L"abc", 0},
      {"Tab", {KC_TAB}, 0, L"abc", 1},
      {"Ctrl+Q makes Esc a character", {KC_END, KC_CTRL_Q, KC_ESC}, 0, L"abc\x1B", 0},
      {"Ctrl+Q makes Enter a character", {KC_END, KC_CTRL_Q, KC_ENTER}, 0, L"abc\r", 0},
      {"Alt+Down without a history", {KC_ALT_DOWN}, 0, L"abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Westring variable(L"abc");
    Dialog dialog(-1, -1, 60, 8, 0x70);
    StringField* field = dialog.Add<StringField>(1, 1, kNewGroup, &variable, 20, 50);
    // The button gives Tab a second control to move to; its result 1 is never returned here.
    dialog.Add<PushButton>(1, 3, kNewGroup, Westring(L"Button"), 1);
    Keys(c.keys);
    EXPECT_EQ(dialog.Run(0), c.result);
    EXPECT_EQ(Wide(field->Text()), c.text);
    EXPECT_EQ(dialog.Focus(), c.focus);
  }
}

// The cursor starts at the end, at 10, one past the last character, so the view scrolls by 10 - 5
// + 1 = 6 and shows 6789 and a blank. Three BackSpaces leave 0123456 with the cursor at 7, giving
// 7 - 5 + 1 = 3; Home and then a paste insert ten characters, moving the cursor to 10 and the view
// to 6 again.
TEST_F(StringFieldTest, ScrollingKeepsTheCursorVisible) {
  // A field five columns wide over ten characters.
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    int scroll;
    std::wstring shown;
    int cursorColumn;
  } const cases[] = {
      {"the cursor starts at the end", {}, 6, L"6789 ", 4},
      {"Home shows the start", {KC_HOME}, 0, L"01234", 0},
      {"Right up to the edge does not scroll", {KC_HOME, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT}, 0, L"01234", 4},
      {"one more scrolls by one", {KC_HOME, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT}, 1, L"12345", 4},
      {"Left past the left edge scrolls back", {KC_LEFT, KC_LEFT, KC_LEFT, KC_LEFT, KC_LEFT}, 5, L"56789", 0},
      {"deleting at the end brings text back into view", {KC_BACKSPACE, KC_BACKSPACE, KC_BACKSPACE}, 3, L"3456 ", 4},
      {"a paste far to the right", {KC_HOME, 0x16}, 6, L"gxyz0", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->clipboard = Westring(L"abcdefgxyz");
    Westring variable(L"0123456789");
    Dialog dialog(-1, -1, 40, 6, 0x70);
    StringField* field = dialog.Add<StringField>(2, 1, kNewGroup, &variable, 5, 100);
    Keys(c.keys);
    dialog.Run(0);
    EXPECT_EQ(field->ScrollOffset(), c.scroll);
    EXPECT_EQ(ClientText(dialog, 2, 1, 5), c.shown);
    // The console cursor sits at the dialog's client left, plus the field's column 2, plus the
    // cursor's column in the view.
    EXPECT_EQ(console_.CursorColumn(), dialog.ClientLeft() + 2 + c.cursorColumn);
    EXPECT_EQ(console_.CursorLine(), dialog.ClientTop() + 1);
    EXPECT_GT(console_.GetCursorSize(), 0);
  }
}

TEST_F(StringFieldTest, MousePlacesTheCursorAndDragsMark) {
  Westring variable(L"hello"), other;
  Dialog dialog(-1, -1, 40, 6, 0x70);
  StringField* field = dialog.Add<StringField>(1, 1, kNewGroup, &variable, 10, 100);
  dialog.Add<StringField>(1, 3, kNewGroup, &other, 10, 100);
  // Focus starts on the second field, so the click must move it.
  dialog.SetFocus(1);

  // A click focuses the field and ends the fresh state.
  Click(dialog, 1 + 2, 1);
  // The click at client column 3 is field column 2, between he and llo; because the click ended
  // the fresh state, X is inserted rather than replacing the text.
  Type(L"X");
  dialog.Run(0);
  EXPECT_EQ(dialog.Focus(), 0);
  EXPECT_EQ(Wide(field->Text()), L"heXllo");

  // Past the end of the text the cursor stops at the end.
  Click(dialog, 1 + 8, 1);
  dialog.Run(0);
  EXPECT_EQ(field->CursorPosition(), 6);

  // Dragging marks; the block is drawn reversed.
  Press(dialog, 1 + 1, 1);
  Drag(dialog, 1 + 3, 1);
  Drag(dialog, 1 + 4, 1);
  Release(dialog, 1 + 4, 1);
  dialog.Run(0);
  ASSERT_TRUE(field->HasBlock());
  EXPECT_EQ(field->BlockStart(), 1);
  EXPECT_EQ(field->BlockEnd(), 4);
  const Attribute attr = dialog.GetColour(1);
  EXPECT_EQ(ClientAttr(dialog, 1, 1), attr);
  EXPECT_EQ(ClientAttr(dialog, 2, 1), ReverseAttribute(attr));
  EXPECT_EQ(ClientAttr(dialog, 4, 1), ReverseAttribute(attr));
  EXPECT_EQ(ClientAttr(dialog, 5, 1), attr);
  Key(KC_CTRL_C);
  dialog.Run(0);
  EXPECT_EQ(Wide(device_->clipboard), L"eXl");
}

// The opener is set for the class, not per field; it counts its calls and sets the text, so a
// field without a history must leave the count at zero and the text as typed.
TEST_F(StringFieldTest, HistoryOpener) {
  int calls = 0;
  StringField::SetHistoryOpener([&calls](StringField& field) {
    ++calls;
    field.SetText(Westring(L"picked"));
  });
  struct Case {
    const char* name;
    int history;
    bool click;
    int calls;
    std::wstring text;
  } const cases[] = {
      {"Alt+Down opens it", 3, false, 1, L"picked"},
      {"a click just right of the field opens it", 3, true, 1, L"picked"},
      {"not for a field without a history", StringField::kNoHistory, false, 0, L"typed"},
      {"nor by a click there", StringField::kNoHistory, true, 0, L"typed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls = 0;
    Westring variable(L"typed");
    Dialog dialog(-1, -1, 40, 6, 0x70);
    StringField* field = dialog.Add<StringField>(1, 1, kNewGroup, &variable, 10, 100, c.history);
    if (c.click) {
      // Client column 11 is the first column right of the field, which covers 1 to 10; it holds a
      // mark character for a field with a history and a blank otherwise.
      Click(dialog, 11, 1);
    } else {
      Key(KC_ALT_DOWN);
    }
    dialog.Run(0);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(Wide(field->Text()), c.text);
    EXPECT_EQ(ClientText(dialog, 11, 1, 1), c.history == StringField::kNoHistory ? L" " : L"\x2193");
  }
  // Clears the hook, whose lambda holds a reference to the local calls, so no later test can call
  // it after this test has ended.
  StringField::SetHistoryOpener(nullptr);
}

}  // namespace
