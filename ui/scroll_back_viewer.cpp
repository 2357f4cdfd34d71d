/*
 * ShowScrollBack appends the visible screen to the history, runs a CScrollBackViewer over it until
 * HandleKey returns false, then removes the added lines. The viewer keeps only top_, and either
 * redraws one row after a console scroll or repaints the whole window when the view jumps.
 */
#include "ui/scroll_back_viewer.h"

#include <algorithm>

#include "console/console.h"
#include "settings/settings.h"
#include "ui/dialog_event.h"

CScrollBackViewer::CScrollBackViewer(const CScrollBackBuffer& buffer)
    : Win(0, 0, g_console->Columns(), g_console->Lines(), Colour(kColourCommandLine), Westring(), kNoFrame),
      buffer_(buffer) {
  // Puts the last buffer line on the bottom row; a buffer shorter than the window starts at 0 and
  // leaves blank rows below.
  top_ = std::max(0, buffer_.Count() - ClientHeight());
}

void CScrollBackViewer::Draw() {
  if (!IsShown()) return;
  ScreenUpdate update;
  for (int row = 0; row < ClientHeight(); ++row) DrawRow(row);
}

void CScrollBackViewer::DrawRow(int row) {
  if (!IsShown()) return;
  CConsole& console = *g_console;
  const int width = ClientWidth();
  int drawn = 0;
  // A line saved at another width shows as it was stored, cut or short.
  if (const CellString* line = buffer_.At(top_ + row)) {
    console.WriteCells(ClientLeft(), ClientTop() + row, line->Data());
    drawn = std::min(line->Length(), width);
  }
  // Blanks fill rows past the buffer's end and the rest of short lines, so nothing of the earlier
  // view stays behind.
  if (drawn < width) console.FillCells(ClientLeft() + drawn, ClientTop() + row, width - drawn, Cell{L' ', Attr()});
}

bool CScrollBackViewer::HandleKey(KeyCode key) {
  const int height = ClientHeight(), size = buffer_.Count();
  // Pages overlap by two lines; a screen too small for that still moves.
  const int page = std::max(1, height - 2);
  CConsole& console = *g_console;
  switch (key) {
    case KC_UP:
      if (top_ >= 1) {
        --top_;
        // Shifting the screen by one line and drawing only the exposed row avoids repainting every
        // row on each step.
        if (IsShown()) console.ScrollDown(ClientLeft(), ClientTop(), ClientWidth(), height, 1, Attr());
        DrawRow(0);
      }
      return true;
    case KC_DOWN:
      if (top_ + height < size) {
        ++top_;
        if (IsShown()) console.ScrollUp(ClientLeft(), ClientTop(), ClientWidth(), height, 1, Attr());
        DrawRow(height - 1);
      }
      return true;
    case KC_PGUP:
      if (top_ >= 1) {
        top_ = std::max(0, top_ - page);
        Draw();
      }
      return true;
    case KC_PGDN:
      if (top_ + height < size) {
        // Clamped so that the last page ends on the newest line: with height 25, size 100 and top
        // 70, the page of 23 gives 93, which is clamped to 75.
        top_ = std::min(top_ + page, size - height);
        Draw();
      }
      return true;
    case KC_HOME:
      if (top_ >= 1) {
        top_ = 0;
        Draw();
      }
      return true;
    case KC_END:
      if (top_ + height < size) {
        top_ = size - height;
        Draw();
      }
      return true;
    case KC_ESC:
    case KC_TERMINATE:
      return false;
    default:
      return true;
  }
}

void ShowScrollBack() {
  if (!g_console) return;
  CConsole& console = *g_console;
  const int before = g_scrollBack.Count();
  for (int line = 0; line < console.Lines() - 2; ++line) g_scrollBack.AppendLine(console, line);
  {
    CScrollBackViewer viewer(g_scrollBack);
    int left = 0, top = 0, right = 0, bottom = 0;
    // Saves the selection area in force before, so that it can be put back after the loop;
    // meanwhile the viewer's client area is the selectable region.
    console.GetSelectionArea(left, top, right, bottom);
    console.SetSelectionRect(viewer.ClientLeft(), viewer.ClientTop(), viewer.ClientWidth(), viewer.ClientHeight());
    viewer.Show();
    viewer.HideCursor();
    for (;;) {
      UIEvent event;
      GetDialogEvent(event, -1);
      if (event.kind == UIEvent::kKey && !viewer.HandleKey(event.code)) break;
    }
    console.SetSelectionArea(left, top, right, bottom);
  }
  // Drops exactly the lines appended above.
  g_scrollBack.RemoveNewest(g_scrollBack.Count() - before);
}
