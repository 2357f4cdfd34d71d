#pragma once
// A framed text window: the base of dialogs and the small message windows
// ("Deleting the file", "Reading directory:"). It saves the screen beneath
// it when shown and puts it back when hidden or destroyed. It has no event
// loop; Dialog adds one.

#include <memory>

#include "console/cell.h"
#include "core/westring.h"

// Shifts for the centring constructor: windows that would cover the middle
// of the panels sit a quarter of the way up instead.
constexpr int kCentred = 0;
constexpr int kQuarterUp = -4;

class Win {
 public:
  enum Frame { kNoFrame, kSingleFrame, kDoubleFrame };

  // column or line -1 centres the window; a line below -1 centres it and
  // then moves it (-1 - line) lines up. Sizes larger than the screen are cut
  // to it. The shadow follows g_settings.shadows for framed windows.
  Win(int column, int line, int width, int height, Attribute attr, const Westring& title = Westring(),
      Frame frame = kDoubleFrame);
  // Centred, then moved down by verticalShift lines (negative: up).
  Win(int width, int height, Attribute attr, const Westring& title, int verticalShift = kCentred);
  virtual ~Win();
  Win(const Win&) = delete;
  Win& operator=(const Win&) = delete;

  // Show saves what lies beneath (frame and shadow) and draws; Hide puts it
  // back, with the cursor as it was. Both are no-ops when already done.
  void Show();
  void Hide();
  bool IsShown() const noexcept { return shown_; }

  // The whole window: frame, title, shadow, an empty client area. Derived
  // windows add their contents.
  virtual void Draw();
  void DrawFrame();
  // Fills the client area with the window attribute.
  void Clear();

  // Text at client coordinates, clipped to the window (the frame lines are
  // client line -1 and ClientHeight(), columns likewise). Nothing is drawn
  // while the window is hidden.
  void WriteText(int column, int line, const Westring& text, Attribute attr);
  void WriteText(int column, int line, const Westring& text) { WriteText(column, line, text, attr_); }
  void WriteCentred(int line, const Westring& text, Attribute attr);
  void WriteCentred(int line, const Westring& text) { WriteCentred(line, text, attr_); }
  void FillCells(int column, int line, int count, wchar_t ch, Attribute attr);
  void ClearLine(int line) { FillCells(0, line, ClientWidth(), L' ', attr_); }
  // The text cursor at client coordinates, size in percent of the cell.
  void SetCursor(int column, int line, int size = 15);
  void HideCursor();

  void SetTitle(const Westring& title);
  const Westring& Title() const noexcept { return title_; }
  bool HasShadow() const noexcept { return shadow_; }
  // Frame and fill; redraws when shown.
  void SetAttr(Attribute attr);
  Attribute Attr() const noexcept { return attr_; }

  int Left() const noexcept { return left_; }
  int Top() const noexcept { return top_; }
  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }
  int ClientLeft() const noexcept { return left_ + border_; }
  int ClientTop() const noexcept { return top_ + border_; }
  int ClientWidth() const noexcept { return width_ - 2 * border_; }
  int ClientHeight() const noexcept { return height_ - 2 * border_; }

 private:
  void Place(int column, int line, int width, int height);
  void DrawShadow();

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int border_ = 1;  // 0 for a window without a frame
  Attribute attr_;
  Westring title_;
  Frame frame_;
  bool shadow_;
  bool shown_ = false;
  // What lay beneath the frame and the shadow, row by row; null while hidden.
  std::unique_ptr<Cell[]> saved_;
  int savedWidth_ = 0, savedHeight_ = 0;
  int savedCursorColumn_ = 0, savedCursorLine_ = 0, savedCursorSize_ = 0;
};

// Batches the screen writes of one drawing step into a single update.
class ScreenUpdate {
 public:
  ScreenUpdate();
  ~ScreenUpdate();
  ScreenUpdate(const ScreenUpdate&) = delete;
  ScreenUpdate& operator=(const ScreenUpdate&) = delete;
};
