/*
 * Tests CommandLine by drawing each line as its text with '|' at the cursor. Make builds such a
 * line from a picture, and Picture turns a line back into one. EditingKeys runs a table of
 * before/key/after pictures through HandleEditingKey. The other tests check that other keys are
 * refused, that inserting, SetText and Paste keep to 511 characters, where pasted text lands, and
 * that Draw scrolls the text on a headless console so the cursor stays on screen.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "console/headless_device.h"

namespace {

// A command line written as its text with '|' at the cursor.
CommandLine Make(const std::wstring& picture) {
  // The picture must hold one '|'. Without it, find gives npos and the erase below throws
  // std::out_of_range.
  const size_t cursor = picture.find(L'|');
  std::wstring text = picture;
  text.erase(cursor, 1);
  CommandLine line;
  line.SetText(Westring(text.c_str()));
  // Ctrl+Home and then one Right per character places the cursor, so these cases also rely on
  // those two keys working. For example, "ab|c" gives the text "abc" and two Right presses.
  line.HandleEditingKey(KC_CTRL_HOME, false);
  for (size_t i = 0; i < cursor; ++i) line.HandleEditingKey(KC_RIGHT, false);
  return line;
}

std::wstring Picture(const CommandLine& line) {
  // The Westring is copied by its length, and '|' goes in at the cursor index: text "abc" with
  // cursor 1 gives "a|bc".
  std::wstring text(line.Text().c_str(), size_t(line.Text().Length()));
  return text.insert(size_t(line.Cursor()), 1, L'|');
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 128 ? char(c) : '?';
  return out;
}

// briefWordRight is passed as HandleEditingKey's second argument. In the table, when it is true,
// Ctrl+Right stops at the end of a word and Ctrl+Delete keeps the blanks after it.
struct EditCase {
  const wchar_t* before;
  KeyCode key;
  const char* keyName;
  bool briefWordRight;
  const wchar_t* after;
};

const EditCase kEditCases[] = {
    {L"ab|c", KC_BACKSPACE, "BackSpace", false, L"a|c"},
    {L"|abc", KC_BACKSPACE, "BackSpace", false, L"|abc"},
    {L"abc|", KC_BACKSPACE, "BackSpace", false, L"ab|"},
    {L"ab|c", KC_LEFT, "Left", false, L"a|bc"},
    {L"|abc", KC_LEFT, "Left", false, L"|abc"},
    {L"a|bc", KC_RIGHT, "Right", false, L"ab|c"},
    {L"abc|", KC_RIGHT, "Right", false, L"abc|"},
    {L"ab|c", KC_CTRL_HOME, "Ctrl+Home", false, L"|abc"},
    {L"a|bc", KC_CTRL_END, "Ctrl+End", false, L"abc|"},

    {L"foo bar|", KC_CTRL_LEFT, "Ctrl+Left", false, L"foo |bar"},
    {L"foo bar |", KC_CTRL_LEFT, "Ctrl+Left", false, L"foo |bar "},
    {L"foo ba|r", KC_CTRL_LEFT, "Ctrl+Left", false, L"foo |bar"},
    {L"foo  |bar", KC_CTRL_LEFT, "Ctrl+Left", false, L"|foo  bar"},
    {L"|foo", KC_CTRL_LEFT, "Ctrl+Left", false, L"|foo"},
    {L"  |foo", KC_CTRL_LEFT, "Ctrl+Left", false, L"|  foo"},
    {L"cd /usr/lo|", KC_CTRL_LEFT, "Ctrl+Left", false, L"cd /usr/|lo"},
    {L"my_file|", KC_CTRL_LEFT, "Ctrl+Left", false, L"|my_file"},
    {L"caf\u00e9|", KC_CTRL_LEFT, "Ctrl+Left", false, L"|caf\u00e9"},

    {L"|foo bar", KC_CTRL_RIGHT, "Ctrl+Right", false, L"foo |bar"},
    {L"f|oo  bar", KC_CTRL_RIGHT, "Ctrl+Right", false, L"foo  |bar"},
    {L"foo |bar", KC_CTRL_RIGHT, "Ctrl+Right", false, L"foo bar|"},
    {L"|  foo", KC_CTRL_RIGHT, "Ctrl+Right", false, L"  |foo"},
    {L"foo|", KC_CTRL_RIGHT, "Ctrl+Right", false, L"foo|"},
    {L"|foo bar", KC_CTRL_RIGHT, "Ctrl+Right", true, L"foo| bar"},
    {L"foo| bar", KC_CTRL_RIGHT, "Ctrl+Right", true, L"foo bar|"},
    {L"|  foo bar", KC_CTRL_RIGHT, "Ctrl+Right", true, L"  foo| bar"},
    {L"f|oo bar", KC_CTRL_RIGHT, "Ctrl+Right", true, L"foo| bar"},
    {L"cd|  /usr", KC_CTRL_RIGHT, "Ctrl+Right", true, L"cd  /usr|"},

    {L"|foo bar", KC_CTRL_DELETE, "Ctrl+Delete", false, L"|bar"},
    {L"|foo bar", KC_CTRL_DELETE, "Ctrl+Delete", true, L"| bar"},
    {L"foo |bar", KC_CTRL_DELETE, "Ctrl+Delete", false, L"foo |"},
    {L"fo|o  bar", KC_CTRL_DELETE, "Ctrl+Delete", false, L"fo|bar"},
    {L"fo|o  bar", KC_CTRL_DELETE, "Ctrl+Delete", true, L"fo|  bar"},
    {L"foo|", KC_CTRL_DELETE, "Ctrl+Delete", false, L"foo|"},
};

TEST(CommandLine, EditingKeys) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(Narrow(c.before) + " " + c.keyName + (c.briefWordRight ? " (BriefWordRight)" : ""));
    CommandLine line = Make(c.before);
    // Every listed key counts as handled even when nothing changes, as with Backspace or Left at
    // the start.
    EXPECT_TRUE(line.HandleEditingKey(c.key, c.briefWordRight));
    // The narrowed comparison gives readable output on failure. The wide comparison on the next
    // line catches a difference between non-ASCII characters that both narrow to '?'.
    EXPECT_EQ(Narrow(Picture(line)), Narrow(c.after));
    EXPECT_EQ(Picture(line), c.after);
  }
}

TEST(CommandLine, OtherKeysAreNotEditingKeys) {
  // Plain Home and Delete are refused here, unlike their Ctrl forms, and the line is left as it
  // was.
  for (KeyCode key : {KeyCode('a'), KC_ENTER, KC_ESC, KC_HOME, KC_F1, KC_DELETE}) {
    SCOPED_TRACE(key);
    CommandLine line = Make(L"ab|c");
    EXPECT_FALSE(line.HandleEditingKey(key, false));
    EXPECT_EQ(Picture(line), L"ab|c");
  }
}

TEST(CommandLine, HoldsAtMost511Characters) {
  CommandLine line;
  // The letters run a..z over and over. ASSERT stops at the first refusal and reports its index.
  for (int i = 0; i < 511; ++i) ASSERT_TRUE(line.InsertCharacter(L'a' + wchar_t(i % 26))) << i;
  EXPECT_FALSE(line.InsertCharacter(L'x'));
  EXPECT_EQ(line.Text().Length(), 511);

  // Inserting in the middle of a full line changes nothing either.
  line.HandleEditingKey(KC_CTRL_HOME, false);
  // A full line refuses an insert at the start as well, so the first character stays 'a'.
  EXPECT_FALSE(line.InsertCharacter(L'x'));
  EXPECT_EQ(line.Text().c_str()[0], L'a');

  // SetText cuts 600 characters down to 511 and leaves the cursor at the end.
  line.SetText(Westring(std::wstring(600, L'z').c_str()));
  EXPECT_EQ(line.Text().Length(), 511);
  EXPECT_EQ(line.Cursor(), 511);
}

TEST(CommandLine, PasteIsRefusedWhenTheResultWouldReach512) {
  struct Case {
    int before, pasted;
    bool accepted;
  } const cases[] = {{0, 511, true}, {0, 512, false}, {500, 11, true}, {500, 12, false}, {511, 1, false}, {511, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.pasted));
    CommandLine line;
    line.SetText(Westring(std::wstring(size_t(c.before), L'a').c_str()));
    EXPECT_EQ(line.Paste(Westring(std::wstring(size_t(c.pasted), L'b').c_str())), c.accepted);
    // A refused paste leaves the length unchanged.
    EXPECT_EQ(line.Text().Length(), c.accepted ? c.before + c.pasted : c.before);
  }
}

TEST(CommandLine, PasteGoesInAtTheCursor) {
  CommandLine line = Make(L"ab|cd");
  EXPECT_TRUE(line.Paste(Westring(L"XY")));
  // After a paste the cursor sits just after the pasted text.
  EXPECT_EQ(Picture(line), L"abXY|cd");
}

// The text scrolls so that the cursor stays on the screen.
TEST(CommandLine, DrawKeepsTheCursorVisible) {
  CConsole console(std::make_unique<HeadlessDevice>());
  std::wstring text;
  // The text is 100 digits, "0123456789" ten times, so any column shows which index is drawn.
  for (int i = 0; i < 100; ++i) text += wchar_t(L'0' + i % 10);
  CommandLine line;
  line.SetText(Westring(text.c_str()));
  const Westring prompt(L"/tmp>");

  // SetText leaves the cursor after the last character, and the prompt "/tmp>" takes columns 0 to
  // 4. The text is scrolled so the cursor lands in column 79, with index 99 ('9') just left of it.
  int column = line.Draw(console, 23, prompt, 0x07);
  EXPECT_EQ(column, 79);
  EXPECT_EQ(wchar_t(console.CellAt(78, 23).ch), L'9') << "the last character is left of the cursor";
  EXPECT_EQ(wchar_t(console.CellAt(0, 23).ch), L'/') << "the prompt stays";

  line.HandleEditingKey(KC_CTRL_HOME, false);
  // At the start the cursor follows the prompt in column 5, and column 79 shows index 74, that is,
  // the digit 4.
  column = line.Draw(console, 23, prompt, 0x07);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(wchar_t(console.CellAt(5, 23).ch), L'0');
  EXPECT_EQ(wchar_t(console.CellAt(79, 23).ch), wchar_t(L'0' + (79 - 5) % 10));
}

}  // namespace
