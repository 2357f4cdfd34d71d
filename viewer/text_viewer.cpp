/*
 * Shows one file through file_ and the line finder lines_ built on it, either as text (wrapped or
 * not, and syntax-coloured when a syntax loads) or as hex rows of kHexBytes bytes. Open sets the
 * encoding and restores the position from the file status store; Run waits for keys and passes
 * them to HandleKey, whose moving, searching and mode methods change top_, topRow_ or hscroll_ and
 * then call Redraw. Each draw records what it put on screen (shown_, lastRowLine_, lastRowIndex_,
 * endOnScreen_, windowEnd_ and the last-line figures), and paging, PaintMark and the status
 * percentage read those records. Colour states are cached at line starts in states_ and inside one
 * long line in checkpoints_; ForgetStates drops both whenever the text or the colouring changes.
 * Close writes the top, encoding and code page back to the status record and restores the clock
 * setting.
 */
#include "viewer/text_viewer.h"

#include <algorithm>

#include "console/console.h"
#include "console/operation_state.h"
#include "core/utf8.h"
#include "editor/file_status_store.h"
#include "editor/syntax_loader.h"
#include "editor/viewer_shared.h"
#include "encoding/code_page_list.h"
#include "encoding/code_page_text.h"
#include "settings/settings.h"
#include "ui/format_select_dialog.h"
#include "ui/function_key_bar.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/win.h"
#include "viewer/view_file.h"
#include "viewer/viewer_dialogs.h"
#include "viewer/viewer_search.h"

namespace {

// Key codes the viewer handles besides those with KC_ names; HandleKey compares them exactly, and
// Alt+1 to Alt+8 are taken as one contiguous range.
constexpr KeyCode kAltUp = 0x10098, kAltDown = 0x100A0;
constexpr KeyCode kAltF4 = 0x1006B, kShiftF4 = 0x30057;
constexpr KeyCode kShiftF7 = 0x3005A, kAltF7 = 0x1006E;
constexpr KeyCode kAltL = 0x10026, kAltO = 0x10018, kAltF = 0x10021, kAltC = 0x1002E, kAltT = 0x10014,
                  kAltE = 0x10012, kAltH = 0x10023;
constexpr KeyCode kAlt1 = 0x10078, kAlt8 = 0x1007F;
constexpr KeyCode kCtrlL = 0x0C;

// Bytes per hex row, and the smallest screen column at which a hex row's character part starts.
constexpr int kHexBytes = 16;
constexpr int kHexAsciiColumn = 64;
// In follow mode, Run waits this long for a key before it jumps to the end again; the message
// window is kFollowWidth cells wide.
constexpr int kFollowInterval = 200;
constexpr int kFollowWidth = 32;
// Highlighting at a far offset starts from the nearest recorded state; a
// gap wider than this is not coloured through (it would stall on a huge
// file) but started afresh from an empty state.
constexpr int64_t kMaxCatchUp = 4 * 1024 * 1024;
// Line-start colour states are recorded at least this many bytes apart, and colouring runs this
// many characters past the last column shown.
constexpr int64_t kRecordSpacing = 4096;
constexpr int kColourMargin = 1024;
// Colouring of a long line may resume about every so many characters.
constexpr int kCheckpointEvery = 32768;
// Rows kept above a match that ShowMatch scrolls to.
constexpr int kContextRows = 4;
constexpr wchar_t kMoreMark = 0x00BB;  // »
constexpr wchar_t kHexSeparator = 0x2502;  // │

// A tab-width setting outside 1 to 8 falls back to 8.
int TabWidth() { return g_settings.tabWidth >= 1 && g_settings.tabWidth <= 8 ? g_settings.tabWidth : 8; }

}  // namespace

// lines_ reads through file_, so it works on whatever file_ has open.
TextViewer::TextViewer() : lines_(file_) {}

// Close runs only for a file that opened, so the status record is written once.
TextViewer::~TextViewer() {
  if (open_) Close();
}

// Returns the open error unchanged and leaves open_ false, so Close and the destructor then do
// nothing. A start offset inside the file wins over a saved viewer top, which wins over a saved
// editor line.
int TextViewer::Open(const Westring& fileName, int64_t startOffset) {
  name_ = fileName;
  // NUL bytes are not kept and the encoding is detected; a saved record with a definite encoding
  // overrides the detection below.
  file_.SetKeepNul(false);
  file_.SetKind(EncodingKind::Detect);
  const int error = file_.Open(fileName);
  if (error != 0) return error;
  // Lets reads go past the size seen at opening, which HasGrown, ProbeSize and follow mode rely
  // on.
  file_.SetMayGrow(true);
  open_ = true;
  // The clock is switched off while viewing; Close puts the saved setting back.
  savedClock_ = g_settings.clock;
  g_settings.clock = false;

  width_ = g_console->Columns();
  // Row 0 holds the status line and the bottom row the key bar, so the text uses screen rows 1 to
  // height_.
  height_ = std::max(1, g_console->Lines() - 2);
  highlight_ = LoadSyntaxForFile(syntax_, name_);
  // The global translation code page applies unless the record names a code page of its own.
  file_.SetCodePage(g_translationCodePage);

  const HISTREC* record = FileStatuses().Find(name_);
  if (record && record->kind != EncodingKind::Detect) {
    file_.SetKind(record->kind);
    if (record->kind == EncodingKind::CodePage) file_.SetCodePage(record->codePage);
  }

  if (startOffset >= 0 && startOffset < file_.Size()) {
    const int64_t start = lines_.AlignToChar(startOffset);
    file_.Seek(start);
    // Steps over as many characters as the search string has, at least one, so the mark covers the
    // match found at the start offset.
    for (int i = 0; i < std::max(1, g_viewerSearchString.Length()); ++i)
      if (file_.NextChar() < 0) break;
    ShowMatch(start, file_.Position());
  } else if (record && record->viewerTop >= 0) {
    // The file may have changed since: the top goes back to a line start.
    top_ = std::min(record->viewerTop, file_.Size());
    // If the character before the aligned top is a line break, or there is none, the aligned top
    // is a line start; otherwise the top moves back to the start of the line that contains it.
    const int64_t aligned = lines_.AlignToChar(top_);
    file_.Seek(aligned);
    const int before = file_.PrevChar();
    top_ = before < 0 || before == '\r' || before == '\n' ? aligned : lines_.LineContaining(aligned);
  } else if (record && record->editorTopLine > 0) {
    // A top line saved by the editor becomes the start of that line, counted from the file's
    // start.
    top_ = SkipLines(record->editorTopLine);
  }
  return 0;
}

// The colour states and the syntax are dropped first; the record then keeps the viewer top, the
// encoding kind and the code page for the next Open.
void TextViewer::Close() {
  if (!open_) return;
  ForgetStates();
  syntax_.Clear();
  HISTREC& record = FileStatuses().Obtain(name_);
  record.viewerTop = top_;
  record.kind = file_.Kind();
  record.codePage = file_.CodePage();
  g_settings.clock = savedClock_;
  file_.Close();
  open_ = false;
}

// Returns KC_NONE when timeoutMs is not negative and no key comes in time, else exitKey_ as soon
// as HandleKey returns false. A key stored by HandleMouse is taken first without waiting. In
// follow mode every timeout jumps to the end and redraws, so Run never returns on a timeout then.
KeyCode TextViewer::Run(int timeoutMs) {
  g_console->SetCursorSize(0);
  Redraw();
  for (;;) {
    KeyCode key;
    MouseEvent mouse;
    if (pending_) {
      pending_ = false;
      key = pendingKey_;
      mouse = pendingMouse_;
    } else {
      DrawStatus();
      key = GetKey(&mouse, following_ ? kFollowInterval : timeoutMs);
    }
    if (key == KC_NONE) {
      if (following_) {
        GoEnd();
        Redraw();
        continue;
      }
      // With a negative timeoutMs the viewer waits for keys only, so a timeout just loops.
      if (timeoutMs >= 0) return KC_NONE;
      continue;
    }
    if (!HandleKey(key, mouse)) return exitKey_;
  }
}

// ---------------------------------------------------------------------------
// Drawing

bool TextViewer::Wrapped() const { return g_settings.viewerWrap && !hexMode_; }

// The console size is read again on each redraw, so a resized console is followed. The body is
// drawn before PaintMark, which only changes the attributes of cells already drawn, and the follow
// message last, over the key bar row.
void TextViewer::Redraw() {
  width_ = g_console->Columns();
  height_ = std::max(1, g_console->Lines() - 2);
  ScreenUpdate update;
  if (hexMode_) {
    DrawHex();
  } else {
    DrawText();
  }
  PaintMark();
  DrawStatus();
  DrawKeyBar();
  if (following_) DrawFollowWindow();
}

void TextViewer::StateAt(int64_t offset, CContextStack& state) {
  // Find returns the offset of the nearest recorded state at or before offset and fills state with
  // it.
  int64_t at = states_.Find(offset, state);
  // A gap over kMaxCatchUp starts from an empty state and records it at offset, so the next call
  // finds it exactly.
  if (offset - at > kMaxCatchUp) {
    state.Clear();
    states_.Record(offset, state);
    return;
  }
  int64_t recorded = at;
  std::vector<Attribute> scratch;
  // Colours line after line from the recorded state up to offset and records a state every
  // kRecordSpacing bytes or more. Example: a state recorded at 0 and offset 10000 leave new
  // records at the first line starts at or past 4096 and past the next 4096 bytes, none beyond
  // 10000.
  while (at < offset) {
    int count = 0;
    int64_t next = at;
    const wchar_t* text = lines_.Read(at, count, next);
    // A null text or a line that does not advance means the end of the file; stopping here keeps
    // the loop finite.
    if (!text || next <= at) break;
    // The colours in scratch are thrown away; only the state carried to the next line matters.
    scratch.resize(size_t(count) + 1);
    syntax_.ColourCharacters(text, count, state, scratch.data());
    at = next;
    if (at - recorded >= kRecordSpacing && at <= offset) {
      states_.Record(at, state);
      recorded = at;
    }
  }
}

// Draws the cells from index from on, at most width_ of them, on screen row row + 1, pads the rest
// with spaces in the viewer colour, and with more puts the mark in the last column.
void TextViewer::DrawRow(int row, const CellString& cells, int from, bool more) {
  CConsole& console = *g_console;
  const Attribute attr = Colour(kColourFileViewer);
  const int length = cells.Length();
  // A from past the line's length leaves nothing to show, and the whole row is blank.
  const int shown = std::max(0, std::min(width_, length - from));
  if (shown > 0) console.WriteCells(0, row + 1, CellString(cells.Data() + from, shown));
  if (shown < width_) console.FillCells(shown, row + 1, width_ - shown, Cell{L' ', attr});
  if (more) {
    // The mark keeps the viewer colour's high four bits and takes the tagged colour's low four.
    const Attribute mark = Attribute((attr & 0xF0) | (Colour(kColourTagged) & 0x0F));
    console.FillCells(width_ - 1, row + 1, 1, Cell{kMoreMark, mark});
  }
}

// Fills visible_ with the line at start, keeping cells for columns from to to, and returns the
// next line's start, or -1 at the end of the file. Without state the line is not coloured; with
// it, state comes in as the state at the line start and goes out as the state after the line,
// which is exact when stateExact_ ends true.
int64_t TextViewer::LayOut(int64_t start, int from, int to, CContextStack* state, bool stateWanted) {
  const Attribute attr = Colour(kColourFileViewer);
  const int tabWidth = TabWidth();
  visible_.Begin(from, to);
  stateExact_ = false;
  if (!state) {
    // Uncoloured, a line is read a piece at a time: a line of a million
    // characters costs no more memory than a short one.
    return lines_.Walk(start, CViewerLines::kWalkChunk,
                       [&](const wchar_t* text, int count) { visible_.Add(text, count, nullptr, attr, tabWidth); });
  }
  // Colouring needs the whole line at once, or a rule's text could be
  // split between two pieces.
  int count = 0;
  // -1 here tells DrawText the end of the file is reached.
  int64_t next = start;
  const wchar_t* text = lines_.Read(start, count, next);
  if (!text) return -1;

  // Colours are needed from the first column shown to the last (and a
  // margin, so that a word or a rule's text that runs past it is seen
  // whole); to the end of the line only when the state after it is wanted
  // and not known. A line with at least as many characters as columns up
  // to `to` fills the rest of the screen: nothing after it is drawn.
  CContextStack after;
  // A state recorded exactly at the next line's start lets the colouring stop short of the line's
  // end.
  const bool afterKnown = states_.FindExact(next, after);
  const bool toTheEnd = stateWanted && !afterKnown && int64_t(count) < to;
  // Example: to 80 on a line of 5000 characters colours 1104 of them, and the rest is added
  // without colours.
  const int end = toTheEnd ? count : int(std::min<int64_t>(count, int64_t(to) + kColourMargin));

  // A long line is coloured from the last checkpoint before the character
  // under column from (columns before it are at least as many as
  // characters), and checkpoints are added as its colouring goes further.
  int first = 0;
  // A line of at least 65536 characters counts as long.
  const bool longLine = count >= 2 * kCheckpointEvery;
  if (longLine) {
    // The checkpoints belong to one line start; moving to another line drops them.
    if (start != checkpointLine_) {
      checkpointLine_ = start;
      checkpoints_.clear();
    }
    int shown = 0;
    // Finds the index of the character under column from. Example with tab width 8, text tab, a,
    // b, x and from 10: the tab ends at column 8, a at 9 and b at 10, so the count stops at 3, the
    // x. A tab spanning column from stops the count at that tab.
    for (int column = 0; shown < count && column < from; ++shown) {
      column += text[shown] == L'\t' ? tabWidth - column % tabWidth : 1;
      if (column > from) break;
    }
    // The checkpoints are kept in rising order; the last one at or before that character becomes
    // the start and its state is restored.
    for (const auto& [position, saved] : checkpoints_) {
      if (position > shown) break;
      first = position;
      *state = saved;
    }
  }
  colours_.resize(size_t(end));
  // Near a cut end the colouring may decide otherwise than with the whole
  // line: no checkpoint is taken there.
  const int lastCheckpoint = end == count ? count : end - kColourMargin;
  // Checkpoints are asked for every kCheckpointEvery characters on a long line (0 otherwise). With
  // the whole line coloured they may lie anywhere in it; with a cut end they must lie
  // kColourMargin before it, for example by 80 when end is 1104.
  syntax_.ColourFrom(text, end, first, *state, colours_.data(), longLine ? kCheckpointEvery : 0,
                     [&](int position, const CContextStack& saved) {
                       // Only positions past the last checkpoint are kept, so colouring the same
                       // stretch again adds no duplicates.
                       if (position <= lastCheckpoint && (checkpoints_.empty() || position > checkpoints_.back().first))
                         checkpoints_.emplace_back(position, saved);
                     });
  // The characters before first are laid out without colours; they only set the columns that
  // follow.
  visible_.Add(text, first, nullptr, attr, tabWidth);
  visible_.Add(text + first, end - first, colours_.data() + first, attr, tabWidth);
  // After a cut end the state is right only when it was recorded for the next line start;
  // otherwise state holds what the cut colouring left and is not exact.
  if (end < count) {
    visible_.Add(text + end, count - end, nullptr, attr, tabWidth);
    if (afterKnown) *state = after;
    stateExact_ = afterKnown;
  } else {
    // The whole line was coloured, so the state after it is exact.
    stateExact_ = true;
  }
  return next;
}

// Needed whenever the text, its encoding or the syntax changes, since states and checkpoints are
// kept by byte offset and character position.
void TextViewer::ForgetStates() {
  states_.Clear();
  checkpointLine_ = -1;
  checkpoints_.clear();
}

// Draws lines from top_, skipping topRow_ rows of the first one when wrapped, and records shown_
// for PaintMark, lastRowLine_ and lastRowIndex_ for PageDown, the last line's figures for the
// status percentage, endOnScreen_ and windowEnd_.
void TextViewer::DrawText() {
  const Attribute attr = Colour(kColourFileViewer);
  const bool wrap = Wrapped();
  const bool coloured = highlight_ && syntax_.IsLoaded();
  CContextStack state;
  if (coloured) StateAt(top_, state);

  shown_.clear();
  endOnScreen_ = false;
  // HasGrown checks for a byte at this size.
  sizeAtDraw_ = file_.Size();
  int row = 0;
  int skip = wrap ? topRow_ : 0;
  int64_t offset = top_;
  // lastNext starts at top_, so an empty screen leaves windowEnd_ at top_.
  int64_t lastStart = -1, lastNext = top_;
  int64_t recorded = top_;
  bool lastComplete = true;
  while (row < height_) {
    // Only the cells that reach the screen are laid out.
    int from = wrap ? skip * width_ : hscroll_;
    int to = wrap ? from + (height_ - row) * width_ : hscroll_ + width_;
    // The state at the line start is kept so the line can be laid out again from the same state.
    const CContextStack before = state;
    // The line start is a place to start colouring from next time.
    if (coloured && offset - recorded >= kRecordSpacing) {
      // States are recorded at least kRecordSpacing bytes apart as the screen goes down.
      states_.Record(offset, state);
      recorded = offset;
    }
    // In unwrap mode nothing follows the last row.
    const bool wanted = wrap || row + 1 < height_;
    int64_t next = LayOut(offset, from, to, coloured ? &state : nullptr, wanted);
    if (next < 0) {
      endOnScreen_ = true;
      break;
    }
    const int cells = visible_.Cells();
    // Rows rounded up, at least one for an empty line: 170 cells at width 80 take 3 rows.
    const int rows = std::max(1, (cells + width_ - 1) / width_);
    if (wrap && skip >= rows) {
      // The screen started below the line's last row (the line is shorter
      // than it was): it starts with that row instead.
      skip = rows - 1;
      topRow_ = skip;
      from = skip * width_;
      to = from + (height_ - row) * width_;
      state = before;
      next = LayOut(offset, from, to, coloured ? &state : nullptr, wanted);
    }
    const CellString& visible = visible_.Visible();
    // The line start, its first screen row and the rows of it skipped above the screen, for
    // PaintMark.
    shown_.push_back(TShownLine{offset, row, skip});
    if (wrap) {
      int r = skip;
      for (; r < rows && row < height_; ++r, ++row) {
        // visible_ holds cells from column from on, so row r of the line starts at index r *
        // width_ - from in it.
        DrawRow(row, visible, r * width_ - from, false);
        lastRowLine_ = offset;
        lastRowIndex_ = r;
      }
      // The screen ended inside the line when not all of its rows were drawn.
      lastComplete = r >= rows;
    } else {
      // The mark shows that the line has cells past the right edge.
      DrawRow(row, visible, 0, cells > hscroll_ + width_);
      lastRowLine_ = offset;
      lastRowIndex_ = 0;
      ++row;
      lastComplete = true;
    }
    skip = 0;
    lastStart = offset;
    lastNext = next;
    lastLineBytes_ = next - offset;
    lastLineChars_ = visible_.Chars();
    // The rows shown end at column to, or with the line.
    lastShownChars_ = wrap && !lastComplete ? visible_.CharsBeforeEnd() : visible_.Chars();
    // A line that does not advance ends the loop.
    if (next <= offset) break;
    offset = next;
  }
  // Rows left over mean the end of the file was reached; otherwise the end is on screen only when
  // the last line was drawn whole and no byte follows it.
  if (row < height_) {
    g_console->ClearArea(0, row + 1, width_, height_ - row, attr);
    endOnScreen_ = true;
  } else if (lastComplete && file_.ByteAt(lastNext) < 0) {
    endOnScreen_ = true;
  }
  // Records the state after the last line only when it is exact, so the next page starts colouring
  // there.
  if (coloured && lastStart >= 0 && stateExact_) states_.Record(lastNext, state);
  // With the end on screen lastLineStart_ is -1, which DrawStatus shows as 100% and Search takes
  // as a reverse start at the file's end.
  lastLineStart_ = endOnScreen_ ? -1 : lastStart;
  windowEnd_ = lastNext;
  // When nothing was drawn PageDown keeps top_ where it is.
  if (lastStart < 0) lastRowLine_ = top_;
}

// Each offset takes at least 8 hex digits plus a space, each byte three cells and the three
// separators two cells each. Example: 8 digits give 63, so column 64 is used; 10 digits give 65.
int TextViewer::HexAsciiColumn() const {
  const int digits = std::max(8, int(Estring::FromInt64(windowEnd_, 16).Length()));
  return std::max(kHexAsciiColumn, digits + 1 + 3 * kHexBytes + 6);
}

void TextViewer::DrawHex() {
  CConsole& console = *g_console;
  const Attribute attr = Colour(kColourFileViewer);
  const Westring& table = file_.TranslationTable();
  shown_.clear();
  endOnScreen_ = false;
  sizeAtDraw_ = file_.Size();
  int64_t offset = top_;
  int64_t lastStart = -1;
  int row = 0;
  // The ASCII column moves right only for offsets of more than 8 digits.
  windowEnd_ = top_ + int64_t(height_) * kHexBytes;
  // windowEnd_ was just set to the furthest offset this screen can show, so the column fits every
  // offset on it.
  const int asciiColumn = HexAsciiColumn();
  for (; row < height_; ++row) {
    uint8_t bytes[kHexBytes];
    int n = 0;
    // Reads up to 16 bytes and stops at the end of the file.
    while (n < kHexBytes) {
      const int b = file_.ByteAt(offset + n);
      if (b < 0) break;
      bytes[n++] = uint8_t(b);
    }
    if (n == 0) {
      endOnScreen_ = true;
      break;
    }
    Westring text(Estring::Printf("%08llX ", static_cast<unsigned long long>(offset)).c_str());
    for (int i = 0; i < n; ++i) {
      text.Append(Westring(Estring::Printf("%02X ", bytes[i]).c_str()));
      // A separator and a space follow the 4th, 8th and 12th bytes.
      if (i == 3 || i == 7 || i == 11) {
        text.Append(kHexSeparator);
        text.Append(L' ');
      }
    }
    while (text.Length() < asciiColumn) text.Append(L' ');
    // Each byte is shown through the code page's translation table.
    for (int i = 0; i < n; ++i) text.Append(table[bytes[i]]);
    CellString cells;
    cells.Append(text.c_str(), attr);
    DrawRow(row, cells, 0, false);
    shown_.push_back(TShownLine{offset, row, 0});
    lastStart = offset;
    offset += n;
    // A short row is the last one: the end of the file is on screen.
    if (n < kHexBytes) {
      endOnScreen_ = true;
      ++row;
      break;
    }
  }
  if (row < height_) console.ClearArea(0, row + 1, width_, height_ - row, attr);
  // A full last row that ends exactly at the end of the file also counts as the end on screen.
  if (!endOnScreen_ && file_.ByteAt(offset) < 0) endOnScreen_ = true;
  lastLineStart_ = endOnScreen_ ? -1 : lastStart;
  lastRowLine_ = lastStart >= 0 ? lastStart : top_;
  windowEnd_ = offset;
  // The status percentage then counts one byte per character, 16 on the last row.
  lastLineBytes_ = kHexBytes;
  lastLineChars_ = kHexBytes;
  lastShownChars_ = kHexBytes;
}

// Counts the screen columns from the line at start to offset by reading characters, so it moves
// the file position; callers that need it seek again afterwards.
int TextViewer::CellColumn(int64_t start, int64_t offset) {
  // Only a tab is wider than one cell, and a tab is byte 9 in every code
  // page, so the characters need not be translated.
  const int tabWidth = TabWidth();
  file_.Seek(std::max(start, file_.DataStart()));
  int column = 0;
  while (file_.Position() < offset) {
    const int c = file_.NextChar();
    if (c < 0) break;
    column += c == '\t' ? tabWidth - column % tabWidth : 1;
  }
  return column;
}

// Highlights the cells of markStart_ to markEnd_ over what was drawn.
void TextViewer::PaintMark() {
  if (markStart_ < 0) return;
  CConsole& console = *g_console;
  const Attribute highlight = Colour(kColourHighlight);
  if (hexMode_) {
    const int asciiColumn = HexAsciiColumn();
    const int digits = asciiColumn - (3 * kHexBytes + 6) - 1;
    for (int64_t m = std::max(markStart_, top_); m < markEnd_ && m < windowEnd_; ++m) {
      const int row = int((m - top_) / kHexBytes), i = int((m - top_) % kHexBytes);
      if (row >= height_) break;
      console.SetAttributes(asciiColumn + i, row + 1, 1, highlight);
      console.SetAttributes(digits + 1 + 3 * i + 2 * (i / 4), row + 1, 2, highlight);
    }
    return;
  }
  // Only the line holding the mark's start is painted, and only if it is on screen in shown_; the
  // mark stops at the next line start and takes at least one cell, so an empty match still shows.
  const int64_t lineStart = lines_.LineContaining(markStart_);
  const TShownLine* line = nullptr;
  for (const TShownLine& shown : shown_)
    if (shown.start == lineStart) line = &shown;
  if (!line) return;
  const int64_t next = lines_.NextLineStart(lineStart);
  const int first = CellColumn(lineStart, markStart_);
  const int last = std::max(first + 1, CellColumn(lineStart, std::min(markEnd_, next)));
  const bool wrap = Wrapped();
  for (int c = first; c < last; ++c) {
    int row, column;
    if (wrap) {
      // When wrapped, a column maps to a row of the line less the rows skipped above the screen;
      // cells outside the screen are passed over.
      row = line->row + c / width_ - line->skippedRows;
      column = c % width_;
      if (c / width_ < line->skippedRows) continue;
    } else {
      row = line->row;
      column = c - hscroll_;
    }
    if (row < 0 || row >= height_ || column < 0 || column >= width_) continue;
    console.SetAttributes(column, row + 1, 1, highlight);
  }
}

// Puts the name shortened in its middle, then the encoding 15 columns and the percentage 7 columns
// from the right edge, cut to the console width.
void TextViewer::DrawStatus() {
  CConsole& console = *g_console;
  const int columns = console.Columns();
  Westring line(L"View: ");
  line.Append(ShortenMiddle(name_, std::max(1, columns - 22)));
  while (line.Length() < columns - 15) line.Append(L' ');
  line.Append(file_.EncodingName());
  while (line.Length() < columns - 7) line.Append(L' ');
  int whole = 100, hundredths = 0;
  const int64_t size = file_.Size();
  // Estimates the screen's end as the last line's start plus its average bytes per character times
  // the characters shown. Example: a line at 9000 with 200 bytes and 100 characters, 60 shown,
  // gives 9120; in a file of 12000 bytes that reads 76.00%. An empty file or the end on screen
  // reads 100.00%.
  if (size > 0 && !endOnScreen_ && lastLineStart_ >= 0) {
    const int64_t perChar = lastLineChars_ > 0 ? lastLineBytes_ / lastLineChars_ : 0;
    const int64_t e = std::min(size, lastLineStart_ + perChar * lastShownChars_);
    whole = int(e * 100 / size);
    hundredths = int(e * 10000 / size - int64_t(whole) * 100);
  }
  line.Append(Westring(Estring::Printf("%3d.%02d%%", whole, hundredths).c_str()));
  while (line.Length() < columns) line.Append(L' ');
  line.Truncate(columns);
  console.WriteText(0, 0, line, Colour(kColourMenu));
}

void TextViewer::DrawKeyBar() {
  // The labels are static, and entries 1 and 3 are rewritten on each call to follow the wrap
  // setting, whether it was toggled, and hex mode.
  static const char* labels[10] = {"1Help", "2UnWrap", "3", "4Hex", "5", "6", "7Search", "8Home", "9End", "10Quit"};
  labels[1] = g_settings.viewerWrap ? (wrapToggled_ ? "2Unwrap" : "2UnWrap") : "2Wrap";
  labels[3] = hexMode_ ? "4ASCII" : "4Hex";
  keyBar_.DrawLabels(*g_console, labels, Colour(kColourCommandLine), Colour(kColourMenuBar));
}

void TextViewer::DrawFollowWindow() {
  CConsole& console = *g_console;
  // Centred on the console's bottom row, over the key bar.
  const int column = std::max(0, (console.Columns() - kFollowWidth) / 2);
  Westring text(L" Follow Mode ON - ESC to cancel ");
  text.Truncate(kFollowWidth);
  console.WriteText(column, console.Lines() - 1, text, Colour(kColourErrors));
}

// ---------------------------------------------------------------------------
// Moving

bool TextViewer::AtBeginning() const {
  // Hex mode is at the beginning at offset 0; text mode is at the data start and on the first
  // line's first row.
  if (hexMode_) return top_ <= 0;
  return top_ <= file_.DataStart() && topRow_ == 0;
}

// Lays the whole line out without colours to count its rows; the end of the file counts as one
// row.
int TextViewer::Rows(int64_t start) {
  if (LayOut(start, 0, 0, nullptr, false) < 0) return 1;
  return std::max(1, (visible_.Cells() + width_ - 1) / width_);
}

// Hex mode goes back 16 bytes, a wrapped line back one of its rows; otherwise the top moves to the
// line lines_.LineStart finds from it, on that line's last row when wrapped.
void TextViewer::StepUp() {
  if (AtBeginning()) return;
  if (hexMode_) {
    top_ = std::max<int64_t>(0, top_ - kHexBytes);
    return;
  }
  if (Wrapped() && topRow_ > 0) {
    --topRow_;
    return;
  }
  top_ = lines_.LineStart(top_);
  topRow_ = Wrapped() ? Rows(top_) - 1 : 0;
}

void TextViewer::StepDown() {
  if (hexMode_) {
    // Hex moves only when a byte exists a row further, so the last row stays on screen.
    if (file_.ByteAt(top_ + kHexBytes) >= 0) top_ += kHexBytes;
    return;
  }
  if (Wrapped() && topRow_ + 1 < Rows(top_)) {
    ++topRow_;
    return;
  }
  const int64_t next = lines_.NextLineStart(top_);
  // No later line start means the last line is already at the top.
  if (next <= top_) return;
  top_ = next;
  topRow_ = 0;
}

void TextViewer::Moved() {
  lastFound_ = -1;
  markStart_ = markEnd_ = -1;
}

// A byte at the size seen when drawing means the file has grown since.
bool TextViewer::HasGrown() { return file_.ByteAt(sizeAtDraw_) >= 0; }

void TextViewer::ProbeSize() {
  // A file cut short (a log rotated in place) leaves stale blocks in the
  // cache; its real size tells. A grown file shows through the probe.
  const int64_t real = file_.File().Size();
  if (real >= 0 && real < file_.Size()) {
    file_.EmptyCache();
    lines_.Forget();
    ForgetStates();
  }
  // Reading at the current size probes for growth; a top past the new size is pulled back.
  file_.ByteAt(file_.Size());
  if (top_ > file_.Size()) top_ = file_.Size();
}

void TextViewer::LineUp() {
  Moved();
  StepUp();
  Redraw();
}

void TextViewer::LineDown() {
  Moved();
  // With the end on screen a line down does nothing unless the file has grown.
  if (endOnScreen_ && !HasGrown()) return;
  StepDown();
  Redraw();
}

void TextViewer::PageUp() {
  Moved();
  // Stepping one row fewer than the height keeps one row of the old screen.
  for (int i = 0; i < height_ - 1 && !AtBeginning(); ++i) StepUp();
  Redraw();
}

void TextViewer::PageDown() {
  Moved();
  // At the end a page down only redraws to show growth.
  if (endOnScreen_) {
    if (HasGrown()) Redraw();
    return;
  }
  if (hexMode_) {
    // The last row drawn becomes the top, so it stays on screen.
    top_ = lastRowLine_;
  } else {
    top_ = lastRowLine_;
    topRow_ = Wrapped() ? lastRowIndex_ : 0;
  }
  Redraw();
}

void TextViewer::GoHome() {
  Moved();
  top_ = 0;
  topRow_ = 0;
  hscroll_ = 0;
  Redraw();
}

// The size is probed first so follow mode sees growth; the top then starts at the file's end and
// steps up a screen's height, leaving the end on the last screen.
void TextViewer::GoEnd() {
  Moved();
  ProbeSize();
  top_ = file_.Size();
  topRow_ = 0;
  for (int i = 0; i < height_ && !AtBeginning(); ++i) StepUp();
  Redraw();
}

void TextViewer::Horizontal(int delta) {
  // Hex mode shifts the top one byte in the given direction, whatever the step size, but not
  // before 0 or past the last byte.
  if (hexMode_) {
    const int64_t target = top_ + (delta > 0 ? 1 : -1);
    if (target < 0 || file_.ByteAt(target) < 0) return;
    Moved();
    top_ = target;
    Redraw();
    return;
  }
  // A wrapped screen has no horizontal scroll; otherwise it stays between 0 and eight cells per
  // character of the longest line.
  if (Wrapped()) return;
  Moved();
  hscroll_ = std::max(0, std::min(hscroll_ + delta, CViewerLines::kMaxLineChars * 8));
  Redraw();
}

// Returns the start of the line count lines after the first, stopping early at a line start at or
// past the end. Example: 3 gives the fourth line's start.
int64_t TextViewer::SkipLines(int64_t count) {
  int64_t p = 0;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t next = lines_.NextLineStart(p);
    if (next <= p || next >= file_.Size()) break;
    p = next;
  }
  return p;
}

// ---------------------------------------------------------------------------
// Search and jumps

void TextViewer::ShowMatch(int64_t offset, int64_t end) {
  // The mark covers at least one byte, and lastFound_ makes the next repeated search start past
  // it.
  markStart_ = offset;
  markEnd_ = std::max(end, offset + 1);
  lastFound_ = offset;
  if (hexMode_) {
    top_ = offset;
  } else {
    top_ = lines_.LineContaining(offset);
    topRow_ = 0;
    const int column = CellColumn(top_, offset);
    if (Wrapped()) {
      topRow_ = column / std::max(1, width_);
    } else {
      // Unwrapped, the view scrolls in steps of 4 until the match's start is shown, then right
      // while its end is hidden and the start stays shown. Example: match at 100 to 110, width 80,
      // hscroll 0: it stops at 32, showing columns 32 to 111.
      const int columnEnd = std::max(column + 1, CellColumn(top_, end));
      while (column < hscroll_) hscroll_ = std::max(0, hscroll_ - 4);
      while (columnEnd > hscroll_ + width_ && hscroll_ + 4 <= column) hscroll_ += 4;
    }
  }
  // Rows above the match give it kContextRows of context.
  for (int i = 0; i < kContextRows && !AtBeginning(); ++i) StepUp();
}

// With the dialog the string and options may change first; an empty string searches for nothing.
// invertReverse flips the direction for this one search. The first search starts at the top going
// forward, or going back at the last line shown or the file's end.
void TextViewer::Search(bool withDialog, bool invertReverse) {
  if (withDialog) {
    if (!AskSearch(g_viewerSearchString, g_viewerSearchOptions)) {
      Redraw();
      return;
    }
  }
  if (g_viewerSearchString.IsEmpty()) {
    Redraw();
    return;
  }
  ViewerSearchOptions options = g_viewerSearchOptions;
  if (invertReverse) options.reverse = !options.reverse;
  int64_t start = lastFound_;
  if (start < 0) {
    start = !options.reverse ? top_ : (endOnScreen_ || lastLineStart_ < 0 ? file_.Size() : lastLineStart_);
    lastFound_ = start;
  }
  // A dialog search from the top may find a match at the top itself; any other search first steps
  // back one character, or forward over the string's length, to get past the last match.
  if (!(withDialog && start == top_)) {
    // A repeated search starts past the match it found last.
    file_.Seek(start);
    if (options.reverse) {
      // At the start of the file the step back fails and the start stays.
      if (file_.PrevChar() < 0) file_.Seek(start);
    } else {
      for (int i = 0; i < g_viewerSearchString.Length(); ++i)
        if (file_.NextChar() < 0) break;
    }
    start = file_.Position();
  }

  int64_t found;
  {
    // The window shows while SearchFile runs and goes when the block ends, before any message or
    // redraw; the search can be cancelled.
    Win window(24, 3, Colour(kColourMessages), Westring());
    window.Show();
    window.WriteCentred(0, Westring(L"Searching..."));
    OperationScope scope;
    found = SearchFile(file_, start, g_viewerSearchString, options, [] { return OperationCancelled(); });
  }
  if (found == kSearchCancelled) {
    Redraw();
    return;
  }
  if (found < 0) {
    MessageBox(Westring(L"Search"), Westring(L"String not found"));
    Redraw();
    return;
  }
  // The mark spans as many characters as the search string.
  file_.Seek(found);
  for (int i = 0; i < g_viewerSearchString.Length(); ++i)
    if (file_.NextChar() < 0) break;
  ShowMatch(found, file_.Position());
  Redraw();
}

// Line numbers count from 1, so 1 or less leaves the top at the file's start. Cancelling is
// checked every 1024 lines.
void TextViewer::GotoLine() {
  int line = 0;
  if (!AskGotoLine(line)) {
    Redraw();
    return;
  }
  int64_t p = 0;
  int64_t counted = 1;
  {
    OperationScope scope;
    for (int64_t i = 1; i < line; ++i) {
      if (i % 1024 == 0 && OperationCancelled()) {
        Redraw();
        return;
      }
      const int64_t next = lines_.NextLineStart(p);
      // A line start at or past the size counts as no line, and the message gives the lines
      // counted.
      if (next <= p || next >= file_.Size()) {
        MessageBox(Westring(L"Goto Line"),
                   Westring(Estring::Printf("Only %lld lines in this file", static_cast<long long>(counted)).c_str()));
        Redraw();
        return;
      }
      p = next;
      ++counted;
    }
  }
  Moved();
  top_ = p;
  topRow_ = 0;
  Redraw();
}

void TextViewer::GotoOffset() {
  int64_t offset = 0;
  if (!AskGotoOffset(offset)) {
    Redraw();
    return;
  }
  // Probing first lets a grown file take the offset.
  ProbeSize();
  if (offset >= file_.Size()) {
    MessageBox(Westring(L"Goto Offset"),
               Westring(Estring::Printf("Only %lld bytes in this file", static_cast<long long>(file_.Size())).c_str()));
    Redraw();
    return;
  }
  Moved();
  // Hex mode puts the offset at the top exactly; text mode marks the character there.
  if (hexMode_) {
    top_ = offset;
  } else {
    const int64_t at = lines_.AlignToChar(offset);
    file_.Seek(at);
    file_.NextChar();
    const int64_t end = file_.Position();
    ShowMatch(at, end);
    // The line itself comes first, without the search's context above it.
    top_ = lines_.LineContaining(at);
    // Wrapped, the top row is the row that holds the character.
    topRow_ = Wrapped() ? CellColumn(top_, at) / std::max(1, width_) : 0;
  }
  Redraw();
}

// ---------------------------------------------------------------------------
// Modes

void TextViewer::ToggleWrap() {
  // Hex mode ignores it; the wrap setting is global, so it carries over to later views.
  if (hexMode_) return;
  g_settings.viewerWrap = !g_settings.viewerWrap;
  wrapToggled_ = true;
  hscroll_ = 0;
  topRow_ = 0;
  Redraw();
}

void TextViewer::ToggleHex() {
  // Leaving hex mode, a top inside a line or inside a character goes back to the line's start.
  hexMode_ = !hexMode_;
  if (!hexMode_) {
    // A hex top may fall inside a line, or inside a character.
    top_ = lines_.AlignToChar(top_);
    file_.Seek(top_);
    const int before = file_.PrevChar();
    if (before >= 0 && before != '\r' && before != '\n') top_ = lines_.LineContaining(top_);
  }
  topRow_ = 0;
  Redraw();
}

void TextViewer::ToggleHighlight() {
  // States are dropped either way; a syntax that fails to load leaves highlighting off.
  ForgetStates();
  if (highlight_) {
    highlight_ = false;
    syntax_.Clear();
  } else {
    highlight_ = LoadSyntaxForFile(syntax_, name_);
  }
  Redraw();
}

void TextViewer::EncodingChanged() {
  // The byte offsets of lines and colour states no longer fit the new decoding, so all are dropped
  // and the top is realigned to a character.
  lines_.Forget();
  ForgetStates();
  if (!hexMode_) top_ = lines_.AlignToChar(top_);
  topRow_ = 0;
  Redraw();
}

void TextViewer::NextTranslation() {
  // Only a file read by code page can change it. An invalid entry shows an error, yet the returned
  // code page is still applied, and it becomes the global one that later files open with.
  if (file_.Kind() != EncodingKind::CodePage) return;
  bool invalid = false;
  const int codePage = NextTranslationCodePage(g_settings.translateCP, g_translationIndex, invalid);
  if (invalid) MessageBox(Westring(L"Error"), Westring(L"Invalid code page"), kAnswersOk, kMessageError);
  g_translationCodePage = codePage;
  file_.SetCodePage(codePage);
  EncodingChanged();
}

void TextViewer::CodePageList() {
  Estring list = g_settings.translateCP;
  if (!AskCodePageList(list)) {
    Redraw();
    return;
  }
  // A new list starts from its first entry and switches the file to code-page decoding, so
  // NextTranslation acts on it.
  g_settings.translateCP = list;
  g_translationIndex = 0;
  file_.SetKind(EncodingKind::CodePage);
  NextTranslation();
}

void TextViewer::SelectEncoding() {
  EncodingKind kind = file_.Kind();
  int codePage = ResolveCodePage(file_.CodePage());
  bool bom = file_.HasBom();
  CFormatSelectDlg dialog(Westring(L"Select File Encoding"), kind, codePage, bom);
  // The dialog edits kind and codePage in place; any result other than 13 leaves the encoding
  // unchanged.
  if (dialog.Execute() != 13) {
    Redraw();
    return;
  }
  dialog.Hide();
  file_.SetKind(kind);
  // The default code page is stored as 0.
  file_.SetCodePage(codePage == DefaultCodePage() ? 0 : codePage);
  EncodingChanged();
}

void TextViewer::StartFollowing() {
  // Already following does nothing; otherwise it jumps to the end and Run keeps it there.
  if (following_) return;
  following_ = true;
  GoEnd();
}

void TextViewer::EditHere() {
  // Without the hook nothing happens; otherwise Close saves the status record before the hook gets
  // the file name and top offset.
  if (!g_viewerEditHook) return;
  const Westring name = name_;
  const int64_t top = top_;
  Close();
  g_viewerEditHook(name, top);
}

// ---------------------------------------------------------------------------
// Keys and the mouse

bool TextViewer::HandleKey(KeyCode key, const MouseEvent& mouse) {
  // Returns false to make Run return exitKey_. Esc first ends follow mode; F3, F10 and termination
  // leave as Esc; Alt+Up and Alt+Down are returned as they are. '/' and '?' also set the saved
  // search direction.
  switch (key) {
    case KC_ESC:
      if (following_) {
        following_ = false;
        Redraw();
        return true;
      }
      exitKey_ = KC_ESC;
      return false;
    case KC_F3:
    case KC_F10:
    case KC_TERMINATE:
      exitKey_ = KC_ESC;
      return false;
    case kAltF4:
    case kShiftF4:
      if (!g_viewerEditHook) return true;
      EditHere();
      exitKey_ = KC_ESC;
      return false;
    case kAltUp:
    case kAltDown:
      exitKey_ = key;
      return false;
    case KC_F1:
      ShowHelpTopic(2);
      Redraw();
      return true;
    case KC_F2:
      ToggleWrap();
      return true;
    case KC_F4:
      ToggleHex();
      return true;
    case KC_F7:
      Search(true, false);
      return true;
    case L'/':
      g_viewerSearchOptions.reverse = false;
      Search(true, false);
      return true;
    case L'?':
      g_viewerSearchOptions.reverse = true;
      Search(true, false);
      return true;
    case kShiftF7:
      Search(false, false);
      return true;
    case kAltF7:
      Search(false, true);
      return true;
    case KC_F8:
    case KC_HOME:
    case KC_CTRL_PGUP:
      GoHome();
      return true;
    case KC_F9:
    case KC_END:
    case KC_CTRL_PGDN:
      GoEnd();
      return true;
    case KC_UP:
      LineUp();
      return true;
    case KC_DOWN:
      LineDown();
      return true;
    case KC_PGUP:
      PageUp();
      return true;
    case KC_PGDN:
    case L' ':
      PageDown();
      return true;
    case KC_LEFT:
      Horizontal(-4);
      return true;
    case KC_RIGHT:
      Horizontal(4);
      return true;
    case KC_CTRL_LEFT:
      Horizontal(-40);
      return true;
    case KC_CTRL_RIGHT:
      Horizontal(40);
      return true;
    case kAltL:
      GotoLine();
      return true;
    case kAltO:
      GotoOffset();
      return true;
    case kAltF:
      StartFollowing();
      return true;
    case kAltC:
      CodePageList();
      return true;
    case kAltT:
      NextTranslation();
      return true;
    case kAltE:
      SelectEncoding();
      return true;
    case kAltH:
      ToggleHighlight();
      return true;
    case kCtrlL:
      Redraw();
      return true;
    case KC_MOUSE:
      return HandleMouse(mouse);
    default:
      // Alt+1 to Alt+8 set the tab width from 1 to 8; topRow_ is reset because the rows of a line
      // change.
      if (key >= kAlt1 && key <= kAlt8) {
        g_settings.tabWidth = int(key - kAlt1) + 1;
        topRow_ = 0;
        Redraw();
      }
      return true;
  }
}

// The wheel moves three lines; a press on the bottom row goes to the key bar. In the text area the
// top and bottom thirds scroll up and down and the left and right thirds of the middle scroll
// sideways, by pages or big steps with the right button; the centre does nothing.
bool TextViewer::HandleMouse(const MouseEvent& mouse) {
  CConsole& console = *g_console;
  if (mouse.kind == MouseEvent::kWheel) {
    for (int i = 0; i < 3; ++i) HandleKey(mouse.wheel > 0 ? KC_UP : KC_DOWN, MouseEvent());
    return true;
  }
  const bool press = mouse.kind == MouseEvent::kLeftPress || mouse.kind == MouseEvent::kRightPress;
  const bool button = press || mouse.kind == MouseEvent::kLeftDrag || mouse.kind == MouseEvent::kRightDrag ||
                      mouse.kind == MouseEvent::kLeftDoubleClick;
  if (!button) return true;
  if (mouse.line == console.Lines() - 1) {
    if (!press) return true;
    const KeyCode key = keyBar_.KeyAt(mouse.column);
    // A place without a label is ignored; a label's key returns as HandleKey does, so Quit leaves
    // the viewer.
    return key == KC_NONE || HandleKey(key, MouseEvent());
  }
  const int row = mouse.line - 1;
  if (row < 0 || row >= height_) return true;
  const bool doubled = mouse.kind == MouseEvent::kRightPress || mouse.kind == MouseEvent::kRightDrag;
  KeyCode move = KC_NONE;
  if (row < height_ / 3) {
    move = doubled ? KC_PGUP : KC_UP;
  } else if (row >= height_ - height_ / 3) {
    move = doubled ? KC_PGDN : KC_DOWN;
  } else if (mouse.column < width_ / 3) {
    move = doubled ? KC_CTRL_LEFT : KC_LEFT;
  } else if (mouse.column >= width_ - width_ / 3) {
    move = doubled ? KC_CTRL_RIGHT : KC_RIGHT;
  }
  if (move == KC_NONE) return true;
  // The movement repeats until the next event, which is then handled as
  // usual.
  for (int repetition = 1;; ++repetition) {
    HandleKey(move, MouseEvent());
    int wait = std::max(0, g_settings.scrollDelay);
    // Holding the right button waits 200 more after the second step.
    if (repetition == 2 && mouse.kind == MouseEvent::kRightPress) wait += 200;
    MouseEvent next;
    // Any event while waiting is stored for Run, which handles it next without waiting.
    const KeyCode key = GetKey(&next, wait);
    if (key != KC_NONE) {
      pending_ = true;
      pendingKey_ = key;
      pendingMouse_ = next;
      return true;
    }
  }
}
