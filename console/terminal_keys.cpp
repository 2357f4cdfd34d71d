#include "console/terminal_keys.h"

namespace {

struct TKeySequence {
  KeyCode code;
  const char* bytes;
};

// Keys whose bytes do not depend on the cursor-key mode.
const TKeySequence kFixedKeys[] = {
    {KC_PGUP, "\x1b[5~"},
    {KC_PGDN, "\x1b[6~"},
    {KC_INSERT, "\x1b[2~"},
    {KC_DELETE, "\x1b[3~"},
    {KC_CTRL_PGUP, "\x1b[5;5~"},
    {KC_CTRL_PGDN, "\x1b[6;5~"},
    {KC_F1, "\x1bOP"},
    {KC_F2, "\x1bOQ"},
    {KC_F3, "\x1bOR"},
    {KC_F4, "\x1bOS"},
    {KC_F5, "\x1b[15~"},
    {KC_F6, "\x1b[17~"},
    {KC_F7, "\x1b[18~"},
    {KC_F8, "\x1b[19~"},
    {KC_F9, "\x1b[20~"},
    {KC_F10, "\x1b[21~"},
    {KC_F11, "\x1b[23~"},
    {KC_F12, "\x1b[24~"},
    // The console gives these keys codes of their own so that dialogs can
    // tell them apart; a terminal sends what the plain keys send.
    {KC_CTRL_I, "\t"},
    {KC_CTRL_M, "\r"},
    {KC_SHIFT_TAB, "\x1b[Z"},
    {KC_GREY_PLUS, "+"},
    {KC_GREY_MINUS, "-"},
    {KC_GREY_STAR, "*"},
};

// Cursor keys: the letter after "ESC [", or after "ESC O" in application mode.
const struct {
  KeyCode code;
  char letter;
} kCursorKeys[] = {
    {KC_UP, 'A'}, {KC_DOWN, 'B'}, {KC_RIGHT, 'C'}, {KC_LEFT, 'D'}, {KC_HOME, 'H'}, {KC_END, 'F'},
};

void AppendUtf8(Estring& out, uint32_t c) {
  if (c < 0x80) {
    out.Append(char(c));
  } else if (c < 0x800) {
    out.Append(char(0xC0 | (c >> 6)));
    out.Append(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.Append(char(0xE0 | (c >> 12)));
    out.Append(char(0x80 | ((c >> 6) & 0x3F)));
    out.Append(char(0x80 | (c & 0x3F)));
  } else {
    out.Append(char(0xF0 | (c >> 18)));
    out.Append(char(0x80 | ((c >> 12) & 0x3F)));
    out.Append(char(0x80 | ((c >> 6) & 0x3F)));
    out.Append(char(0x80 | (c & 0x3F)));
  }
}

}  // namespace

Estring TerminalCharacterBytes(wchar_t character) {
  Estring bytes;
  const uint32_t c = uint32_t(character);
  // Surrogates and values past Unicode are not characters a child can read.
  if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return bytes;
  AppendUtf8(bytes, c);
  return bytes;
}

Estring TerminalKeyBytes(KeyCode code, const TTerminalKeyMode& mode) {
  if (code == KC_BACKSPACE) return Estring(mode.backspace, 1);
  if (code < kExtended) return TerminalCharacterBytes(wchar_t(code));
  for (const auto& key : kCursorKeys) {
    if (key.code != code) continue;
    Estring bytes(mode.applicationCursorKeys ? "\x1bO" : "\x1b[");
    bytes.Append(key.letter);
    return bytes;
  }
  for (const TKeySequence& key : kFixedKeys)
    if (key.code == code) return Estring(key.bytes);
  return Estring();
}
