#include "console/screen_text.h"

#include "console/console.h"
#include "core/replace_file.h"
#include "core/std_file.h"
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
  ReplaceFileOptions options;
  // Rewritten many times a second for a test that reads it; it need not
  // outlive a crash.
  options.durable = false;
  return ReplaceFile(
             PathFromBytes(path), [&](StdFile& out) { out.Write(text.c_str(), text.Length()); }, options) == 0;
}
