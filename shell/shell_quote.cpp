/*
 * Wraps text in single quotes, closing, escaping and reopening around each embedded quote.
 */
#include "shell/shell_quote.h"

Westring ShellQuote(const Westring& text) {
  Westring quoted(L"'");
  for (int i = 0; i < text.Length(); ++i) {
    const wchar_t c = text.c_str()[i];
    if (c == L'\'')
      quoted.Append(L"'\\''");
    else
      quoted.Append(c);
  }
  quoted.Append(L'\'');
  return quoted;
}
