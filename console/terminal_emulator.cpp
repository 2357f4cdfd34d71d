#include "console/terminal_emulator.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "console/console.h"
#include "console/palette.h"
#include "core/estring.h"
#include "core/westring.h"
#include "settings/settings.h"

namespace {

// ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan,
// white) to the console's, whose bits are red 4, green 2, blue 1.
constexpr int kAnsiToConsole[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VT100 special graphics for the bytes 95..126 while line drawing is on.
constexpr wchar_t kSpecialGraphics[32] = {
    L' ',   0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0,  // _ ` a b c d e f
    0x00B1, 0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C,  // g h i j k l m n
    0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534,  // o p q r s t u v
    0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,  // w x y z { | } ~
};

// A byte that is not part of a UTF-8 character: Latin-1 text is the likely
// source, so it shows as its Latin-1 character where that is printable.
wchar_t InvalidByteCharacter(unsigned char byte) { return byte >= 0xA0 ? wchar_t(byte) : wchar_t(0xFFFD); }

// The console colour nearest to an RGB colour of 8-bit channels.
int NearestConsoleColour(int red, int green, int blue) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const long dr = red - (kPalette[i].red >> 8), dg = green - (kPalette[i].green >> 8),
               db = blue - (kPalette[i].blue >> 8);
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// A colour of xterm's 256-colour palette as the nearest console colour.
int Colour256(int n) {
  if (n < 8) return kAnsiToConsole[n];
  if (n < 16) return kAnsiToConsole[n - 8] + 8;
  if (n < 232) {
    static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
    const int cube = n - 16;
    return NearestConsoleColour(kLevels[cube / 36], kLevels[cube / 6 % 6], kLevels[cube % 6]);
  }
  const int grey = 8 + 10 * (n - 232);
  return NearestConsoleColour(grey, grey, grey);
}

}  // namespace

PtyTerminal* CreatePtyTerminal(CConsole& console, int masterFd, const TTerminalOptions& options) {
  return new CTerminalEmulator(console, masterFd, options);
}

PtyTerminal* CreatePtyTerminal(CConsole& console, int masterFd) {
  TTerminalOptions options;
  options.defaultAttr = Colour(kColourCommandLine);
  options.scrollBack = g_settings.consoleScrollback;
  return CreatePtyTerminal(console, masterFd, options);
}

CTerminalEmulator::CTerminalEmulator(CConsole& console, int masterFd, const TTerminalOptions& options)
    : console_(console), fd_(masterFd), options_(options), defaultAttr_(options.defaultAttr) {
  foreground_ = defaultAttr_ & 0x0F;
  background_ = defaultAttr_ >> 4;
  ComposeAttribute();
  console_.GetSize(width_, height_);
  width_ = std::max(1, width_);
  height_ = std::max(1, height_);
  bottom_ = height_ - 1;
  rowCells_.resize(size_t(width_));
  ResetTabStops();
  saved_.foreground = foreground_;
  saved_.background = background_;
}

CTerminalEmulator::~CTerminalEmulator() {
  if (!alternateSaved_) return;
  // The console may have changed its size since the last chunk: the cursor
  // goes back onto the screen it has now.
  BeginChunk();
  const bool restoreCursor = alternateRestoresCursor_;
  LeaveAlternateScreen();
  if (restoreCursor) RestoreCursor();
  EndChunk();
}

// ---------------------------------------------------------------- chunks

void CTerminalEmulator::Output(const char* bytes, int length) {
  if (!bytes || length <= 0) return;
  BeginChunk();
  parser_.Feed(bytes, length, *this);
  EndChunk();
}

void CTerminalEmulator::BeginChunk() {
  int columns = 0, lines = 0;
  console_.GetSize(columns, lines);
  columns = std::max(1, columns);
  lines = std::max(1, lines);
  if (columns != width_ || lines != height_) {
    width_ = columns;
    height_ = lines;
    top_ = 0;
    bottom_ = height_ - 1;
    rowCells_.assign(size_t(width_), Cell{L' ', attr_});
    ResetTabStops();
    cachedRow_ = -1;
    shownColumn_ = shownRow_ = -1;
  }
  int column = 0, line = 0;
  console_.GetCursorPosition(column, line);
  if (column != shownColumn_ || line != shownRow_) {
    // Someone else moved the cursor since the last chunk (or there was none).
    column_ = std::clamp(column, 0, width_ - 1);
    row_ = std::clamp(line, 0, height_ - 1);
  }
  const int size = console_.GetCursorSize();
  cursorVisible_ = size > 0;
  if (size > 0) visibleCursorSize_ = size;
  batchOpen_ = false;
}

void CTerminalEmulator::EndChunk() {
  // The console must be current between chunks: anyone may draw then. An
  // unfinished UTF-8 character stays for the next chunk.
  DropRow();
  if (batchOpen_) {
    console_.EndUpdate();
    batchOpen_ = false;
  }
  shownColumn_ = EffectiveColumn();
  shownRow_ = row_;
  console_.SetCursorPosition(shownColumn_, shownRow_);
  console_.SetCursorSize(cursorVisible_ ? visibleCursorSize_ : 0);
}

// ---------------------------------------------------------------- keys

void CTerminalEmulator::Send(const char* bytes, int length) {
  if (fd_ < 0) return;
  while (length > 0) {
    const ssize_t n = write(fd_, bytes, size_t(length));
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the child's end is noticed by whoever reads its output
    }
    bytes += n;
    length -= int(n);
  }
}

void CTerminalEmulator::KeyInput(KeyCode code, int shift) {
  if (code == KC_SHIFT_INSERT) {
    Westring text;
    if (!console_.GetClipboardText(text)) return;
    Estring bytes;
    for (int i = 0; i < text.Length(); ++i) bytes.Append(TerminalCharacterBytes(text.c_str()[i]));
    Send(bytes.c_str(), bytes.Length());
    return;
  }
  TTerminalKeyMode mode;
  mode.applicationCursorKeys = applicationCursorKeys_;
  mode.backspace = options_.backspace;
  const Estring bytes = TerminalKeyBytes(code, mode);
  Send(bytes.c_str(), bytes.Length());
}

void CTerminalEmulator::CharacterInput(wchar_t character) {
  const Estring bytes = TerminalCharacterBytes(character);
  Send(bytes.c_str(), bytes.Length());
}

// ---------------------------------------------------------------- characters

void CTerminalEmulator::Text(const char* bytes, int length) {
  const auto plain = [](unsigned char b) { return b >= 0x20 && b < 0x7F; };
  int i = 0;
  while (i < length) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    // Plain ASCII with nothing pending and nothing to translate goes into
    // the row a run at a time: it is most of what commands print. A wrap
    // that is due goes the long way.
    if (!plain(byte) || utf8Left_ > 0 || insert_ || lineDrawing_ || column_ >= width_) {
      DecodeByte(byte);
      ++i;
      continue;
    }
    LoadRow(row_);
    const int start = column_;
    const int end = std::min(width_, start + (length - i));
    int c = start;
    for (; c < end && plain(static_cast<unsigned char>(bytes[i])); ++c, ++i)
      rowCells_[size_t(c)] = Cell{wchar_t(static_cast<unsigned char>(bytes[i])), attr_};
    MarkChanged(start, c);
    column_ = c;
    lastCharacter_ = rowCells_[size_t(c - 1)].ch;
  }
}

void CTerminalEmulator::DecodeByte(unsigned char byte) {
  if (utf8Left_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      utf8Bytes_[utf8Length_++] = byte;
      utf8Value_ = (utf8Value_ << 6) | (byte & 0x3F);
      if (--utf8Left_ > 0) return;
      // Overlong forms, surrogates and values past Unicode are not text.
      const uint32_t v = utf8Value_;
      const bool valid = utf8Length_ == 2 || (utf8Length_ == 3 && v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) ||
                         (utf8Length_ == 4 && v >= 0x10000 && v <= 0x10FFFF);
      if (!valid) {
        FlushIncompleteCharacter();
        return;
      }
      utf8Length_ = 0;
      PutCharacter(wchar_t(v));
      return;
    }
    FlushIncompleteCharacter();
  }
  int left = 0;
  uint32_t value = 0;
  if (byte < 0x80) {
    PutCharacter(wchar_t(byte));
    return;
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    left = 1;
    value = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    left = 2;
    value = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    left = 3;
    value = byte & 0x07;
  } else {
    PutCharacter(InvalidByteCharacter(byte));
    return;
  }
  utf8Bytes_[0] = byte;
  utf8Length_ = 1;
  utf8Left_ = left;
  utf8Value_ = value;
}

void CTerminalEmulator::FlushIncompleteCharacter() {
  const int length = utf8Length_;
  utf8Length_ = 0;
  utf8Left_ = 0;
  for (int i = 0; i < length; ++i) PutCharacter(InvalidByteCharacter(utf8Bytes_[i]));
}

void CTerminalEmulator::PutCharacter(wchar_t ch) {
  // C1 controls arrive here only UTF-8 encoded; they take no cell.
  if (ch >= 0x80 && ch < 0xA0) return;
  if (lineDrawing_ && ch >= 95 && ch <= 126) ch = kSpecialGraphics[ch - 95];
  StoreCharacter(ch);
}

void CTerminalEmulator::StoreCharacter(wchar_t ch) {
  if (column_ >= width_) {
    if (autoWrap_) {
      column_ = 0;
      LineFeed();
    } else {
      column_ = width_ - 1;
    }
  }
  LoadRow(row_);
  if (insert_) {
    memmove(&rowCells_[size_t(column_) + 1], &rowCells_[size_t(column_)], size_t(width_ - column_ - 1) * sizeof(Cell));
    MarkChanged(column_, width_);
  }
  rowCells_[size_t(column_)] = Cell{ch, attr_};
  MarkChanged(column_, column_ + 1);
  ++column_;
  lastCharacter_ = ch;
}

// ---------------------------------------------------------------- row cache

void CTerminalEmulator::LoadRow(int row) {
  if (cachedRow_ == row) return;
  FlushRow();
  for (int c = 0; c < width_; ++c) rowCells_[size_t(c)] = console_.CellAt(c, row);
  cachedRow_ = row;
}

void CTerminalEmulator::FlushRow() {
  if (cachedRow_ >= 0 && changedLeft_ < changedRight_)
    console_.PutCells(changedLeft_, cachedRow_, changedRight_ - changedLeft_, 1, &rowCells_[size_t(changedLeft_)]);
  changedLeft_ = changedRight_ = 0;
}

void CTerminalEmulator::DropRow() {
  FlushRow();
  cachedRow_ = -1;
}

void CTerminalEmulator::MarkChanged(int left, int right) {
  if (changedLeft_ >= changedRight_) {
    changedLeft_ = left;
    changedRight_ = right;
    return;
  }
  changedLeft_ = std::min(changedLeft_, left);
  changedRight_ = std::max(changedRight_, right);
}

// ---------------------------------------------------------------- control bytes

void CTerminalEmulator::Control(unsigned char byte, bool last) {
  FlushIncompleteCharacter();
  switch (byte) {
    case 7:
      console_.Beep();
      break;
    case 8:
      column_ = EffectiveColumn();
      if (column_ > 0) --column_;
      break;
    case 9:
      Tab();
      break;
    case 10:
    case 11:  // vertical tab and form feed move as a line feed does
    case 12:
      // A chunk of many lines is drawn once; a lone line feed at the end of
      // a chunk (an echoed Enter) scrolls at once, moving pixels.
      if (!batchOpen_ && !last) {
        console_.BeginUpdate();
        batchOpen_ = true;
      }
      column_ = options_.lineFeedReturns ? 0 : EffectiveColumn();
      LineFeed();
      break;
    case 13:
      column_ = 0;
      break;
    default:
      break;
  }
}

void CTerminalEmulator::LineFeed() {
  if (row_ >= bottom_)
    ScrollUp(1);
  else
    ++row_;
}

void CTerminalEmulator::ReverseIndex() {
  column_ = EffectiveColumn();
  if (row_ == top_)
    ScrollDown(1);
  else if (row_ > 0)
    --row_;
}

void CTerminalEmulator::ScrollUp(int count) {
  DropRow();
  const int height = bottom_ - top_ + 1;
  count = std::min(count, height);
  // Only lines leaving the top of the screen are history; a region below a
  // fixed top line (a title, a status bar) scrolls nothing off the screen.
  if (!alternateSaved_ && options_.scrollBack && top_ == 0)
    for (int i = 0; i < count; ++i) console_.SaveLineToScrollBack(top_ + i);
  console_.ScrollUp(0, top_, width_, height, count, attr_);
}

void CTerminalEmulator::ScrollDown(int count) {
  DropRow();
  const int height = bottom_ - top_ + 1;
  console_.ScrollDown(0, top_, width_, height, std::min(count, height), attr_);
}

// ---------------------------------------------------------------- escape sequences

void CTerminalEmulator::Escape(char intermediate, char final) {
  FlushIncompleteCharacter();
  if (intermediate == '(') {
    lineDrawing_ = final == '0';
    return;
  }
  if (intermediate == '#' && final == '8') {
    FillWithE();
    return;
  }
  // Other designations and the rest of the escape sequences xterm knows
  // change nothing here, and show nothing.
  if (intermediate != 0) return;
  switch (final) {
    case 'M':
      ReverseIndex();
      break;
    case '7':
      SaveCursor();
      break;
    case '8':
      RestoreCursor();
      break;
    case '=':
      applicationKeypad_ = true;
      break;
    case '>':
      applicationKeypad_ = false;
      break;
    case 'D':
      column_ = EffectiveColumn();
      LineFeed();
      break;
    case 'E':
      column_ = 0;
      LineFeed();
      break;
    case 'c':
      Reset();
      break;
    case 'H':
      tabStops_[size_t(EffectiveColumn())] = true;
      break;
    default:
      break;
  }
}

void CTerminalEmulator::SaveCursor() noexcept {
  saved_.column = EffectiveColumn();
  saved_.row = row_;
  saved_.foreground = foreground_;
  saved_.background = background_;
  saved_.reverse = reverse_;
  saved_.bold = bold_;
  saved_.underline = underline_;
  saved_.lineDrawing = lineDrawing_;
  saved_.originMode = originMode_;
}

void CTerminalEmulator::RestoreCursor() noexcept {
  column_ = std::clamp(saved_.column, 0, width_ - 1);
  row_ = std::clamp(saved_.row, 0, height_ - 1);
  foreground_ = saved_.foreground;
  background_ = saved_.background;
  reverse_ = saved_.reverse;
  bold_ = saved_.bold;
  underline_ = saved_.underline;
  lineDrawing_ = saved_.lineDrawing;
  originMode_ = saved_.originMode;
  ComposeAttribute();
}

void CTerminalEmulator::Home() noexcept {
  column_ = 0;
  row_ = originMode_ ? top_ : 0;
}

void CTerminalEmulator::ResetTabStops() {
  tabStops_.assign(size_t(width_), false);
  for (int c = 8; c < width_; c += 8) tabStops_[size_t(c)] = true;
}

void CTerminalEmulator::Tab() {
  // Without a stop further right the cursor stops at the last column, as
  // on a VT100; full-screen programs count on it staying on its line.
  int next = column_ + 1;
  while (next < width_ && !tabStops_[size_t(next)]) ++next;
  column_ = std::min(next, width_ - 1);
}

void CTerminalEmulator::FillWithE() {
  // The screen alignment pattern: the margins go too.
  DropRow();
  top_ = 0;
  bottom_ = height_ - 1;
  originMode_ = false;
  std::vector<Cell> row(size_t(width_), Cell{L'E', defaultAttr_});
  for (int r = 0; r < height_; ++r) console_.PutCells(0, r, width_, 1, row.data());
  Home();
}

void CTerminalEmulator::SoftReset() {
  // What a program may have changed of the modes; the screen stays.
  insert_ = originMode_ = false;
  autoWrap_ = true;
  applicationCursorKeys_ = false;
  applicationKeypad_ = lineDrawing_ = false;
  cursorVisible_ = true;
  reverse_ = bold_ = underline_ = false;
  foreground_ = defaultAttr_ & 0x0F;
  background_ = defaultAttr_ >> 4;
  ComposeAttribute();
  top_ = 0;
  bottom_ = height_ - 1;
  saved_ = SavedCursor();
  saved_.foreground = foreground_;
  saved_.background = background_;
}

void CTerminalEmulator::Reset() {
  LeaveAlternateScreen();
  reverse_ = bold_ = underline_ = insert_ = false;
  applicationCursorKeys_ = false;
  applicationKeypad_ = lineDrawing_ = false;
  foreground_ = defaultAttr_ & 0x0F;
  background_ = defaultAttr_ >> 4;
  ComposeAttribute();
  top_ = 0;
  bottom_ = height_ - 1;
  cursorVisible_ = true;
  originMode_ = false;
  autoWrap_ = true;
  ResetTabStops();
  saved_ = SavedCursor();
  saved_.foreground = foreground_;
  saved_.background = background_;
  lastCharacter_ = 0;
  DropRow();
  console_.ClearArea(0, 0, width_, height_, attr_);
  column_ = row_ = 0;
}

// ---------------------------------------------------------------- control sequences

void CTerminalEmulator::SetColumn(int column) noexcept { column_ = std::clamp(column, 0, width_ - 1); }

void CTerminalEmulator::SetRow(int row) noexcept { row_ = std::clamp(row, 0, height_ - 1); }

void CTerminalEmulator::SetRowFromOrigin(int row) noexcept {
  if (originMode_)
    row_ = std::clamp(top_ + row, top_, bottom_);
  else
    SetRow(row);
}

void CTerminalEmulator::ControlSequence(const TControlSequence& s) {
  FlushIncompleteCharacter();
  if (s.intermediate == '!' && s.final == 'p' && !s.marker) {
    SoftReset();
    return;
  }
  // With other intermediate bytes: cursor style and the like, which change
  // nothing shown here.
  if (s.intermediate) return;
  if (s.marker == '?') {
    if (s.final == 'h' || s.final == 'l') SetPrivateModes(s, s.final == 'h');
    return;
  }
  if (s.marker) return;
  const int n = s.CountOrOne(0);
  switch (s.final) {
    case 'A':
      // Inside the scrolling region the cursor stops at its top.
      column_ = EffectiveColumn();
      row_ = std::max(row_ - n, row_ >= top_ ? top_ : 0);
      break;
    case 'B':
      column_ = EffectiveColumn();
      row_ = std::min(row_ + n, row_ <= bottom_ ? bottom_ : height_ - 1);
      break;
    case 'C':
      SetColumn(EffectiveColumn() + n);
      break;
    case 'D':
      SetColumn(EffectiveColumn() - n);
      break;
    case 'G':
      SetColumn(n - 1);
      break;
    case 'H':
    case 'f':
      SetRowFromOrigin(n - 1);
      SetColumn(s.CountOrOne(1) - 1);
      break;
    case 'd':
      column_ = EffectiveColumn();
      SetRowFromOrigin(n - 1);
      break;
    case 'J':
      EraseInDisplay(s.Parameter(0));
      break;
    case 'K':
      EraseInLine(s.Parameter(0));
      break;
    case 'L':
      InsertLines(n, true);
      break;
    case 'M':
      InsertLines(n, false);
      break;
    case '@':
      InsertCells(n);
      break;
    case 'P':
      DeleteCells(n);
      break;
    case 'X':
      EraseCells(n);
      break;
    case 'S':
      ScrollUp(n);
      break;
    case 'T':
      // With more parameters it is xterm's mouse highlighting, not a scroll.
      if (s.count <= 1) ScrollDown(n);
      break;
    case 'b':
      if (lastCharacter_ != 0)
        for (int i = std::min(n, width_ * height_); i > 0; --i) StoreCharacter(lastCharacter_);
      break;
    case 'm':
      SelectGraphicRendition(s);
      break;
    case 'h':
    case 'l':
      for (int i = 0; i < s.count; ++i)
        if (s.Parameter(i) == 4) insert_ = s.final == 'h';
      break;
    case 'r':
      SetScrollingRegion(s);
      break;
    case 'g':
      if (s.Parameter(0) == 0)
        tabStops_[size_t(EffectiveColumn())] = false;
      else if (s.Parameter(0) == 3)
        tabStops_.assign(size_t(width_), false);
      break;
    case 'c':
    case 'n':
      Report(s);
      break;
    default:
      break;
  }
}

void CTerminalEmulator::EraseInLine(int mode) {
  const int column = EffectiveColumn();
  int left = 0, right = width_;
  if (mode == 0)
    left = column;
  else if (mode == 1)
    right = column + 1;
  else if (mode != 2)
    return;
  LoadRow(row_);
  for (int c = left; c < right; ++c) rowCells_[size_t(c)] = Cell{L' ', attr_};
  MarkChanged(left, right);
}

void CTerminalEmulator::EraseInDisplay(int mode) {
  if (mode == 0) {
    EraseInLine(0);
    DropRow();
    if (row_ + 1 < height_) console_.ClearArea(0, row_ + 1, width_, height_ - row_ - 1, attr_);
  } else if (mode == 1) {
    EraseInLine(1);
    DropRow();
    if (row_ > 0) console_.ClearArea(0, 0, width_, row_, attr_);
  } else if (mode == 2) {
    DropRow();
    console_.ClearArea(0, 0, width_, height_, attr_);
  }
}

void CTerminalEmulator::InsertLines(int count, bool insert) {
  // Below the region the lines down to the last row move.
  const int bottom = row_ <= bottom_ ? bottom_ : height_ - 1;
  const int height = bottom - row_ + 1;
  count = std::min(count, height);
  DropRow();
  if (insert)
    console_.ScrollDown(0, row_, width_, height, count, attr_);
  else
    console_.ScrollUp(0, row_, width_, height, count, attr_);
}

void CTerminalEmulator::InsertCells(int count) {
  const int column = EffectiveColumn();
  count = std::min(count, width_ - column);
  LoadRow(row_);
  memmove(&rowCells_[size_t(column) + size_t(count)], &rowCells_[size_t(column)],
          (size_t(width_) - size_t(column) - size_t(count)) * sizeof(Cell));
  for (int c = column; c < column + count; ++c) rowCells_[size_t(c)] = Cell{L' ', attr_};
  MarkChanged(column, width_);
}

void CTerminalEmulator::DeleteCells(int count) {
  const int column = EffectiveColumn();
  count = std::min(count, width_ - column);
  LoadRow(row_);
  memmove(&rowCells_[size_t(column)], &rowCells_[size_t(column) + size_t(count)],
          (size_t(width_) - size_t(column) - size_t(count)) * sizeof(Cell));
  for (int c = width_ - count; c < width_; ++c) rowCells_[size_t(c)] = Cell{L' ', attr_};
  MarkChanged(column, width_);
}

void CTerminalEmulator::EraseCells(int count) {
  const int column = EffectiveColumn();
  const int right = column + std::min(count, width_ - column);
  LoadRow(row_);
  for (int c = column; c < right; ++c) rowCells_[size_t(c)] = Cell{L' ', attr_};
  MarkChanged(column, right);
}

void CTerminalEmulator::ComposeAttribute() noexcept {
  const int foreground = foreground_ | (bold_ ? 0x08 : 0);
  const int background = background_ | (underline_ ? 0x08 : 0);
  const Attribute attr = Attribute((background << 4) | foreground);
  attr_ = reverse_ ? ReverseAttribute(attr) : attr;
}

void CTerminalEmulator::SelectGraphicRendition(const TControlSequence& s) {
  const int count = std::max(1, s.count);
  for (int i = 0; i < count; ++i) {
    // "38:5:n" and the like carry their colour inside: not ours to read.
    if (s.HasSubParameters(i)) continue;
    const int p = s.Parameter(i);
    if (p == 0) {
      reverse_ = bold_ = underline_ = false;
      foreground_ = defaultAttr_ & 0x0F;
      background_ = defaultAttr_ >> 4;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 4) {
      underline_ = true;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 22) {
      bold_ = false;
    } else if (p == 24) {
      underline_ = false;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p >= 30 && p <= 37) {
      foreground_ = kAnsiToConsole[p - 30];
    } else if (p >= 40 && p <= 47) {
      background_ = kAnsiToConsole[p - 40];
    } else if (p >= 90 && p <= 97) {
      foreground_ = kAnsiToConsole[p - 90] + 8;
    } else if (p >= 100 && p <= 107) {
      background_ = kAnsiToConsole[p - 100] + 8;
    } else if (p == 39 || p == 99) {
      foreground_ = defaultAttr_ & 0x0F;
    } else if (p == 49 || p == 109) {
      background_ = defaultAttr_ >> 4;
    } else if (p == 38 || p == 48) {
      // The numbers after 38 and 48 are a colour, not renditions of their
      // own: read as renditions, "38;2;0;0;1" would reset and set bold.
      int colour = -1;
      const int kind = s.Parameter(i + 1);
      if (kind == 5 && i + 2 < s.count) {
        colour = Colour256(std::min(s.Parameter(i + 2), 255));
        i += 2;
      } else if (kind == 2 && i + 4 < s.count) {
        colour = NearestConsoleColour(std::min(s.Parameter(i + 2), 255), std::min(s.Parameter(i + 3), 255),
                                      std::min(s.Parameter(i + 4), 255));
        i += 4;
      } else {
        break;  // incomplete: the rest cannot be told apart from it
      }
      (p == 38 ? foreground_ : background_) = colour;
    }
  }
  ComposeAttribute();
}

void CTerminalEmulator::SetPrivateModes(const TControlSequence& s, bool on) {
  for (int i = 0; i < s.count; ++i) {
    switch (s.Parameter(i)) {
      case 1:
        applicationCursorKeys_ = on;
        break;
      case 3:
        // 132 or 80 columns: this terminal keeps its width, and does the
        // rest of the switch: a cleared screen, no margins, the cursor home.
        DropRow();
        top_ = 0;
        bottom_ = height_ - 1;
        console_.ClearArea(0, 0, width_, height_, attr_);
        Home();
        break;
      case 6:
        originMode_ = on;
        Home();
        break;
      case 7:
        autoWrap_ = on;
        break;
      case 25:
        cursorVisible_ = on;
        break;
      case 47:
      case 1047:
        if (on)
          EnterAlternateScreen(false);
        else
          LeaveAlternateScreen();
        break;
      case 1048:
        if (on)
          SaveCursor();
        else
          RestoreCursor();
        break;
      case 1049:
        if (on && !alternateSaved_) {
          SaveCursor();
          EnterAlternateScreen(true);
          alternateRestoresCursor_ = true;
        } else if (!on && alternateSaved_) {
          LeaveAlternateScreen();
          RestoreCursor();
        }
        break;
      default:
        break;
    }
  }
}

void CTerminalEmulator::EnterAlternateScreen(bool clear) {
  if (alternateSaved_) return;
  DropRow();
  alternateSaved_.reset(console_.GetCells(0, 0, width_, height_));
  alternateWidth_ = width_;
  alternateHeight_ = height_;
  alternateRestoresCursor_ = false;
  column_ = row_ = 0;
  if (clear) console_.ClearArea(0, 0, width_, height_, attr_);
}

void CTerminalEmulator::LeaveAlternateScreen() {
  if (!alternateSaved_) return;
  DropRow();
  int columns = 0, lines = 0;
  console_.GetSize(columns, lines);
  // A console given a new size has new cells; the old ones no longer fit.
  if (columns == alternateWidth_ && lines == alternateHeight_)
    console_.PutCells(0, 0, columns, lines, alternateSaved_.get());
  alternateSaved_.reset();
  alternateRestoresCursor_ = false;
}

void CTerminalEmulator::SetScrollingRegion(const TControlSequence& s) {
  // Setting the region homes the cursor, also when the region stays.
  if (s.count < 2) {
    top_ = 0;
    bottom_ = height_ - 1;
    Home();
    return;
  }
  int top = top_, bottom = bottom_;
  if (s.Parameter(0) >= 1 && s.Parameter(0) <= height_) top = s.Parameter(0) - 1;
  if (s.Parameter(1) >= 1 && s.Parameter(1) <= height_) bottom = s.Parameter(1) - 1;
  // A region of one line or upside down cannot scroll.
  if (top < bottom) {
    top_ = top;
    bottom_ = bottom;
  }
  Home();
}

void CTerminalEmulator::Report(const TControlSequence& s) {
  // Programs that ask what the terminal is or where the cursor stands wait
  // for the answer; without one some hang for seconds.
  Estring answer;
  if (s.final == 'c' && s.Parameter(0) == 0)
    answer = "\x1b[?1;2c";
  else if (s.final == 'n' && s.Parameter(0) == 5)
    answer = "\x1b[0n";
  else if (s.final == 'n' && s.Parameter(0) == 6)
    answer = Estring::Printf("\x1b[%d;%dR", row_ - (originMode_ ? top_ : 0) + 1, EffectiveColumn() + 1);
  Send(answer.c_str(), answer.Length());
}
