#include "ui/question_box.h"

#include <algorithm>
#include <memory>

#include "app/settings.h"
#include "console/console.h"
#include "console/input.h"

namespace {

void DrawFrame(CConsole& console, int left, int top, int width, int height, uint8_t attr) {
  Westring top_line(L'\x2550', width - 2), bottom_line(L'\x2550', width - 2);
  console.WriteText(left, top, (Westring(L"\x2554") + top_line + L"\x2557"), attr);
  for (int l = top + 1; l < top + height - 1; ++l) {
    console.WriteText(left, l, L"\x2551", attr);
    console.FillCells(left + 1, l, width - 2, Cell{L' ', attr});
    console.WriteText(left + width - 1, l, L"\x2551", attr);
  }
  console.WriteText(left, top + height - 1, (Westring(L"\x255A") + bottom_line + L"\x255D"), attr);
}

}  // namespace

KeyCode AskQuestion(const Westring& title, const Westring& text) {
  CConsole& console = *g_console;
  const uint8_t attr = Colour(kColourMessages);
  const int width = std::min(console.Columns(), std::max(text.Length(), title.Length() + 2) + 6);
  const int height = 5;
  const int left = (console.Columns() - width) / 2, top = std::max(0, (console.Lines() - height) / 2);
  std::unique_ptr<Cell[]> saved(console.GetCells(left, top, width, height));
  const int savedCursor = console.GetCursorSize();

  console.BeginUpdate();
  DrawFrame(console, left, top, width, height, attr);
  if (!title.IsEmpty()) console.WriteText(left + (width - title.Length() - 2) / 2, top, L" " + title + L" ", attr);
  console.WriteText(left + (width - text.Length()) / 2, top + 2, text, attr);
  console.EndUpdate();
  console.SetCursorSize(0);

  KeyCode key;
  do {
    key = GetKey(nullptr, -1);
  } while (key == KC_SHIFTCHANGE || key == KC_MOUSE || key == KC_NONE);

  console.PutCells(left, top, width, height, saved.get());
  console.SetCursorSize(savedCursor);
  return key;
}
