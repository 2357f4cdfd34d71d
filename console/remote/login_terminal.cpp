/*
 * Turns key codes and characters into the bytes a terminal would send and writes them to the login
 * command's descriptor. Output from the command is shown as teletype text. Send loops over short
 * writes and stops silently on any error other than EINTR.
 */
#include "console/remote/login_terminal.h"

#include <errno.h>
#include <unistd.h>

#include "console/console.h"
#include "core/utf8.h"

Estring CLoginTerminal::KeyBytes(KeyCode code) {
  switch (code) {
    case KC_ENTER:
      return Estring("\r");
    case KC_BACKSPACE:
      return Estring("\x7f");
    case KC_UP:
      return Estring("\x1b[A");
    case KC_DOWN:
      return Estring("\x1b[B");
    case KC_RIGHT:
      return Estring("\x1b[C");
    case KC_LEFT:
      return Estring("\x1b[D");
    case KC_HOME:
      return Estring("\x1b[H");
    case KC_END:
      return Estring("\x1b[F");
    case KC_DELETE:
      return Estring("\x1b[3~");
    default:
      break;
  }
  // Control characters (Ctrl+letters, Tab, Esc) and plain characters.
  if (code >= 1 && code < 0x10000 && code != 0x7F) {
    wchar_t one[2] = {wchar_t(code), 0};
    return Utf8Encode(one, 1);
  }
  if (code == 0x7F) return Estring("\x7f");
  return Estring();
}

void CLoginTerminal::Send(const Estring& bytes) {
  const char* p = bytes.c_str();
  int left = bytes.Length();
  while (left > 0) {
    const ssize_t n = write(fd_, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the command is gone; its end is noticed by the read side
    }
    p += n;
    left -= int(n);
  }
}

void CLoginTerminal::KeyInput(KeyCode code, int shift) { Send(KeyBytes(code)); }

void CLoginTerminal::CharacterInput(wchar_t character) {
  wchar_t one[2] = {character, 0};
  Send(Utf8Encode(one, 1));
}

void CLoginTerminal::Output(const char* utf8) { console_.Teletype(utf8); }
