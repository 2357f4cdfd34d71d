#pragma once
// The terminal of the remote command while it logs in (a password prompt,
// a host-key question): its output goes to the console as teletype text and
// keys are written to it as the bytes a terminal would send.

#include "console/pty_terminal.h"
#include "core/estring.h"

class CConsole;

class CLoginTerminal : public PtyTerminal {
 public:
  CLoginTerminal(CConsole& console, int masterFd) : console_(console), fd_(masterFd) {}

  void KeyInput(KeyCode code, int shift) override;
  void CharacterInput(wchar_t character) override;
  void Output(const char* utf8) override;

  // The bytes a terminal sends for a key code; empty when it sends none.
  static Estring KeyBytes(KeyCode code);

 private:
  void Send(const Estring& bytes);

  CConsole& console_;
  int fd_;
};
