#pragma once
// A child program's terminal attached to the console: while one is attached,
// keys go to the child and output is interpreted as terminal control text.

#include "console/key_codes.h"

class CConsole;

class PtyTerminal {
 public:
  virtual ~PtyTerminal() = default;
  // A key code from the keyboard.
  virtual void KeyInput(KeyCode code, int shift) = 0;
  // A character typed through the input method.
  virtual void CharacterInput(wchar_t character) = 0;
  // One chunk of the child's output. A length, not a terminator: the output
  // may hold NUL bytes.
  virtual void Output(const char* bytes, int length) = 0;
};

// The terminal emulator for a child on the pseudo-terminal master masterFd,
// drawing on console in the "Command Line" colour and keeping scrolled lines
// when ConsoleScrollback is on. The caller hands it to AttachTerminal; the
// descriptor stays the caller's to close.
PtyTerminal* CreatePtyTerminal(CConsole& console, int masterFd);
