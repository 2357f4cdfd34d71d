#include "console/screen_text.h"

#include <stdio.h>

#include "console/console.h"
#include "core/utf8.h"

Estring ScreenText(const CConsole& console) {
  Estring text;
  Westring row;
  for (int line = 0; line < console.Lines(); ++line) {
    row.Clear();
    for (int column = 0; column < console.Columns(); ++column) {
      const wchar_t ch = console.CellAt(column, line).ch;
      row.Append(ch == 0 || ch == wchar_t(0xFFFFFFFF) ? L' ' : ch);
    }
    text.Append(ToUtf8(row));
    text.Append('\n');
  }
  return text;
}

bool DumpScreenText(const CConsole& console, const char* path) {
  const Estring text = ScreenText(console);
  const Estring temporary = Estring(path) + ".tmp";
  FILE* file = fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = fwrite(text.c_str(), 1, size_t(text.Length()), file) == size_t(text.Length());
  if (fclose(file) != 0 || !written) {
    remove(temporary.c_str());
    return false;
  }
  return rename(temporary.c_str(), path) == 0;
}
