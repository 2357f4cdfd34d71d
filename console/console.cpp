/*
 * Keeps the screen as one vector of packed cells, reached through a table of row pointers, so that
 * scrolling whole lines only rotates pointers and never copies cells. Each write goes through
 * StoreCell, which reports whether anything changed, and then Redraw, which renders at once or,
 * between BeginUpdate and EndUpdate, widens one dirty rectangle that the outermost EndUpdate
 * renders together with any pending cursor move. Every change to the screen, cursor or selection
 * happens under the device's lock, because the window's thread reads the same state to draw it.
 * Keys and pointer events from the window either go straight to an attached PtyTerminal or are
 * queued as TEvents for GetEvent, and Teletype writes UTF-8 text line by line at the cursor,
 * scrolling finished lines into the scroll-back.
 */
#include "console/console.h"

#include <string.h>
#include <wctype.h>

#include <algorithm>
#include <mutex>

#include "console/glyph_substitution.h"
#include "console/pty_terminal.h"
#include "console/scroll_back.h"
#include "core/utf8.h"
#include "encoding/code_page_text.h"

CConsole* g_console = nullptr;

// The device is attached before SetSize, because SetSize ends in SetUpScreen, which calls
// device_->Resize.
CConsole::CConsole(std::unique_ptr<ConsoleDevice> device)
    : fontFamily_("DejaVu Sans Mono"), device_(std::move(device)) {
  device_->Attach(this);
  // The hook captures this, so it must not be kept beyond the console's lifetime.
  scrollBackHook_ = [this](int line) { g_scrollBack.SaveLine(*this, line); };
  SetSize(columns_, lines_);
  SetTitle(Westring(L"VK/L"));
}

// The terminal is deleted under the device lock, like every other change of terminal_.
CConsole::~CConsole() {
  // The terminal draws as it goes; the device still shows it.
  DetachTerminal();
}

// ---------------------------------------------------------------- set-up

void CConsole::SetUpScreen() {
  std::lock_guard<ConsoleDevice> lock(*device_);
  // Any content is lost: every cell becomes a blank with the initial attribute, and the row table
  // is rebuilt in screen order, pointing into the new storage.
  cells_.assign(size_t(columns_) * size_t(lines_), Cell{L' ', kInitialAttribute});
  rows_.resize(size_t(lines_));
  for (int l = 0; l < lines_; ++l) rows_[size_t(l)] = &cells_[size_t(l) * columns_];
  dirty_ = CellRect{};
  cursorPending_ = false;
  // The selection is hidden without rendering its old rectangle; the device's Resize below redraws
  // everything anyway.
  selection_.Hide();
  device_->Resize(columns_, lines_, fontFamily_, fontSize_);
}

// Fills an empty family and a zero size from the current font, clamps sides to 1..kMaxSide and the
// size to the font limits, then lets the device adjust further.
void CConsole::FitSize(TScreenSize& size) {
  size.columns = std::max(1, std::min(size.columns, kMaxSide));
  size.lines = std::max(1, std::min(size.lines, kMaxSide));
  if (size.fontFamily.IsEmpty()) size.fontFamily = fontFamily_;
  if (size.fontSize == 0) size.fontSize = fontSize_;
  size.fontSize = std::max(kMinFontSize, std::min(size.fontSize, kMaxFontSize));
  std::lock_guard<ConsoleDevice> lock(*device_);
  device_->FitSize(size);
}

bool CConsole::SetSize(int columns, int lines, const Estring& fontFamily, int fontSize) {
  // FitSize and SetUpScreen take the device lock again while it is held here.
  std::lock_guard<ConsoleDevice> lock(*device_);
  TScreenSize size{columns, lines, fontFamily, fontSize};
  FitSize(size);
  columns_ = size.columns;
  lines_ = size.lines;
  fontFamily_ = size.fontFamily;
  fontSize_ = size.fontSize;
  // Only the upper bound is clamped: shrinking from 80 to 40 columns moves a cursor at column 70
  // to 39, while a negative position stays as it is.
  cursorColumn_ = std::min(cursorColumn_, columns_ - 1);
  cursorLine_ = std::min(cursorLine_, lines_ - 1);
  SetUpScreen();
  return true;
}

void CConsole::GetSize(int& columns, int& lines) const {
  columns = columns_;
  lines = lines_;
}

void CConsole::SetCodePage(int codePage) {
  // A code page of 0 is ignored and the previous one is kept.
  if (codePage != 0) codePage_ = codePage;
}

void CConsole::SetTitle(const char* text) {
  Westring wide;
  CodePageToWide(codePage_, text, -1, wide);
  SetTitle(wide);
}

void CConsole::SetTitle(const Westring& text) {
  Westring title;
  // With a remote host the stored and shown title reads "Remote (host) " followed by the text.
  if (!remoteHost_.IsEmpty()) {
    title = Westring(L"Remote (");
    title.Append(FromUtf8(remoteHost_));
    title.Append(L") ");
  }
  title.Append(text);
  title_ = title;
  std::lock_guard<ConsoleDevice> lock(*device_);
  device_->SetTitle(title_);
}

void CConsole::SetIcons(const std::vector<Estring>& files) {
  std::lock_guard<ConsoleDevice> lock(*device_);
  device_->SetIcons(files);
}

// ---------------------------------------------------------------- drawing

void CConsole::Redraw(const CellRect& rect) {
  // Callers hold the device lock; an empty rectangle never reaches the device, even inside a
  // batch.
  if (rect.IsEmpty()) return;
  if (updateDepth_ > 0) {
    dirty_ = UnionRect(dirty_, rect);
    return;
  }
  RenderNow(rect);
}

void CConsole::RenderNow(const CellRect& rect) {
  std::lock_guard<ConsoleDevice> lock(*device_);
  device_->Render(rect);
}

bool CConsole::StoreCell(int column, int line, Cell cell) {
  // No bounds check: every caller clips first. The returned flag lets callers skip redrawing when
  // they rewrite identical cells.
  Cell& target = rows_[size_t(line)][column];
  if (target == cell) return false;
  target = cell;
  return true;
}

void CConsole::WriteText(int column, int line, const wchar_t* text, Attribute attr) {
  if (!text || line < 0 || line >= lines_) return;
  std::lock_guard<ConsoleDevice> lock(*device_);
  int start = column;
  bool changed = false;
  // Characters that fall left of the screen still use up text: at column -2, "abcd" puts 'c' at 0
  // and 'd' at 1, and the redraw covers columns 0 and 1.
  for (; *text && column < columns_; ++text, ++column) {
    if (column < 0) continue;
    changed |= StoreCell(column, line, Cell{SubstituteTextGlyph(*text), attr});
  }
  if (start < 0) start = 0;
  if (changed) Redraw(CellRect{start, line, column - start, 1});
}

void CConsole::WriteText(int column, int line, const char* text, Attribute attr) {
  Westring wide;
  CodePageToWide(codePage_, text, -1, wide);
  WriteText(column, line, wide.c_str(), attr);
}

void CConsole::WriteCells(int column, int line, const CellString& cells) { WriteCells(column, line, cells.Data()); }

void CConsole::WriteCells(int column, int line, const Cell* cells) {
  if (!cells || line < 0 || line >= lines_) return;
  std::lock_guard<ConsoleDevice> lock(*device_);
  int start = column;
  bool changed = false;
  // Stops at the first cell whose character is 0, which CellString::Data always provides.
  for (; cells->ch && column < columns_; ++cells, ++column) {
    if (column < 0) continue;
    changed |= StoreCell(column, line, Cell{SubstituteTextGlyph(cells->ch), cells->attr});
  }
  if (start < 0) start = 0;
  if (changed) Redraw(CellRect{start, line, column - start, 1});
}

void CConsole::FillCells(int column, int line, int count, Cell cell) {
  // Unlike WriteText, a negative start column rejects the whole fill instead of clipping it.
  if (count < 1 || column >= columns_ || column < 0 || line < 0 || line >= lines_) return;
  std::lock_guard<ConsoleDevice> lock(*device_);
  count = std::min(count, columns_ - column);
  // Fills use their own glyph substitution, chosen once for the whole run.
  cell.ch = SubstituteFillGlyph(cell.ch);
  bool changed = false;
  for (int i = 0; i < count; ++i) changed |= StoreCell(column + i, line, cell);
  if (changed) Redraw(CellRect{column, line, count, 1});
}

void CConsole::SetAttributes(int column, int line, int count, Attribute attr) {
  if (count < 1 || column >= columns_ || column < 0 || line < 0 || line >= lines_) return;
  std::lock_guard<ConsoleDevice> lock(*device_);
  count = std::min(count, columns_ - column);
  bool changed = false;
  for (int i = 0; i < count; ++i) {
    // Only the attribute is replaced; each cell keeps its character.
    Cell cell = CellAt(column + i, line);
    cell.attr = attr;
    changed |= StoreCell(column + i, line, cell);
  }
  if (changed) Redraw(CellRect{column, line, count, 1});
}

namespace {

// Rectangle operations trust their callers; this keeps a bad one from
// touching memory outside the screen.
CellRect ClipToScreen(int column, int line, int width, int height, int columns, int lines) {
  // Half-open clipping: column -3, width 10 on an 80-column screen gives columns 0..6, width 7.
  int left = std::max(0, column), top = std::max(0, line);
  int right = std::min(columns, column + width), bottom = std::min(lines, line + height);
  if (right <= left || bottom <= top) return CellRect{};
  return CellRect{left, top, right - left, bottom - top};
}

// Rectangles that only share an edge do not count as overlapping.
bool Overlaps(const CellRect& a, const CellRect& b) {
  return a.column < b.Right() && b.column < a.Right() && a.line < b.Bottom() && b.line < a.Bottom();
}

}  // namespace

void CConsole::ClearArea(int column, int line, int width, int height, Attribute attr) {
  CellRect r = ClipToScreen(column, line, width, height, columns_, lines_);
  if (r.IsEmpty()) return;
  std::lock_guard<ConsoleDevice> lock(*device_);
  // The whole clipped rectangle is redrawn, whether or not any cell changed.
  for (int l = r.line; l < r.Bottom(); ++l)
    for (int c = r.column; c < r.Right(); ++c) StoreCell(c, l, Cell{L' ', attr});
  Redraw(r);
}

void CConsole::ClearScreen() { ClearArea(0, 0, columns_, lines_, defaultAttr_); }

// cells holds height rows of width cells each, row after row.
void CConsole::PutCells(int column, int line, int width, int height, const Cell* cells) {
  if (!cells || width <= 0 || height <= 0) return;
  std::lock_guard<ConsoleDevice> lock(*device_);
  for (int l = 0; l < height; ++l) {
    const int y = line + l;
    if (column >= 0 && column + width <= columns_ && y >= 0 && y < lines_) {
      // A row lying wholly on screen is copied straight in, with no change check and no glyph
      // substitution.
      std::copy(cells + size_t(l) * width, cells + size_t(l + 1) * width, &rows_[size_t(y)][column]);
      continue;
    }
    for (int c = 0; c < width; ++c) {
      int x = column + c;
      if (x >= 0 && x < columns_ && y >= 0 && y < lines_) StoreCell(x, y, cells[size_t(l) * width + c]);
    }
  }
  // A rectangle wholly off screen clips to empty, which Redraw ignores.
  Redraw(ClipToScreen(column, line, width, height, columns_, lines_));
}

Cell* CConsole::GetCells(int column, int line, int width, int height) const {
  // The caller owns the returned array and frees it with delete[]; an empty request yields a
  // single terminating cell.
  if (width <= 0 || height <= 0) return new Cell[1]{Cell{0, 0}};
  std::lock_guard<ConsoleDevice> lock(*device_);
  Cell* block = new Cell[size_t(width) * height];
  for (int l = 0; l < height; ++l) {
    for (int c = 0; c < width; ++c) {
      int x = column + c, y = line + l;
      bool inside = x >= 0 && x < columns_ && y >= 0 && y < lines_;
      // Positions off the screen read as blanks with the initial attribute, so the block is always
      // width by height cells.
      block[size_t(l) * width + c] = inside ? CellAt(x, y) : Cell{L' ', kInitialAttribute};
    }
  }
  return block;
}

void CConsole::GetCells(int column, int line, int width, int height, CellString& out) const {
  std::lock_guard<ConsoleDevice> lock(*device_);
  // Appends to whatever out already holds and reserves room for both.
  out.Reserve(out.Length() + width * std::max(0, height));
  for (int l = 0; l < height; ++l) {
    const int y = line + l;
    if (column >= 0 && column + width <= columns_ && y >= 0 && y < lines_) {
      out.Append(&CellAt(column, y), width);  // the common case: one whole line
      continue;
    }
    for (int c = 0; c < width; ++c) {
      int x = column + c;
      bool inside = x >= 0 && x < columns_ && y >= 0 && y < lines_;
      out.Append(inside ? CellAt(x, y) : Cell{L' ', kInitialAttribute});
    }
  }
}

// After whole-line scrolls the row table is permuted, so cells_ is no longer in screen order; it
// is rebuilt in order and the rows repointed, and the returned pointer covers columns_ times
// lines_ cells until this reordering or SetUpScreen replaces cells_.
const Cell* CConsole::Cells() const {
  std::lock_guard<ConsoleDevice> lock(*device_);
  bool ordered = true;
  for (int l = 0; l < lines_ && ordered; ++l) ordered = rows_[size_t(l)] == &cells_[size_t(l) * columns_];
  if (!ordered) {
    std::vector<Cell> inOrder(cells_.size());
    for (int l = 0; l < lines_; ++l)
      std::copy(rows_[size_t(l)], rows_[size_t(l)] + columns_, &inOrder[size_t(l) * columns_]);
    cells_.swap(inOrder);
    for (int l = 0; l < lines_; ++l) rows_[size_t(l)] = &cells_[size_t(l) * columns_];
  }
  return cells_.data();
}

void CConsole::ScrollUp(int column, int line, int width, int height, int count, Attribute fill) {
  Scroll(column, line, width, height, count, fill, true);
}

void CConsole::ScrollDown(int column, int line, int width, int height, int count, Attribute fill) {
  Scroll(column, line, width, height, count, fill, false);
}

// count is clamped to the height, so scrolling by more than the rectangle just clears it; kept is
// the number of lines that survive.
void CConsole::Scroll(int column, int line, int width, int height, int count, Attribute fill, bool up) {
  CellRect r = ClipToScreen(column, line, width, height, columns_, lines_);
  if (r.IsEmpty() || count <= 0) return;
  count = std::min(count, r.height);
  std::lock_guard<ConsoleDevice> lock(*device_);
  const int kept = r.height - count;
  // The device is told before any cell moves, and only when pixels will actually be moved.
  if (updateDepth_ == 0 && kept > 0) device_->PrepareScroll(r);
  if (r.column == 0 && r.width == columns_) {
    // Whole lines: their pointers move, the lines that leave come back as
    // the freed ones.
    Cell** first = &rows_[size_t(r.line)];
    // Up by 2 in five rows turns rows 0..4 into 2,3,4,0,1; down by 2 gives 3,4,0,1,2. The rows
    // that wrap round are the ones blanked below.
    std::rotate(first, up ? first + count : first + kept, first + r.height);
  } else {
    // Scrolling up copies from the top down and scrolling down from the bottom up, so each source
    // line is read before it is overwritten.
    for (int i = 0; i < kept; ++i) {
      int to = up ? r.line + i : r.Bottom() - 1 - i;
      int from = up ? to + count : to - count;
      memmove(&rows_[size_t(to)][r.column], &rows_[size_t(from)][r.column], size_t(r.width) * sizeof(Cell));
    }
  }
  // The freed lines are at the bottom after scrolling up and at the top after scrolling down.
  CellRect freed{r.column, up ? r.Bottom() - count : r.line, r.width, count};
  for (int l = freed.line; l < freed.Bottom(); ++l)
    std::fill(&rows_[size_t(l)][freed.column], &rows_[size_t(l)][freed.Right()], Cell{L' ', fill});
  // Inside a batch nothing is moved on the device; the whole rectangle is redrawn later.
  if (updateDepth_ > 0) {
    dirty_ = UnionRect(dirty_, r);
    return;
  }
  if (kept > 0) device_->Scroll(r, count, up, fill);
  // The moved pixels carry the reversed colours of a shown selection, which
  // itself stays put: then every cell of the rectangle must be shown again.
  const bool selectionMoved = selection_.IsShown() && Overlaps(selection_.Rect(), r);
  // When nothing survives, no pixels were moved, so the whole rectangle is drawn.
  device_->Render(kept > 0 && !selectionMoved ? freed : r);
  // The cursor is redrawn when it lies in the scrolled rectangle, since the moved pixels may
  // include its image.
  if (r.Contains(cursorColumn_, cursorLine_)) device_->CursorChanged(cursorColumn_, cursorLine_);
}

// ---------------------------------------------------------------- teletype

void CConsole::StoreLine(const std::vector<Cell>& lineBuffer, int line) {
  // lineBuffer must hold at least columns_ cells.
  bool changed = false;
  for (int c = 0; c < columns_; ++c) changed |= StoreCell(c, line, lineBuffer[size_t(c)]);
  if (changed) Redraw(CellRect{0, line, columns_, 1});
}

void CConsole::OutputNewLine(std::vector<Cell>& lineBuffer, int& column, int& line) {
  StoreLine(lineBuffer, line);
  column = 0;
  if (line + 1 < lines_) {
    ++line;
  } else {
    // At the bottom line the top line goes to the scroll-back before the screen scrolls up by one,
    // freeing the last line with the default attribute.
    SaveLineToScrollBack(0);
    ScrollUp(0, 0, columns_, lines_, 1, defaultAttr_);
  }
  // The buffer is reloaded from the new current line, so characters write over what is already
  // there.
  for (int c = 0; c < columns_; ++c) lineBuffer[size_t(c)] = CellAt(c, line);
}

void CConsole::Output(const char* utf8) {
  if (utf8) Output(utf8, int(strlen(utf8)));
}

void CConsole::Output(const char* bytes, int length) {
  if (!bytes || length <= 0) return;
  // With a terminal attached all output goes to it and bypasses the teletype.
  if (terminal_) {
    terminal_->Output(bytes, length);
    return;
  }
  Teletype(bytes, length);
}

void CConsole::Teletype(const char* utf8) {
  if (utf8) Teletype(utf8, int(strlen(utf8)));
}

void CConsole::Teletype(const char* bytes, int length) {
  if (!bytes || length <= 0) return;
  Westring text;
  Utf8Decode(bytes, length, text);
  std::lock_guard<ConsoleDevice> lock(*device_);
  const int savedSize = cursorSize_;
  // The cursor is hidden while the text is written and its size restored at the end.
  SetCursorSize(0);
  // The cursor may have been put anywhere; teletype output starts on the screen.
  int column = std::max(0, std::min(cursorColumn_, columns_ - 1));
  int line = std::max(0, std::min(cursorLine_, lines_ - 1));
  std::vector<Cell> lineBuffer(static_cast<size_t>(columns_));
  for (int c = 0; c < columns_; ++c) lineBuffer[size_t(c)] = CellAt(c, line);
  for (int i = 0; i < text.Length(); ++i) {
    const wchar_t ch = text.c_str()[i];
    if (ch == L'\t') {
      // Tabs move to the next multiple of 8 without writing cells: column 5 goes to 8, column 8 to
      // 16.
      column = (column | 7) + 1;
    } else if (ch == L'\r') {
      column = 0;
    } else if (ch == L'\b') {
      // Backspace only moves left; the character stays.
      if (column > 0) --column;
    } else if (ch == L'\n') {
      OutputNewLine(lineBuffer, column, line);
      // OutputNewLine has already reset the column, so the wrap check is skipped.
      continue;
    } else if (ch >= 32 && !(ch >= 127 && ch < 160) && ch != wchar_t(0xFFFFFFFF)) {
      // Printable: every character that is not a control character, so that
      // text outside Latin-1 (decoded from UTF-8) is shown as well.
      lineBuffer[size_t(column)] = Cell{ch, defaultAttr_};
      ++column;
    } else {
      // Other control characters are dropped without moving the cursor.
      continue;
    }
    // Wraps once the column passes the last: on 80 columns, a character at 79 leaves the column at
    // 80 and starts the next line.
    if (column >= columns_) OutputNewLine(lineBuffer, column, line);
  }
  // The unfinished line is stored, and the cursor ends where the output stopped.
  StoreLine(lineBuffer, line);
  SetCursorSize(savedSize);
  SetCursorPosition(column, line);
}

// ---------------------------------------------------------------- cursor

void CConsole::SetCursorPosition(int column, int line) {
  // The position is not clamped; an unchanged position returns early and restarts nothing.
  if (column == cursorColumn_ && line == cursorLine_) return;
  std::lock_guard<ConsoleDevice> lock(*device_);
  int oldColumn = cursorColumn_, oldLine = cursorLine_;
  cursorColumn_ = column;
  cursorLine_ = line;
  // Restarting the blink at phase 0 keeps the cursor visible right after it moves.
  blinkPhase_ = 0;
  CursorChanged(oldColumn, oldLine);
}

void CConsole::GetCursorPosition(int& column, int& line) const {
  column = cursorColumn_;
  line = cursorLine_;
}

void CConsole::SetCursorSize(int percent) {
  if (percent == cursorSize_) return;
  std::lock_guard<ConsoleDevice> lock(*device_);
  cursorSize_ = percent;
  blinkPhase_ = 0;
  CursorChanged(cursorColumn_, cursorLine_);
}

void CConsole::CursorChanged(int oldColumn, int oldLine) {
  if (updateDepth_ == 0) {
    device_->CursorChanged(oldColumn, oldLine);
    return;
  }
  // Within a batch only the first old position is kept, so EndUpdate reports where the cursor was
  // before the batch began.
  if (!cursorPending_) {
    cursorPending_ = true;
    pendingColumn_ = oldColumn;
    pendingLine_ = oldLine;
  }
}

// A cycle of ten calls: the cursor is redrawn at phases 0 and 5, and RestartBlink treats phases 5
// to 9 as hidden.
void CConsole::AdvanceBlink() {
  std::lock_guard<ConsoleDevice> lock(*device_);
  int phase = blinkPhase_;
  if (phase == 0 || phase == 5) device_->CursorChanged(cursorColumn_, cursorLine_);
  blinkPhase_ = (phase + 1) % 10;
}

void CConsole::RestartBlink() {
  // In phases 1 to 4 the cursor is still visible, so resetting the phase needs no redraw.
  if (blinkPhase_ == 0) return;
  std::lock_guard<ConsoleDevice> lock(*device_);
  bool wasHidden = blinkPhase_ >= 5;
  blinkPhase_ = 0;
  if (wasHidden) device_->CursorChanged(cursorColumn_, cursorLine_);
}

// ---------------------------------------------------------------- batching

void CConsole::BeginUpdate() {
  std::lock_guard<ConsoleDevice> lock(*device_);
  // Nested batches share one dirty rectangle, which only the outermost BeginUpdate clears.
  if (updateDepth_++ == 0) dirty_ = CellRect{};
}

void CConsole::EndUpdate() {
  std::lock_guard<ConsoleDevice> lock(*device_);
  // An EndUpdate without a matching BeginUpdate is ignored.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0 && !dirty_.IsEmpty()) {
    CellRect r = dirty_;
    dirty_ = CellRect{};
    RenderNow(ClipToScreen(r.column, r.line, r.width, r.height, columns_, lines_));
  }
  // The pending cursor is sent only after the batched cells are rendered.
  if (updateDepth_ == 0 && cursorPending_) {
    cursorPending_ = false;
    device_->CursorChanged(pendingColumn_, pendingLine_);
  }
}

// ---------------------------------------------------------------- clipboard

void CConsole::CopyToClipboard(const Westring& text) {
  std::lock_guard<ConsoleDevice> lock(*device_);
  device_->CopyToClipboard(text);
}

void CConsole::CopyToClipboard(const char* text) {
  Westring wide;
  CodePageToWide(codePage_, text, -1, wide);
  CopyToClipboard(wide);
}

bool CConsole::GetClipboardText(Westring& text) {
  // Without the lock: the window fetches the text through its own GUI thread,
  // which needs the lock to do so.
  return device_->GetClipboardText(text);
}

void CConsole::Beep() {
  std::lock_guard<ConsoleDevice> lock(*device_);
  device_->Beep();
}

// ---------------------------------------------------------------- selection

void CConsole::HideSelection() {
  // Runs under the caller's lock; it renders the rectangle that was shown so its reversed colours
  // disappear.
  CellRect shown = selection_.Hide();
  if (!shown.IsEmpty()) RenderNow(shown);
}

void CConsole::SetSelectionArea(int left, int top, int right, int bottom) {
  std::lock_guard<ConsoleDevice> lock(*device_);
  // A shown selection is hidden before the allowed area changes.
  HideSelection();
  allowedLeft_ = left;
  allowedTop_ = top;
  allowedRight_ = right;
  allowedBottom_ = bottom;
  device_->SelectionAreaChanged(left, top, right, bottom);
}

void CConsole::SetSelectionRect(int column, int line, int width, int height) {
  // Width and height become inclusive bounds: column 2, width 3 gives right = 4.
  SetSelectionArea(column, line, column + width - 1, line + height - 1);
}

void CConsole::GetSelectionArea(int& left, int& top, int& right, int& bottom) const {
  left = allowedLeft_;
  top = allowedTop_;
  right = allowedRight_;
  bottom = allowedBottom_;
}

// All zeros is the state InSelectionArea treats as no area at all.
void CConsole::ResetSelectionArea() { SetSelectionArea(0, 0, 0, 0); }

bool CConsole::InSelectionArea(int column, int line) const {
  // All four at 0 is the reset state: no area, rather than the top-left cell,
  // which would otherwise swallow clicks meant for the menu bar.
  if (allowedLeft_ == 0 && allowedTop_ == 0 && allowedRight_ == 0 && allowedBottom_ == 0) return false;
  return column >= allowedLeft_ && column <= allowedRight_ && line >= allowedTop_ && line <= allowedBottom_;
}

Attribute CConsole::EffectiveAttribute(int column, int line) const {
  Attribute attr = CellAt(column, line).attr;
  // Selected cells swap foreground and background nibbles: 0x17 shows as 0x71.
  return selection_.Contains(column, line) ? ReverseAttribute(attr) : attr;
}

Westring CConsole::SelectedText() const {
  Westring text;
  CellRect r = selection_.Rect();
  r = ClipToScreen(r.column, r.line, r.width, r.height, columns_, lines_);
  for (int l = r.line; l < r.Bottom(); ++l) {
    Westring row;
    for (int c = r.column; c < r.Right(); ++c) row.Append(CellAt(c, l).ch);
    // Trailing white space is cut from each row.
    int end = row.Length();
    while (end > 0 && iswspace(wint_t(row.c_str()[end - 1]))) --end;
    row.Truncate(end);
    text.Append(row);
    // A selection of several rows ends every row with a newline, the last one too; a single row
    // gets none.
    if (r.height > 1) text.Append(L'\n');
  }
  return text;
}

// ---------------------------------------------------------------- input

bool CConsole::GetEvent(TEvent& event, uint32_t timeoutMs) {
  // What the engine drew must be on its way before it waits for the answer.
  // Under the lock: another thread (a progress window) may be drawing.
  {
    std::lock_guard<ConsoleDevice> lock(*device_);
    device_->Flush();
  }
  TEvent* taken = queue_.Get(timeoutMs);
  // A timeout returns false and leaves event untouched; otherwise the queued event is copied out
  // and freed here.
  if (!taken) return false;
  event = *taken;
  delete taken;
  return true;
}

void CConsole::DeliverKey(KeyCode code, int shift, wchar_t character) {
  RestartBlink();
  // Pasting waits for the clipboard, which answers through the GUI thread
  // that delivers keys: Shift+Insert is queued for the engine to pass on.
  if (terminal_ && code != KC_SHIFT_INSERT) {
    // A plain key whose code equals its non-zero character and carries no shift goes in as a
    // character; every other key as a key code.
    if (code == KeyCode(character) && character != 0 && shift == 0)
      terminal_->CharacterInput(character);
    else
      terminal_->KeyInput(code, shift);
    return;
  }
  TEvent event;
  event.type = TEvent::kKey;
  event.key = int32_t(code);
  event.shift = shift;
  event.character = int32_t(character);
  queue_.Put(event);
}

bool CConsole::PointerPress(int column, int line, int button, bool doubleClick, int shift) {
  std::lock_guard<ConsoleDevice> lock(*device_);
  // A single click inside the allowed area starts a new selection and is not passed on; double
  // clicks are always passed on.
  if (!doubleClick && InSelectionArea(column, line)) {
    HideSelection();
    selection_.Start(column, line);
    return true;
  }
  // With a terminal attached, clicks outside the area are swallowed but still reported as handled.
  if (terminal_) return true;
  PutPointerEvent(doubleClick ? TEvent::kDoubleClick : TEvent::kButtonPress, button, shift, column, line);
  return true;
}

bool CConsole::PointerRelease(int column, int line, int button, int shift) {
  std::lock_guard<ConsoleDevice> lock(*device_);
  // Finishing a drag copies the selected text and hides the selection, so it does not stay
  // highlighted afterwards.
  if (selection_.IsDragging() && selection_.Finish()) {
    device_->CopyToClipboard(SelectedText());
    HideSelection();
    return true;
  }
  if (terminal_) return true;
  PutPointerEvent(TEvent::kButtonRelease, button, shift, column, line);
  return true;
}

bool CConsole::PointerMotion(int column, int line, int heldButton, int shift) {
  std::lock_guard<ConsoleDevice> lock(*device_);
  // Motion outside the allowed area during a drag does not extend the selection and falls through
  // to the normal handling.
  if (selection_.IsDragging() && InSelectionArea(column, line)) {
    RenderNow(selection_.MoveTo(column, line));
    return true;
  }
  // Unlike press and release, motion returns false while a terminal is attached.
  if (terminal_) return false;
  PutPointerEvent(TEvent::kMotion, heldButton, shift, column, line);
  return true;
}

void CConsole::PutPointerEvent(int type, int button, int shift, int column, int line) {
  TEvent event;
  event.type = type;
  event.key = button;
  event.shift = shift;
  event.column = column;
  event.line = line;
  queue_.Put(event);
}

void CConsole::Wheel(int delta, int shift) {
  TEvent event;
  event.type = TEvent::kWheel;
  event.key = delta;
  event.shift = shift;
  queue_.Put(event);
}

// A close request is counted and also queued as an F10 key, so the engine sees it in its ordinary
// key loop.
void CConsole::CloseRequested() {
  ++closeRequests_;
  TEvent event;
  event.type = TEvent::kKey;
  event.key = int32_t(KC_F10);
  queue_.Put(event);
}

// ---------------------------------------------------------------- terminal

// Under the device lock: the window delivers keys to the terminal holding it.
void CConsole::AttachTerminal(PtyTerminal* terminal) {
  // The console owns the terminal: any previous one is deleted when another is attached.
  std::lock_guard<ConsoleDevice> lock(*device_);
  delete terminal_;
  terminal_ = terminal;
}

void CConsole::DetachTerminal() {
  std::lock_guard<ConsoleDevice> lock(*device_);
  delete terminal_;
  terminal_ = nullptr;
}
