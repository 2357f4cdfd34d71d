/*
 * Draws a framed, optionally shadowed text window on the global console and puts back the screen
 * beneath it. Construction only works out a clamped, possibly centred placement. Show copies the
 * cells under the window and its shadow, and the cursor state, before Draw paints the frame,
 * title, empty client area and shadow in one ScreenUpdate batch. Every drawing call does nothing
 * while the window is hidden; Hide, also run by the destructor, writes the copy back and restores
 * the cursor.
 */
#include "ui/win.h"

#include <algorithm>

#include "console/console.h"
#include "settings/settings.h"

namespace {

// The shadow darkens what lies beneath without hiding it.
constexpr Attribute kShadowAttr = 0x08;
// The shadow covers two columns to the right and one line below, and Show enlarges the saved area
// by these amounts, so DrawShadow can read every shaded cell from the copy.
constexpr int kShadowWidth = 2, kShadowHeight = 1;

struct FrameGlyphs {
  wchar_t topLeft, top, topRight, side, bottomLeft, bottomRight;
};
const FrameGlyphs kSingleGlyphs = {0x250C, 0x2500, 0x2510, 0x2502, 0x2514, 0x2518};
const FrameGlyphs kDoubleGlyphs = {0x2554, 0x2550, 0x2557, 0x2551, 0x255A, 0x255D};

}  // namespace

ScreenUpdate::ScreenUpdate() {
  if (g_console) g_console->BeginUpdate();
}

ScreenUpdate::~ScreenUpdate() {
  if (g_console) g_console->EndUpdate();
}

// The shadow is decided once here, so a later change of the setting leaves existing windows alone;
// SetTitle runs before placement and its DrawFrame returns at once because the window is not
// shown.
Win::Win(int column, int line, int width, int height, Attribute attr, const Westring& title, Frame frame)
    : attr_(attr), frame_(frame), shadow_(frame != kNoFrame && g_settings.shadows) {
  SetTitle(title);
  border_ = frame == kNoFrame ? 0 : 1;
  Place(column, line, width, height);
}

// A negative shift k becomes line -1 - k, which Place reads as centred then k lines up: with 25
// lines, height 10 and kQuarterUp the top is 15 / 2 - 4 = 3.
Win::Win(int width, int height, Attribute attr, const Westring& title, int verticalShift)
    : Win(-1, -1 - std::max(0, -verticalShift), width, height, attr, title) {
  // A downward shift has no encoding in the line argument.
  if (verticalShift > 0) top_ = std::max(0, std::min(top_ + verticalShift, g_console->Lines() - height_));
}

Win::~Win() { Hide(); }

void Win::Place(int column, int line, int width, int height) {
  const int columns = g_console->Columns(), lines = g_console->Lines();
  width_ = std::max(0, std::min(width, columns));
  height_ = std::max(0, std::min(height, lines));
  left_ = column < 0 ? (columns - width_) / 2 : column;
  top_ = line < 0 ? (lines - height_) / 2 + (line + 1) : line;
  top_ = std::max(0, top_);
  left_ = std::max(0, left_);
}

void Win::Show() {
  if (shown_) return;
  CConsole& console = *g_console;
  savedWidth_ = width_ + (shadow_ ? kShadowWidth : 0);
  savedHeight_ = height_ + (shadow_ ? kShadowHeight : 0);
  saved_.reset(console.GetCells(left_, top_, savedWidth_, savedHeight_));
  console.GetCursorPosition(savedCursorColumn_, savedCursorLine_);
  savedCursorSize_ = console.GetCursorSize();
  shown_ = true;
  Draw();
}

void Win::Hide() {
  if (!shown_) return;
  CConsole& console = *g_console;
  // Clearing shown_ before the cells go back makes every drawing method ignore calls from here on.
  shown_ = false;
  {
    ScreenUpdate update;
    console.PutCells(left_, top_, savedWidth_, savedHeight_, saved_.get());
  }
  saved_.reset();
  console.SetCursorPosition(savedCursorColumn_, savedCursorLine_);
  console.SetCursorSize(savedCursorSize_);
}

void Win::Draw() {
  if (!shown_) return;
  ScreenUpdate update;
  DrawFrame();
  Clear();
  DrawShadow();
}

void Win::DrawFrame() {
  if (!shown_ || frame_ == kNoFrame || width_ < 2 || height_ < 2) return;
  CConsole& console = *g_console;
  ScreenUpdate update;
  const FrameGlyphs& g = frame_ == kDoubleFrame ? kDoubleGlyphs : kSingleGlyphs;
  Westring line(g.top, width_ - 2);
  console.WriteText(left_, top_, Westring(g.topLeft, 1) + line + g.topRight, attr_);
  for (int l = 1; l < height_ - 1; ++l) {
    console.FillCells(left_, top_ + l, 1, Cell{g.side, attr_});
    console.FillCells(left_ + width_ - 1, top_ + l, 1, Cell{g.side, attr_});
  }
  console.WriteText(left_, top_ + height_ - 1, Westring(g.bottomLeft, 1) + line + g.bottomRight, attr_);
  if (!title_.IsEmpty()) {
    // A title wider than the frame keeps its start; the corners stay.
    Westring shown = L" " + title_ + L" ";
    // Example: width 20 leaves 18 columns, and "Copy" shows as " Copy ", 6 wide, starting at left
    // + 7.
    if (shown.Length() > width_ - 2) shown.Truncate(std::max(0, width_ - 2));
    console.WriteText(left_ + (width_ - shown.Length()) / 2, top_, shown, attr_);
  }
}

void Win::DrawShadow() {
  if (!shown_ || !shadow_ || !saved_) return;
  CConsole& console = *g_console;
  // The shadow shows the characters that were there, from the saved copy, so
  // drawing it twice never darkens anything twice.
  auto shade = [&](int column, int line) {
    // The saved block is savedWidth_ wide with height_ + 1 rows, so the bottom shadow line top_ +
    // height_ is its last row.
    const Cell& beneath = saved_[size_t(line - top_) * savedWidth_ + (column - left_)];
    console.FillCells(column, line, 1, Cell{beneath.ch, kShadowAttr});
  };
  for (int l = top_ + kShadowHeight; l < top_ + height_; ++l)
    for (int c = left_ + width_; c < left_ + width_ + kShadowWidth; ++c) shade(c, l);
  for (int c = left_ + kShadowWidth; c < left_ + width_ + kShadowWidth; ++c) shade(c, top_ + height_);
}

void Win::Clear() {
  if (!shown_) return;
  g_console->ClearArea(ClientLeft(), ClientTop(), ClientWidth(), ClientHeight(), attr_);
}

void Win::WriteText(int column, int line, const Westring& text, Attribute attr) {
  if (!shown_) return;
  const int x = ClientLeft() + column, y = ClientTop() + line;
  // Lines are checked against the whole window rather than the client area, so client lines -1 and
  // ClientHeight() land on the frame.
  if (y < top_ || y >= top_ + height_) return;
  // Clip to the window on both sides.
  int skip = std::max(0, left_ - x);
  // Example with a border: left_ 10, width_ 20 and column -3 give x 8, skip 2 and room 20, so a
  // five-character text loses its first two and starts at column 10.
  int room = left_ + width_ - (x + skip);
  if (room <= 0 || skip >= text.Length()) return;
  const int count = std::min(room, text.Length() - skip);
  g_console->WriteText(x + skip, y, Westring(text.c_str() + skip, count), attr);
}

void Win::WriteCentred(int line, const Westring& text, Attribute attr) {
  // A text wider than the client area gets a negative column and WriteText then cuts it on both
  // sides.
  WriteText((ClientWidth() - text.Length()) / 2, line, text, attr);
}

void Win::FillCells(int column, int line, int count, wchar_t ch, Attribute attr) {
  if (count > 0) WriteText(column, line, Westring(ch, count), attr);
}

void Win::SetCursor(int column, int line, int size) {
  if (!shown_) return;
  g_console->SetCursorPosition(ClientLeft() + column, ClientTop() + line);
  g_console->SetCursorSize(size);
}

void Win::HideCursor() {
  if (shown_) g_console->SetCursorSize(0);
}

void Win::SetTitle(const Westring& title) {
  title_ = title;
  title_.Trim();
  DrawFrame();
}

void Win::SetAttr(Attribute attr) {
  attr_ = attr;
  Draw();
}
