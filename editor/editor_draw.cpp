// CEditor: the screen. Every pass draws the status line, the text rows and
// the key bar; the console passes on only the cells that changed.

#include <algorithm>

#include "console/console.h"
#include "core/utf8.h"
#include "editor/editor.h"
#include "encoding/code_page_text.h"
#include "settings/settings.h"
#include "ui/message_box.h"

namespace VKEditor {

namespace {

// The key labels for each set of modifiers held (1 Alt, 2 Ctrl, 4 Shift).
const char* const kLabels[8][10] = {
    {"1Help", "2Save", "3SaveAs", "4Cut", "5Copy", "6Paste", "7Search", "8Rplace", "9", "10Quit"},
    {"1", "2", "3", "4", "5", "6", "7Revers", "8", "9", "10"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
    {"1", "2", "3", "4", "5", "6", "7Next", "8", "9", "10SvQuit"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
};

// Columns the status line keeps for everything after the file name.
constexpr int kStatusTail = 52;

// Characters 0, 7 and 8 are drawn as a blank; every other character is shown as it is.
inline wchar_t Shown(wchar_t c) { return c == 0 || c == 7 || c == 8 ? L' ' : c; }

}  // namespace

// Draws the three parts between BeginUpdate and EndUpdate, then places the cursor. The row is one
// lower to make room for the status line, and the column is the cursor's screen column less the
// horizontal scroll, kept at 0 or more.
void CEditor::Draw() {
  CConsole& console = *g_console;
  console.BeginUpdate();
  DrawStatus();
  DrawText();
  DrawKeyBar();
  console.EndUpdate();
  const int row = cursor_.line - topLine_ + 1;
  console.SetCursorPosition(std::max(0, CursorColumn() - leftColumn_), row);
  // Overstrike mode is shown by the larger cursor size.
  console.SetCursorSize(g_settings.overStrike ? 80 : 15);
}

void CEditor::DrawStatus() {
  CConsole& console = *g_console;
  const int columns = console.Columns();
  Westring text(L"Edit: ");
  // The name gets the columns the tail leaves, but never fewer than 8: on an 80-column console
  // that is 28.
  const int room = std::max(8, columns - kStatusTail);
  // Shortened in the middle, as the viewer does: both the top of the path
  // and the file name stay.
  Westring name = ShortenMiddle(fileName_, room);
  // Padding the name makes the tail start at the same column whatever the name's length.
  name.JustifyLeft(room);
  text.Append(name);

  const wchar_t* line = lines_.Text(cursor_.line);
  Estring character("EOL");
  // At the line's end the character field keeps the text EOL.
  if (cursor_.ch < lines_.Length(cursor_.line)) {
    uint32_t code = uint32_t(line[cursor_.ch]);
    // A character that stands for a kept byte shows that byte's value, its offset from
    // kEscapedByteBase.
    if (IsKeptByte(wchar_t(code))) {
      code -= kEscapedByteBase;
    } else if (format_.kind == EncodingKind::CodePage) {
      Estring byte;
      const wchar_t c = wchar_t(code);
      // In a code page file the code shown is the byte the page gives the character, but only when
      // it maps to exactly one byte. Otherwise the Unicode value stays.
      if (WideToCodePage(format_.codePage, &c, 1, byte) && byte.Length() == 1) code = uint8_t(byte[0]);
    }
    // The character is shown in decimal and in hex: 65 gives " 65 x41".
    character = Estring::Printf("%3u x%02X", code, code);
  }
  const Estring tail = Estring::Printf(
      " %c%c%c%c Line %-5d Col %-4d %-11s %s", format_.lineEnd == kLineEndLf ? 'U' : ' ',
      g_settings.autoIndent ? 'I' : ' ', IsModified() ? '*' : ' ', literalNext_ ? '"' : ' ', cursor_.line + 1,
      CursorColumn() + 1, character.c_str(), ToUtf8(EncodingName(format_.kind, format_.codePage)).c_str());
  text.Append(FromUtf8(tail));
  text.JustifyLeft(columns);
  console.WriteText(0, 0, text, Colour(kColourMenu));
}

// Turns one line into exactly TextWidth cells for the visible span from leftColumn_ to leftColumn_
// + width. Tabs are expanded to the next tab stop, and block marking overrides the syntax colours.
void CEditor::LayOutLine(int line, const wchar_t* text, int length, const Attribute* colours, Attribute plain,
                         CellString& out) {
  const int width = TextWidth();
  // A tab width below 1 is used as 1, so the tab stop arithmetic never divides by zero.
  const int tab = std::max(1, g_settings.tabWidth);
  const int left = leftColumn_, right = leftColumn_ + width;
  const Attribute marked = Colour(kColourHighlight);
  out.Clear();
  int column = 0;
  // Characters left of the view still advance the column but add no cells; the loop ends once a
  // character starts at or past the right edge.
  for (int i = 0; i < length && column < right; ++i) {
    // With a tab width of 8, a tab at column 3 ends at 8, and one at column 8 ends at 16.
    const int next = text[i] == L'\t' ? (column / tab + 1) * tab : column + 1;
    if (next > left) {
      const Attribute attr = InBlock(line, i) ? marked : colours ? colours[i] : plain;
      const wchar_t shown = text[i] == L'\t' ? L' ' : Shown(text[i]);
      // A tab that straddles the left edge is drawn from the left edge on, so only its visible
      // part takes cells.
      for (int c = std::max(column, left); c < next && c < right; ++c) out.Append(Cell{shown, attr});
    }
    column = next;
  }
  // A block that goes on past the line's end shows one marked cell there.
  if (column >= left && column < right && blockMarked_ && InBlock(line, length) == false &&
      blockStart_.line <= line && blockEnd_.line > line) {
    out.Append(Cell{L' ', marked});
    ++column;
  }
  while (out.Length() < width) out.Append(Cell{L' ', plain});
}

// Text rows start at screen row 1; rows past the last line are filled with blanks in the plain
// colour.
void CEditor::DrawText() {
  CConsole& console = *g_console;
  const int height = TextHeight();
  const Attribute plain = highlight_ ? syntax_.DefaultColour() : Colour(kColourFileViewer);
  CContextStack state;
  // The syntax state is computed once for the top line; ColourCharacters then carries it from each
  // line to the next, so the rows must be coloured in order.
  if (highlight_) SyntaxStateAt(topLine_, state);
  CellString cells;
  for (int row = 0; row < height; ++row) {
    const int line = topLine_ + row;
    if (line >= lines_.Count()) {
      console.FillCells(0, row + 1, TextWidth(), Cell{L' ', plain});
      continue;
    }
    const wchar_t* text = lines_.Text(line);
    const int length = lines_.Length(line);
    const Attribute* colours = nullptr;
    if (highlight_) {
      // The colour buffer is reused across rows, sized to the line's length plus one.
      colours_.resize(size_t(length) + 1);
      syntax_.ColourCharacters(text, length, state, colours_.data());
      colours = colours_.data();
    }
    LayOutLine(line, text, length, colours, plain, cells);
    console.WriteCells(0, row + 1, cells);
  }
}

void CEditor::DrawKeyBar() {
  // The low three bits of the shift state pick the label row. Alt (1) shows 7Revers, and Shift (4)
  // shows 7Next and 10SvQuit.
  keyBar_.DrawLabels(*g_console, kLabels[g_reportedShiftState & 7], Colour(kColourCommandLine),
                     Colour(kColourMenuBar));
}

}  // namespace VKEditor
