// Keys to the child: what the attached emulator writes to the pseudo-terminal
// for each key code, with and without application cursor keys.

#include <gtest/gtest.h>

#include <string>

#include "console/key_codes.h"
#include "tests/console/terminal_test_support.h"

namespace {

// One row of the key table: the name shown by SCOPED_TRACE, the key code delivered, and the bytes
// the pipe must receive with application cursor keys off and on.
struct KeyCase {
  const char* name;
  KeyCode code;
  std::string normal;       // bytes with application cursor keys off
  std::string application;  // and on
};

// Each key is delivered three times on its own screen: mode off, then on after ESC [ ? 1 h, then
// off again after ESC [ ? 1 l. A mode that sticks or fails to undo therefore shows up in the third
// check. Only the arrows and Home/End change between modes; the other rows pin down what must stay
// the same.
TEST(TerminalKeys, KeyTable) {
  const KeyCase cases[] = {
      {"a letter", 'a', "a", "a"},
      {"Enter", KC_ENTER, "\r", "\r"},
      {"Tab", KC_TAB, "\t", "\t"},
      {"Esc", KC_ESC, "\x1b", "\x1b"},
      {"Ctrl+C", 3, "\x03", "\x03"},
      {"Ctrl+Enter", KC_CTRL_ENTER, "\n", "\n"},
      {"Ctrl+BackSpace", 0x7F, "\x7f", "\x7f"},
      {"BackSpace", KC_BACKSPACE, "\x08", "\x08"},
      {"Up", KC_UP, "\x1b[A", "\x1bOA"},
      {"Down", KC_DOWN, "\x1b[B", "\x1bOB"},
      {"Right", KC_RIGHT, "\x1b[C", "\x1bOC"},
      {"Left", KC_LEFT, "\x1b[D", "\x1bOD"},
      {"Home", KC_HOME, "\x1b[H", "\x1bOH"},
      {"End", KC_END, "\x1b[F", "\x1bOF"},
      {"PgUp", KC_PGUP, "\x1b[5~", "\x1b[5~"},
      {"PgDn", KC_PGDN, "\x1b[6~", "\x1b[6~"},
      {"Insert", KC_INSERT, "\x1b[2~", "\x1b[2~"},
      {"Delete", KC_DELETE, "\x1b[3~", "\x1b[3~"},
      {"Ctrl+PgUp", KC_CTRL_PGUP, "\x1b[5;5~", "\x1b[5;5~"},
      {"Ctrl+PgDn", KC_CTRL_PGDN, "\x1b[6;5~", "\x1b[6;5~"},
      {"F1", KC_F1, "\x1bOP", "\x1bOP"},
      {"F2", KC_F2, "\x1bOQ", "\x1bOQ"},
      {"F3", KC_F3, "\x1bOR", "\x1bOR"},
      {"F4", KC_F4, "\x1bOS", "\x1bOS"},
      {"F5", KC_F5, "\x1b[15~", "\x1b[15~"},
      {"F6", KC_F6, "\x1b[17~", "\x1b[17~"},
      {"F7", KC_F7, "\x1b[18~", "\x1b[18~"},
      {"F8", KC_F8, "\x1b[19~", "\x1b[19~"},
      {"F9", KC_F9, "\x1b[20~", "\x1b[20~"},
      {"F10", KC_F10, "\x1b[21~", "\x1b[21~"},
      {"F11", KC_F11, "\x1b[23~", "\x1b[23~"},
      {"F12", KC_F12, "\x1b[24~", "\x1b[24~"},
      {"Ctrl+I is Tab", KC_CTRL_I, "\t", "\t"},
      {"Ctrl+M is Enter", KC_CTRL_M, "\r", "\r"},
      {"Shift+Tab", KC_SHIFT_TAB, "\x1b[Z", "\x1b[Z"},
      {"grey plus", KC_GREY_PLUS, "+", "+"},
      {"a character above 127 as UTF-8", 0xE9, "\xc3\xa9", "\xc3\xa9"},
      {"a character above 2047 as UTF-8", 0x20AC, "\xe2\x82\xac", "\xe2\x82\xac"},
      {"other keys send nothing", KC_ALT_F1, "", ""},
      {"Ctrl+Up sends nothing", KC_CTRL_UP, "", ""},
      {"the shift-change code sends nothing", KC_SHIFTCHANGE, "", ""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new pipe and screen for each case, so no mode and no unread bytes carry over into the next
    // key.
    KeyPipe pipe;
    TerminalScreen screen(10, 5, TTerminalOptions(), pipe.WriteEnd());
    screen.Console().DeliverKey(c.code, 0, 0);
    // Each Take is compared with exactly one delivery's bytes, so it has to return only what
    // arrived since the previous Take.
    EXPECT_EQ(pipe.Take(), c.normal);
    screen.Feed("\x1b[?1h");
    screen.Console().DeliverKey(c.code, 0, 0);
    EXPECT_EQ(pipe.Take(), c.application);
    screen.Feed("\x1b[?1l");
    screen.Console().DeliverKey(c.code, 0, 0);
    EXPECT_EQ(pipe.Take(), c.normal) << "application cursor keys off again";
  }
}

// ESC = (keypad application mode) is accepted but changes nothing. Up still sends ESC [ A and grey
// minus sends a plain '-'. Both keys' bytes come out together in the single Take.
TEST(TerminalKeys, TheKeypadModeChangesNothing) {
  KeyPipe pipe;
  TerminalScreen screen(10, 5, TTerminalOptions(), pipe.WriteEnd());
  screen.Feed("\x1b=");
  screen.Console().DeliverKey(KC_UP, 0, 0);
  screen.Console().DeliverKey(KC_GREY_MINUS, 0, 0);
  EXPECT_EQ(pipe.Take(), "\x1b[A-");
}

TEST(TerminalKeys, TypedCharactersAreUtf8) {
  struct Case {
    const char* name;
    wchar_t character;
    std::string bytes;
  } const cases[] = {
      {"ASCII", L'x', "x"},
      {"Latin-1", 0xFC, "\xc3\xbc"},
      {"CJK from the input method", 0x4E2D, "\xe4\xb8\xad"},
      {"beyond the first plane", 0x1F600, "\xf0\x9f\x98\x80"},
      {"a lone surrogate is not sent", 0xD800, ""},
  };
  // Each character is passed both as the key code and as the third argument. 0x1F600 needs four
  // UTF-8 bytes, while 0xD800, an unpaired surrogate, yields no bytes at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyPipe pipe;
    TerminalScreen screen(10, 5, TTerminalOptions(), pipe.WriteEnd());
    // The input method delivers a character as its own key code.
    screen.Console().DeliverKey(KeyCode(c.character), 0, c.character);
    EXPECT_EQ(pipe.Take(), c.bytes);
  }
}

// DeliverKey itself writes nothing for Shift+Insert. The test plays the engine's part: it takes
// the queued event with GetEvent(event, 0) and passes its key and shift to the terminal's
// KeyInput. Only then does the clipboard text arrive, with ü sent as two UTF-8 bytes.
TEST(TerminalKeys, ShiftInsertPastesTheClipboardAsUtf8) {
  KeyPipe pipe;
  TerminalScreen screen(10, 5, TTerminalOptions(), pipe.WriteEnd());
  screen.Device().clipboard = Westring(L"ls -l \u00fcber\n");
  // The window's thread cannot wait for the clipboard: the key is queued,
  // and the engine hands it to the terminal.
  screen.Console().DeliverKey(KC_SHIFT_INSERT, kShiftShift, 0);
  EXPECT_EQ(pipe.Take(), "");
  CConsole::TEvent event;
  ASSERT_TRUE(screen.Console().GetEvent(event, 0));
  ASSERT_EQ(KeyCode(event.key), KC_SHIFT_INSERT);
  screen.Console().Terminal()->KeyInput(KeyCode(event.key), event.shift);
  // The literal is split after \xbc because a hex escape keeps consuming hex digits, and 'b' is
  // one. Written as one piece it would not be the byte 0xBC followed by 'b'.
  EXPECT_EQ(pipe.Take(), "ls -l \xc3\xbc" "ber\n");
}

TEST(TerminalKeys, BackSpaceByteIsAnOption) {
  KeyPipe pipe;
  TTerminalOptions options;
  // Replaces the 0x08 that KC_BACKSPACE sends by default in the key table.
  options.backspace = 0x7F;
  TerminalScreen screen(10, 5, options, pipe.WriteEnd());
  screen.Console().DeliverKey(KC_BACKSPACE, 0, 0);
  EXPECT_EQ(pipe.Take(), "\x7f");
}

// Status replies go out through the same pipe as keys. The cursor report is 1-based: after
// "ab\r\ncde" the cursor is at 0-based row 1, column 3, answered as 2;4. On a waiting wrap the
// cursor is still on the last column, so ten characters report column 10, not 11.
TEST(TerminalKeys, StatusRequestsAreAnswered) {
  struct Case {
    const char* name;
    const char* output;
    std::string answer;
  } const cases[] = {
      {"cursor position, 1-based", "ab\r\ncde\x1b[6n", "\x1b[2;4R"},
      {"cursor position on a waiting wrap", "0123456789\x1b[6n", "\x1b[1;10R"},
      {"status", "\x1b[5n", "\x1b[0n"},
      {"device attributes", "\x1b[c", "\x1b[?1;2c"},
      {"secondary attributes are not answered", "\x1b[>c", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyPipe pipe;
    TerminalScreen screen(10, 5, TTerminalOptions(), pipe.WriteEnd());
    // Only output is fed, and no key is delivered, so whatever reaches the pipe is the terminal's
    // answer.
    screen.Feed(c.output);
    EXPECT_EQ(pipe.Take(), c.answer);
  }
}

}  // namespace
