#pragma once
// What a terminal of type "xterm" sends to its program for a key.

#include "console/key_codes.h"
#include "core/estring.h"

struct TTerminalKeyMode {
  bool applicationCursorKeys = false;
  // The byte BackSpace sends. Terminals disagree: 8 is the classic byte,
  // 127 what the pseudo-terminal's default erase character expects.
  char backspace = 8;
};

// The bytes for a key code of the console (the key-code space:
// characters below 0x10000, extended keys above); empty for keys that send
// nothing. Characters above 127 are sent as UTF-8, the encoding the child's
// locale expects. Shift+Insert is not a byte sequence: the terminal pastes
// the clipboard for it.
Estring TerminalKeyBytes(KeyCode code, const TTerminalKeyMode& mode);

// A character committed by the input method: its UTF-8 bytes.
Estring TerminalCharacterBytes(wchar_t character);
