/*
 * Keeps the editor's clipboard as one process-wide list of lines and mirrors it on the console's
 * clipboard. PutOnClipboard updates both and remembers the text. ClipboardBlock takes in the
 * console's text only when it differs from that remembered text, and otherwise pastes the editor's
 * own lines.
 */
#include "editor/clipboard.h"

#include "console/console.h"
#include "core/utf8.h"

namespace VKEditor {

namespace {

// The text the editor last put on the console's clipboard: when the console
// still holds it, the editor's own lines are the same text.
Westring& LastPut() {
  static Westring text;
  return text;
}

void SplitInto(const Westring& text, WestringStore& lines) {
  lines.FreeAll();
  Westring line;
  const wchar_t* s = text.c_str();
  const int n = text.Length();
  for (int i = 0; i < n; ++i) {
    if (s[i] == L'\r' || s[i] == L'\n') {
      lines.Append(line);
      line.Clear();
      // A CR directly followed by LF is one break, so CR LF text gives no empty lines in between.
      if (s[i] == L'\r' && i + 1 < n && s[i + 1] == L'\n') ++i;
    } else if (s[i] != 0) {
      line.Append(s[i]);
    }
  }
  // The text after the last break always becomes the final line, even when empty, so "a\n" gives
  // the two lines "a" and "".
  lines.Append(line);
}

Westring Joined(WestringStore& lines, wchar_t separator) {
  Westring text;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) text.Append(separator);
    text.Append(*lines.At(i));
  }
  return text;
}

}  // namespace

WestringStore& ClipboardLines() {
  static WestringStore lines;
  return lines;
}

void PutOnClipboard(const Westring& text) {
  SplitInto(text, ClipboardLines());
  LastPut() = text;
  if (g_console) g_console->CopyToClipboard(text);
}

TTextBlock ClipboardBlock() {
  Westring outside;
  // When the console cannot read its clipboard or holds nothing, the editor's own lines stay in
  // place.
  if (g_console && g_console->GetClipboardText(outside) && !outside.IsEmpty() && !outside.EqualsExact(LastPut())) {
    SplitInto(outside, ClipboardLines());
    LastPut() = outside;
  }
  return TTextBlock(Joined(ClipboardLines(), L'\n'));
}

// Unlike PutOnClipboard, this changes neither LastPut nor the console's clipboard.
void SetClipboardFromNarrow(const Estring& text) { SplitInto(FromUtf8(text), ClipboardLines()); }

Westring ClipboardAsOneLine() { return Joined(ClipboardLines(), L' '); }

}  // namespace VKEditor
