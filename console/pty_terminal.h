#pragma once
// A child program's terminal attached to the console: while one is attached,
// keys go to the child and output is interpreted as terminal control text.

#include "console/key_codes.h"

class PtyTerminal {
 public:
  virtual ~PtyTerminal() = default;
  // A key code from the keyboard.
  virtual void KeyInput(KeyCode code, int shift) = 0;
  // A character typed through the input method.
  virtual void CharacterInput(wchar_t character) = 0;
  // Output of the child, UTF-8.
  virtual void Output(const char* utf8) = 0;
};
