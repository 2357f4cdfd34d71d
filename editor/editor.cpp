/*
 * Implements CEditor: cursor movement, block marking, text changes with undo and redo,
 * syntax-state checkpoints and the key and mouse handling. Every edit goes through ReplaceText. It
 * checks the line-length limit, records an UndoItem, drops the block, and updates bookmarks and
 * syntax checkpoints through AfterChange, then empties the redo stack. HandleKey first maps keypad
 * keys and movement keys, where Shift extends the block, then dispatches commands and finally
 * types printable characters. Positions are line and character indexes, and screen columns are
 * derived from them by expanding tabs to the tab-width setting.
 */
#include "editor/editor.h"

#include <algorithm>
#include <memory>

#include "console/console.h"
#include "editor/clipboard.h"
#include "editor/editor_dialogs.h"
#include "editor/syntax_loader.h"
#include "encoding/word_char.h"
#include "settings/settings.h"
#include "ui/help.h"

namespace VKEditor {

namespace {

// Keys by their codes (console/key_codes.h has the common ones).
constexpr KeyCode kShiftF7 = 0x3005A, kShiftF10 = 0x3005D, kAltF7 = 0x1006E;
constexpr KeyCode kCtrlA = 0x01, kCtrlC = 0x03, kCtrlD = 0x04, kCtrlQ = 0x11, kCtrlV = 0x16, kCtrlW = 0x17,
                  kCtrlX = 0x18, kCtrlY = 0x19, kCtrlBackspace = 0x7F;
constexpr KeyCode kCtrlShiftU = 0x20015, kCtrlShiftL = 0x2000C, kCtrlShiftInsert = 0x30092;
constexpr KeyCode kRedo = 0x3000E;
constexpr KeyCode kAltLeft = 0x1009B, kAltRight = 0x1009D, kAltBracket = 0x1001A, kAltM = 0x10032;
constexpr KeyCode kAltComma = 0x10033, kAltPeriod = 0x10034;
constexpr KeyCode kAltL = 0x10026, kAltE = 0x10012, kAltC = 0x1002E, kAltT = 0x10014, kAltU = 0x10016,
                  kAltI = 0x10017, kAltH = 0x10023, kAltS = 0x1001F;
constexpr KeyCode kAlt1 = 0x10078, kAlt8 = 0x1007F;
constexpr KeyCode kCtrlKeypad0 = 0x40030, kCtrlShiftKeypad0 = 0x60030;
constexpr KeyCode kCtrlI = 0x10102, kCtrlM = 0x10103;

// The help topic of the editor, and of user menu files.
constexpr int kHelpTopic = 3, kMenuHelpTopic = 4;
// The syntax state is kept at every this many lines.
constexpr int kCheckpointLines = 256;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The leading blanks and tabs of a line.
int IndentLength(const wchar_t* text, int length) {
  int n = 0;
  while (n < length && IsBlank(text[n])) ++n;
  return n;
}

}  // namespace

CEditor::CEditor() {
  // Line -1 marks a bookmark as unset, and GoToBookmark ignores such entries.
  for (TTextPos& b : bookmarks_) b = TTextPos{-1, -1};
  checkpoints_.emplace_back();
}

CEditor::~CEditor() = default;

// The text counts as modified when the line-end style was changed, or when the undo stack's top
// change is not the one recorded at the last save. Undoing back to that change makes it unmodified
// again.
bool CEditor::IsModified() const noexcept { return formatChanged_ || undo_.TopId() != savedId_; }

// ------------------------------------------------------------------ view

int CEditor::TextHeight() const { return std::max(1, g_console->Lines() - 2); }

int CEditor::TextWidth() const { return std::max(1, g_console->Columns()); }

int CEditor::ColumnOf(int line, int ch) const {
  const wchar_t* text = lines_.Text(line);
  // A character index past the end of the line counts as the end.
  const int length = std::min(ch, lines_.Length(line));
  const int tab = std::max(1, g_settings.tabWidth);
  int column = 0;
  // A tab advances to the next multiple of the tab width: with width 8, a tab at column 3 goes to
  // 8, and one at column 8 goes to 16.
  for (int i = 0; i < length; ++i) column = text[i] == L'\t' ? (column / tab + 1) * tab : column + 1;
  return column;
}

int CEditor::CharAtColumn(int line, int target) const {
  const wchar_t* text = lines_.Text(line);
  const int length = lines_.Length(line);
  const int tab = std::max(1, g_settings.tabWidth);
  int column = 0;
  for (int i = 0; i < length; ++i) {
    const int next = text[i] == L'\t' ? (column / tab + 1) * tab : column + 1;
    // Returns the character whose span covers target, so a column inside a tab gives the tab
    // itself. A target beyond the text gives the line length.
    if (target < next) return i;
    column = next;
  }
  return length;
}

void CEditor::MoveCursor(TTextPos p, bool keepColumn) {
  // Every requested position is clamped to the text first, so callers may pass positions past a
  // line's end.
  cursor_ = lines_.Clamp(p);
  // Vertical moves pass keepColumn so that crossing a short line does not lose the column aimed
  // for; only other moves reset wantedColumn_.
  if (!keepColumn) wantedColumn_ = ColumnOf(cursor_.line, cursor_.ch);
  EnsureVisible();
}

void CEditor::EnsureVisible() {
  const int height = TextHeight(), width = TextWidth();
  if (cursor_.line < topLine_) topLine_ = cursor_.line;
  if (cursor_.line >= topLine_ + height) topLine_ = cursor_.line - height + 1;
  // The clamp keeps topLine_ on an existing line even after the text has shrunk.
  topLine_ = std::max(0, std::min(topLine_, lines_.Count() - 1));
  const int column = ColumnOf(cursor_.line, cursor_.ch);
  // Sideways the text jumps by a quarter of the screen, so that typing at
  // the edge does not scroll at every key.
  if (column < leftColumn_) leftColumn_ = std::max(0, column - width / 4);
  // Example: with width 80, column 100 and leftColumn_ 0, leftColumn_ becomes 100 - 80 + 1 + 20 =
  // 41, leaving the cursor at screen column 59.
  if (column >= leftColumn_ + width) leftColumn_ = column - width + 1 + width / 4;
}

void CEditor::ShowLine(int line) {
  if (line >= topLine_ && line < topLine_ + TextHeight()) return;
  // A line off the screen is brought into view with five lines of context above it.
  topLine_ = std::max(0, line - 5);
}

// ------------------------------------------------------------------ syntax

void CEditor::InvalidateSyntax(int fromLine) {
  const size_t keep = size_t(std::max(0, fromLine) / kCheckpointLines + 1);
  if (checkpoints_.size() > keep) checkpoints_.resize(keep);
}

void CEditor::SyntaxStateAt(int line, CContextStack& state) {
  // Starts from the nearest kept checkpoint at or before line. The lines in between are coloured
  // only to advance the state, and their colours are discarded.
  size_t k = std::min(size_t(line / kCheckpointLines), checkpoints_.size() - 1);
  state = checkpoints_[k];
  for (int l = int(k) * kCheckpointLines; l < line; ++l) {
    const int length = lines_.Length(l);
    colours_.resize(size_t(length) + 1);
    syntax_.ColourCharacters(lines_.Text(l), length, state, colours_.data());
    if ((l + 1) % kCheckpointLines == 0 && size_t((l + 1) / kCheckpointLines) == checkpoints_.size())
      checkpoints_.push_back(state);
  }
}

// ------------------------------------------------------------------ blocks

TBlockState CEditor::GetBlockState() const noexcept {
  TBlockState state;
  // Without a block, a default-constructed TBlockState is returned.
  if (!blockMarked_) return state;
  state.startLine = blockStart_.line;
  state.startChar = blockStart_.ch;
  state.endLine = blockEnd_.line;
  state.endChar = blockEnd_.ch;
  state.flags = cursorAtStart_ ? kBlockCursorAtStart : 0;
  return state;
}

void CEditor::SetBlockState(const TBlockState& state) noexcept {
  blockMarked_ = state.startLine >= 0;
  if (!blockMarked_) return;
  blockStart_ = lines_.Clamp(TTextPos{state.startLine, state.startChar});
  blockEnd_ = lines_.Clamp(TTextPos{state.endLine, state.endChar});
  cursorAtStart_ = (state.flags & kBlockCursorAtStart) != 0;
  // The ends are ordered so that start never follows end; which end holds the cursor is kept
  // separately in cursorAtStart_.
  if (blockEnd_ < blockStart_) std::swap(blockStart_, blockEnd_);
  // A block of zero length counts as no block.
  blockMarked_ = blockStart_ != blockEnd_;
}

void CEditor::MarkBlock(TTextPos start, TTextPos end, bool cursorAtStart) {
  blockStart_ = lines_.Clamp(start);
  blockEnd_ = lines_.Clamp(end);
  if (blockEnd_ < blockStart_) std::swap(blockStart_, blockEnd_);
  cursorAtStart_ = cursorAtStart;
  blockMarked_ = blockStart_ != blockEnd_;
}

void CEditor::ExtendBlock(TTextPos old, TTextPos now) {
  TTextPos anchor = old;
  if (blockMarked_) {
    const TTextPos moving = cursorAtStart_ ? blockStart_ : blockEnd_;
    // When the cursor was on the moving end of the block, the other end stays fixed. Otherwise the
    // old cursor position becomes the anchor of a new block.
    if (moving == old) anchor = cursorAtStart_ ? blockEnd_ : blockStart_;
  }
  // The cursor is at the block's start when it moved to before the anchor.
  MarkBlock(anchor, now, now < anchor);
}

bool CEditor::InBlock(int line, int ch) const noexcept {
  if (!blockMarked_) return false;
  const TTextPos p{line, ch};
  // The end is exclusive, so a character at blockEnd_ is not in the block.
  return blockStart_ <= p && p < blockEnd_;
}

bool CEditor::WordAt(TTextPos p, TTextPos& start, TTextPos& end) const {
  const wchar_t* text = lines_.Text(p.line);
  const int length = lines_.Length(p.line);
  int at = p.ch;
  if (at >= length || !IsWordChar(text[at])) {
    // Just after a word counts as on it.
    if (at > 0 && at <= length && IsWordChar(text[at - 1])) {
      // A position just past a word, the end of the line included, still picks that word.
      --at;
    } else {
      return false;
    }
  }
  int from = at, to = at;
  while (from > 0 && IsWordChar(text[from - 1])) --from;
  while (to < length && IsWordChar(text[to])) ++to;
  start = TTextPos{p.line, from};
  end = TTextPos{p.line, to};
  return true;
}

// ------------------------------------------------------------------ changes

bool CEditor::Fits(TTextPos from, TTextPos to, const TTextBlock& with) {
  int made = 0, replaced = 0;
  lines_.MeasureReplace(from, to, with, made, replaced);
  // Lines longer than the limit may be loaded and shortened, never made
  // longer.
  if (made <= CLineBuffer::kMaxLineLength || made <= replaced) return true;
  g_console->Beep();
  return false;
}

bool CEditor::ReplaceText(TTextPos from, TTextPos to, const TTextBlock& with, bool toEnd, const TTextPos* cursorAfter) {
  from = lines_.Clamp(from);
  to = lines_.Clamp(to);
  if (to < from) std::swap(from, to);
  // The limit is checked before an undo item is built, so a refused change leaves the text, block
  // and stacks untouched.
  if (!Fits(from, to, with)) return false;
  UndoItem* item = new UndoItem;
  item->block = GetBlockState();
  item->cursorBefore = cursor_;
  item->id = NewChangeId();
  const int linesBefore = lines_.Count();
  TTextPos end;
  if (!lines_.Replace(from, to, with, &end, &item->text)) {
    // When Replace fails, the item is freed before anything is pushed, so the undo stack never
    // holds a half-built change.
    delete item;
    ReportOutOfMemory();
    return false;
  }
  item->start = from;
  item->end = end;
  // Every edit drops the block. Indent and ChangeCase mark it again afterwards.
  blockMarked_ = false;
  AfterChange(from.line, linesBefore);
  // The cursor goes to the explicit position when one is given, otherwise to the end of the new
  // text when toEnd is set, and otherwise to the start.
  MoveCursor(cursorAfter ? *cursorAfter : toEnd ? end : from);
  // The position is recorded after MoveCursor has clamped it, so Undo can compare it with the
  // cursor exactly.
  item->cursorAfter = cursor_;
  undo_.Push(item);
  // A new change makes the undone changes unreachable, so redo is emptied.
  redo_.Clear();
  return true;
}

void CEditor::AfterChange(int fromLine, int linesBefore) {
  InvalidateSyntax(fromLine);
  // Bookmarks below a change move with their lines.
  const int delta = lines_.Count() - linesBefore;
  if (delta != 0) {
    for (TTextPos& b : bookmarks_) {
      if (b.line > fromLine) b.line = std::max(fromLine, b.line + delta);
    }
  }
}

void CEditor::InsertTyped(const Westring& text) {
  if (blockMarked_) {
    ReplaceText(blockStart_, blockEnd_, TTextBlock(text));
    return;
  }
  TTextPos to = cursor_;
  // In overstrike mode, a single typed character replaces the one under the cursor. At the end of
  // a line it is inserted instead.
  if (g_settings.overStrike && text.Length() == 1 && cursor_.ch < lines_.Length(cursor_.line)) to.ch += 1;
  ReplaceText(cursor_, to, TTextBlock(text));
}

void CEditor::NewLine() {
  // With a block marked, the break replaces the block.
  const TTextPos from = blockMarked_ ? blockStart_ : cursor_;
  TTextPos to = blockMarked_ ? blockEnd_ : cursor_;
  Westring text(L"\n");
  if (g_settings.autoIndent) {
    // The indentation of the line being split, or of the nearest line
    // above it with more than white space; the moved part's own leading
    // blanks give way to it.
    int reference = from.line;
    while (reference > 0 &&
           IndentLength(lines_.Text(reference), lines_.Length(reference)) == lines_.Length(reference))
      --reference;
    const wchar_t* line = lines_.Text(reference);
    text.Append(line, IndentLength(line, lines_.Length(reference)));
    // Blanks after the split point are swallowed, so the new line starts at the copied indentation
    // instead of adding to it.
    const wchar_t* rest = lines_.Text(to.line);
    while (to.ch < lines_.Length(to.line) && IsBlank(rest[to.ch])) ++to.ch;
  }
  ReplaceText(from, to, TTextBlock(text));
}

void CEditor::DeleteForward() {
  if (blockMarked_) {
    ReplaceText(blockStart_, blockEnd_, TTextBlock(), false);
    return;
  }
  TTextPos to = cursor_;
  if (cursor_.ch < lines_.Length(cursor_.line)) {
    to.ch += 1;
  } else if (cursor_.line + 1 < lines_.Count()) {
    // At the end of a line, deleting forward joins the next line to it; at the end of the text,
    // nothing happens.
    to = TTextPos{cursor_.line + 1, 0};
  } else {
    return;
  }
  ReplaceText(cursor_, to, TTextBlock(), false);
}

void CEditor::DeleteBackward() {
  if (blockMarked_) {
    ReplaceText(blockStart_, blockEnd_, TTextBlock(), false);
    return;
  }
  TTextPos from = cursor_;
  if (cursor_.ch > 0) {
    from.ch -= 1;
  } else if (cursor_.line > 0) {
    // At the start of a line, Backspace joins that line to the previous one, and the cursor lands
    // at the old end of the previous line.
    from = TTextPos{cursor_.line - 1, lines_.Length(cursor_.line - 1)};
  } else {
    return;
  }
  ReplaceText(from, cursor_, TTextBlock(), false);
}

void CEditor::DeleteWordForward() {
  const TTextPos to = WordRight(cursor_);
  if (to != cursor_) ReplaceText(cursor_, to, TTextBlock(), false);
}

void CEditor::DeleteWordBackward() {
  const TTextPos from = WordLeft(cursor_);
  if (from != cursor_) ReplaceText(from, cursor_, TTextBlock(), false);
}

void CEditor::DeleteLine() {
  const int line = cursor_.line;
  // After the deletion, the cursor goes to the start of the same line number.
  const TTextPos after{line, 0};
  if (line + 1 < lines_.Count()) {
    // A line that is not the last is removed together with its break.
    ReplaceText(TTextPos{line, 0}, TTextPos{line + 1, 0}, TTextBlock(), false, &after);
  } else if (lines_.Length(line) > 0) {
    // The last line has no break to remove, so only its text is emptied; an already empty last
    // line is left alone.
    ReplaceText(TTextPos{line, 0}, TTextPos{line, lines_.Length(line)}, TTextBlock(), false, &after);
  }
}

void CEditor::DuplicateLine() {
  const int line = cursor_.line;
  const TTextPos keep = cursor_;
  Westring text(L"\n");
  text.Append(lines_.Text(line), lines_.Length(line));
  // The copy goes after the line, preceded by a break, and the cursor stays where it was.
  ReplaceText(TTextPos{line, lines_.Length(line)}, TTextPos{line, lines_.Length(line)}, TTextBlock(text), true,
              &keep);
}

void CEditor::Indent(int direction) {
  int first = cursor_.line, last = cursor_.line;
  if (blockMarked_) {
    first = blockStart_.line;
    last = blockEnd_.line;
    // A block that ends at the start of a line does not include that line.
    if (blockEnd_.ch == 0 && last > first) --last;
  }
  const int width = std::max(1, g_settings.indentWidth);
  const int tab = std::max(1, g_settings.tabWidth);
  TTextBlock block = lines_.GetText(TTextPos{first, 0}, TTextPos{last, lines_.Length(last)});
  Westring text;
  std::vector<int> shift;
  bool changed = false;
  for (int line = first; line <= last; ++line) {
    const wchar_t* s = lines_.Text(line);
    const int length = lines_.Length(line);
    const int indent = IndentLength(s, length);
    int columns = 0;
    bool tabs = false;
    for (int i = 0; i < indent; ++i) {
      tabs = tabs || s[i] == L'\t';
      // Tab stops are expanded as in ColumnOf, to find the column the indentation reaches.
      columns = s[i] == L'\t' ? (columns / tab + 1) * tab : columns + 1;
    }
    Westring lead;
    // Empty lines stay empty; the others keep tabs when they had them.
    if (length > 0) {
      // Example: with indent width 4 and tab width 8, a tab plus two blanks (column 10) indented
      // once becomes column 14: one tab and six blanks. A line without tabs would get fourteen
      // blanks.
      const int wanted = std::max(0, columns + direction * width);
      int have = 0;
      if (tabs)
        for (; have + tab <= wanted; have += tab) lead.Append(L'\t');
      for (; have < wanted; ++have) lead.Append(L' ');
    } else {
      lead.Assign(s, indent);
    }
    if (line > first) text.Append(L'\n');
    text.Append(lead);
    text.Append(s + indent, length - indent);
    // shift holds each line's change in length at its start, used to move the cursor and block
    // ends on that line.
    shift.push_back(lead.Length() - indent);
    changed = changed || !lead.EqualsExact(Westring(s, indent));
  }
  // When no indentation changed, no undo item is recorded.
  if (!changed) return;
  block.text = text;
  auto moved = [&](TTextPos p) {
    // Positions inside indentation that shrank are clamped to 0.
    if (p.line >= first && p.line <= last) p.ch = std::max(0, p.ch + shift[size_t(p.line - first)]);
    return p;
  };
  const bool hadBlock = blockMarked_;
  // The new positions are computed before ReplaceText, which clears the block.
  const TTextPos start = moved(blockStart_), end = moved(blockEnd_);
  const bool atStart = cursorAtStart_;
  const TTextPos cursor = moved(cursor_);
  // If the change is refused, the block and cursor stay as they were.
  if (!ReplaceText(TTextPos{first, 0}, TTextPos{last, lines_.Length(last)}, block, true, &cursor)) return;
  if (hadBlock) MarkBlock(start, end, atStart);
}

void CEditor::ChangeCase(bool upper) {
  if (!blockMarked_) return;
  TTextBlock block = lines_.GetText(blockStart_, blockEnd_);
  if (upper) {
    block.text.ToUpper();
  } else {
    block.text.ToLower();
  }
  const TTextPos start = blockStart_, end = blockEnd_;
  const bool atStart = cursorAtStart_;
  const TTextPos cursor = cursor_;
  // Case mapping goes character for character, so start and end still bound the same text and the
  // block can be marked again.
  if (ReplaceText(start, end, block, true, &cursor)) MarkBlock(start, end, atStart);
}

void CEditor::CopyBlock() {
  if (blockMarked_) PutOnClipboard(lines_.GetText(blockStart_, blockEnd_).text);
}

void CEditor::CutBlock() {
  if (!blockMarked_) return;
  CopyBlock();
  // After the text is copied, the block is removed with the cursor left at its start.
  ReplaceText(blockStart_, blockEnd_, TTextBlock(), false);
}

void CEditor::Paste() {
  const TTextBlock block = ClipboardBlock();
  // An empty clipboard inserts nothing and records no undo item.
  if (block.text.IsEmpty()) return;
  if (blockMarked_) {
    ReplaceText(blockStart_, blockEnd_, block);
  } else {
    ReplaceText(cursor_, cursor_, block);
  }
}

void CEditor::CopyWord() {
  TTextPos start, end;
  if (WordAt(cursor_, start, end)) PutOnClipboard(lines_.GetText(start, end).text);
}

void CEditor::Undo(bool redo) {
  TUndoStack& from = redo ? redo_ : undo_;
  TUndoStack& to = redo ? undo_ : redo_;
  const UndoItem* top = from.Top();
  if (!top) return;
  // When the cursor is away from where the change left it, the first Undo press only moves the
  // cursor there, and the next press undoes the change.
  if (cursor_ != lines_.Clamp(top->cursorAfter)) {
    MoveCursor(top->cursorAfter);
    return;
  }
  const int linesBefore = lines_.Count();
  // ApplyUndoItem returns the inverse change, built with the current block state. The top item is
  // popped only after that succeeded, so a failure leaves both stacks as they were.
  UndoItem* inverse = ApplyUndoItem(lines_, *top, GetBlockState());
  if (!inverse) {
    ReportOutOfMemory();
    return;
  }
  std::unique_ptr<UndoItem> done(from.Pop());
  SetBlockState(done->block);
  // AfterChange starts at the first recorded line when the item lists lines, and otherwise at its
  // start line.
  AfterChange(done->lines.empty() ? done->start.line : done->lines.front().first, linesBefore);
  MoveCursor(done->cursorBefore);
  to.Push(inverse);
}

// ------------------------------------------------------------------ moves

TTextPos CEditor::WordRight(TTextPos p) const {
  const wchar_t* text = lines_.Text(p.line);
  const int length = lines_.Length(p.line);
  // At the end of a line, the move goes to the start of the next line; at the end of the text, it
  // stays.
  if (p.ch >= length) return p.line + 1 < lines_.Count() ? TTextPos{p.line + 1, 0} : p;
  int i = p.ch;
  // The Brief style stops at the end of the next word; the other style stops at the start of the
  // next word.
  if (g_settings.briefWordRight) {
    while (i < length && !IsWordChar(text[i])) ++i;
    while (i < length && IsWordChar(text[i])) ++i;
  } else {
    while (i < length && IsWordChar(text[i])) ++i;
    while (i < length && !IsWordChar(text[i])) ++i;
  }
  return TTextPos{p.line, i};
}

TTextPos CEditor::WordLeft(TTextPos p) const {
  // At the start of a line, the move goes to the end of the previous line.
  if (p.ch == 0) return p.line > 0 ? TTextPos{p.line - 1, lines_.Length(p.line - 1)} : p;
  const wchar_t* text = lines_.Text(p.line);
  int i = std::min(p.ch, lines_.Length(p.line));
  while (i > 0 && !IsWordChar(text[i - 1])) --i;
  while (i > 0 && IsWordChar(text[i - 1])) --i;
  return TTextPos{p.line, i};
}

void CEditor::PageUp() {
  // Successive pages overlap by two lines.
  const int step = std::max(1, TextHeight() - 2);
  topLine_ = std::max(0, topLine_ - step);
  const int line = std::max(0, cursor_.line - step);
  MoveCursor(TTextPos{line, CharAtColumn(line, wantedColumn_)}, true);
}

void CEditor::CtrlEnd() {
  // Ctrl+End goes to the end of the last line on the screen, not the end of the text.
  const int line = std::min(topLine_ + TextHeight() - 1, lines_.Count() - 1);
  MoveCursor(TTextPos{line, lines_.Length(line)});
}

void CEditor::PageDown() {
  const int step = std::max(1, TextHeight() - 2);
  const int count = lines_.Count();
  // When one more step would bring the last line on screen, the last page is shown instead.
  // topLine_ never moves backwards here.
  if (topLine_ + step + TextHeight() - 1 >= count) {
    // The last page: shown whole, the cursor on its last line.
    topLine_ = std::max(topLine_, std::max(0, count - TextHeight()));
    CtrlEnd();
    return;
  }
  topLine_ += step;
  const int line = std::min(count - 1, cursor_.line + step);
  MoveCursor(TTextPos{line, CharAtColumn(line, wantedColumn_)}, true);
}

bool CEditor::MoveKey(KeyCode key) {
  const TTextPos p = cursor_;
  switch (key) {
    case KC_LEFT:
      if (p.ch > 0) {
        MoveCursor(TTextPos{p.line, p.ch - 1});
      } else if (p.line > 0) {
        MoveCursor(TTextPos{p.line - 1, lines_.Length(p.line - 1)});
      }
      // Each movement key returns true even when the cursor could not move, so HandleKey still
      // clears or extends the block.
      return true;
    case KC_RIGHT:
      if (p.ch < lines_.Length(p.line)) {
        MoveCursor(TTextPos{p.line, p.ch + 1});
      } else if (p.line + 1 < lines_.Count()) {
        MoveCursor(TTextPos{p.line + 1, 0});
      }
      return true;
    case KC_UP:
      if (p.line > 0) MoveCursor(TTextPos{p.line - 1, CharAtColumn(p.line - 1, wantedColumn_)}, true);
      return true;
    case KC_DOWN:
      if (p.line + 1 < lines_.Count()) MoveCursor(TTextPos{p.line + 1, CharAtColumn(p.line + 1, wantedColumn_)}, true);
      return true;
    case KC_HOME:
      MoveCursor(TTextPos{p.line, 0});
      return true;
    case KC_END:
      MoveCursor(TTextPos{p.line, lines_.Length(p.line)});
      return true;
    case KC_PGUP:
      PageUp();
      return true;
    case KC_PGDN:
      PageDown();
      return true;
    case KC_CTRL_HOME:
      // Ctrl+Home goes to the top line of the screen.
      MoveCursor(TTextPos{topLine_, 0});
      return true;
    case KC_CTRL_END:
      CtrlEnd();
      return true;
    case KC_CTRL_PGUP:
      topLine_ = 0;
      MoveCursor(TTextPos{0, 0});
      return true;
    case KC_CTRL_PGDN: {
      const int last = lines_.Count() - 1;
      // The view shows the last screenful, and the cursor goes to the end of the text.
      topLine_ = std::max(0, lines_.Count() - TextHeight());
      MoveCursor(TTextPos{last, lines_.Length(last)});
      return true;
    }
    case KC_CTRL_LEFT:
      MoveCursor(WordLeft(p));
      return true;
    case KC_CTRL_RIGHT:
      MoveCursor(WordRight(p));
      return true;
    default:
      return false;
  }
}

void CEditor::MatchBracket() {
  static const wchar_t kOpen[] = L"([{<", kClose[] = L")]}>";
  const wchar_t c = lines_.Text(cursor_.line)[cursor_.ch];
  // A character of 0 is no bracket, so nothing happens.
  if (c == 0) return;
  const wchar_t* open = wcschr(kOpen, c);
  const wchar_t* close = wcschr(kClose, c);
  if (!open && !close) return;
  const bool forward = open != nullptr;
  const wchar_t same = c;
  const wchar_t other = forward ? kClose[open - kOpen] : kOpen[close - kClose];
  // The cursor's own bracket raises depth to 1 first, and the match is where depth returns to 0.
  // Example: in "(a(b)c)", starting at index 0 finds index 6.
  int depth = 0;
  int line = cursor_.line, ch = cursor_.ch;
  for (;;) {
    const wchar_t* text = lines_.Text(line);
    const int length = lines_.Length(line);
    for (; ch >= 0 && ch < length; ch += forward ? 1 : -1) {
      if (text[ch] == same) {
        ++depth;
      } else if (text[ch] == other && --depth == 0) {
        MoveCursor(TTextPos{line, ch});
        return;
      }
    }
    line += forward ? 1 : -1;
    // When no match exists before the start or end of the text, the cursor stays.
    if (line < 0 || line >= lines_.Count()) return;
    // The scan goes on from the first or last character of the next line. An empty line gives -1
    // going backwards, and the inner loop skips it.
    ch = forward ? 0 : lines_.Length(line) - 1;
  }
}

void CEditor::GoToLine() {
  const int line = AskGotoLine(lines_.Count());
  // A result of 0 or less leaves the cursor where it is.
  if (line <= 0) return;
  // The target line is shown with up to five lines of context above it.
  topLine_ = std::max(0, line - 1 - 5);
  MoveCursor(TTextPos{line - 1, 0});
}

void CEditor::GoToBookmark(int index) {
  const TTextPos b = bookmarks_[index];
  if (b.line < 0) return;
  // The block is dropped before the jump.
  ClearBlock();
  MoveCursor(b);
}

// ------------------------------------------------------------------ loop

bool CEditor::Run(int timeoutMs) {
  while (!ended_) {
    Draw();
    MouseEvent mouse;
    const KeyCode key = GetKey(&mouse, timeoutMs);
    if (key == KC_NONE) {
      // With a time limit, a wait that brought no key returns false so the caller gets control
      // back; without a limit, the loop simply waits again.
      if (timeoutMs >= 0) return false;
      continue;
    }
    HandleKey(key, mouse);
  }
  return true;
}

void CEditor::HandleKey(KeyCode key, const MouseEvent& mouse) {
  if (key == KC_TERMINATE) {
    ended_ = true;
    return;
  }
  if (key == KC_SHIFTCHANGE) return;
  if (key == KC_MOUSE) {
    HandleMouse(mouse);
    return;
  }
  if (literalNext_) {
    literalNext_ = false;
    KeyCode c = key;
    if (c == KC_BACKSPACE) c = 8;
    if (c == kCtrlI) c = 9;
    if (c == kCtrlM) c = 13;
    // A line break inside a line would come back from the file as two
    // lines: such characters are not inserted.
    if (c < 0x10000 && c != L'\r' && c != L'\n' && c != 0) {
      InsertTyped(Westring(wchar_t(c), 1));
    } else {
      g_console->Beep();
    }
    return;
  }

  const bool numLock = (mouse.shift & kShiftNumLock) != 0;
  // Ctrl with a keypad digit jumps to that bookmark when Num Lock is on, and Ctrl+Shift with a
  // digit sets it; the digit is the bookmark index.
  if (key >= kCtrlKeypad0 && key <= kCtrlKeypad0 + 9) {
    if (numLock) {
      GoToBookmark(int(key - kCtrlKeypad0));
      return;
    }
    // Without Num Lock the keypad moves, as its other legends say.
    static const KeyCode kMoves[10] = {KC_CTRL_INSERT, KC_CTRL_END, KC_NONE, KC_CTRL_PGDN, KC_CTRL_LEFT,
                                       KC_NONE, KC_CTRL_RIGHT, KC_CTRL_HOME, KC_NONE, KC_CTRL_PGUP};
    // Digits whose keypad legend is no move map to KC_NONE and do nothing.
    key = kMoves[key - kCtrlKeypad0];
    if (key == KC_NONE) return;
  } else if (key >= kCtrlShiftKeypad0 && key <= kCtrlShiftKeypad0 + 9) {
    if (numLock) {
      bookmarks_[key - kCtrlShiftKeypad0] = cursor_;
      return;
    }
    static const KeyCode kMoves[10] = {kCtrlShiftInsert, KC_CTRL_END | kShiftFlag, KC_NONE,
                                       KC_CTRL_PGDN | kShiftFlag, KC_CTRL_LEFT | kShiftFlag, KC_NONE,
                                       KC_CTRL_RIGHT | kShiftFlag, KC_CTRL_HOME | kShiftFlag, KC_NONE,
                                       KC_CTRL_PGUP | kShiftFlag};
    key = kMoves[key - kCtrlShiftKeypad0];
    if (key == KC_NONE) return;
  }

  // Movement, with Shift extending the block.
  const bool shifted = key >= kExtended && (key & kShiftFlag) != 0;
  const TTextPos old = cursor_;
  // Only extended keys carry the Shift flag as a modifier. It is removed so that MoveKey sees the
  // plain move.
  if (MoveKey(shifted ? key & ~kShiftFlag : key)) {
    if (shifted) {
      ExtendBlock(old, cursor_);
    } else {
      // A move without Shift drops the block.
      ClearBlock();
    }
    return;
  }

  switch (key) {
    case KC_ESC:
    case KC_F10:
      Quit();
      return;
    case kShiftF10:
      // Shift+F10 leaves at once when there is nothing to save; otherwise it saves and leaves only
      // when saving succeeded.
      if ((!IsModified() && !newFile_) || Save()) ended_ = true;
      return;
    case KC_F1:
      // Files whose names end in ".mnu", in any case, get the menu help topic.
      ShowHelpTopic(fileName_.FileNamePart().Right(4).CompareNoCase(L".mnu") == 0 ? kMenuHelpTopic : kHelpTopic);
      return;
    case KC_F2:
    case kAltS:
      Save();
      return;
    case KC_F3:
      SaveAs();
      return;
    case KC_F4:
    case kCtrlX:
    case KC_SHIFT_DELETE:
      CutBlock();
      return;
    case KC_F5:
    case kCtrlC:
    case KC_CTRL_INSERT:
    case kCtrlShiftInsert:
      CopyBlock();
      return;
    case KC_F6:
    case kCtrlV:
    case KC_SHIFT_INSERT:
      Paste();
      return;
    case KC_F7:
      SearchDialog(false);
      return;
    case KC_F8:
      SearchDialog(true);
      return;
    case kShiftF7:
      RepeatSearch(false);
      return;
    case kAltF7:
      RepeatSearch(true);
      return;
    case kAltComma:
      SearchWord(true);
      return;
    case kAltPeriod:
      SearchWord(false);
      return;
    case kCtrlW:
      CopyWord();
      return;
    case kCtrlA: {
      const TTextPos end = lines_.End();
      // The whole text is marked, with the cursor at its end.
      MarkBlock(TTextPos{0, 0}, end, false);
      MoveCursor(end);
      return;
    }
    case KC_CTRL_ALT_SPACE: {
      TTextPos start, end;
      if (WordAt(cursor_, start, end)) {
        MarkBlock(start, end, false);
        MoveCursor(end);
      }
      return;
    }
    case kCtrlY:
      DeleteLine();
      return;
    case kCtrlD:
      DuplicateLine();
      return;
    case KC_DELETE:
      DeleteForward();
      return;
    case KC_BACKSPACE:
      DeleteBackward();
      return;
    case KC_CTRL_DELETE:
      DeleteWordForward();
      return;
    case kCtrlBackspace:
      DeleteWordBackward();
      return;
    case KC_ALT_BACKSPACE:
      Undo(false);
      return;
    case kRedo:
      Undo(true);
      return;
    case kAltLeft:
      Indent(-1);
      return;
    case kAltRight:
      Indent(1);
      return;
    case kCtrlShiftU:
      ChangeCase(true);
      return;
    case kCtrlShiftL:
      ChangeCase(false);
      return;
    case kAltBracket:
    case kAltM:
      MatchBracket();
      return;
    case kAltL:
      GoToLine();
      return;
    case kAltE:
      SelectEncoding();
      return;
    case kAltC:
      EditCodePageList();
      return;
    case kAltT:
      NextCodePage();
      return;
    case kAltU:
      // The style toggles between LF and CR LF; any other style becomes LF.
      format_.lineEnd = format_.lineEnd == kLineEndLf ? kLineEndCrLf : kLineEndLf;
      // Every line takes the new style, odd breaks too: this is how a
      // file of mixed line ends is made uniform.
      lines_.ResetBreaks();
      // formatChanged_ makes IsModified true even though no undo item was recorded.
      formatChanged_ = true;
      return;
    case kAltI:
      g_settings.autoIndent = !g_settings.autoIndent;
      return;
    case kAltH:
      if (highlight_) {
        syntax_.Clear();
        highlight_ = false;
      } else {
        highlight_ = LoadSyntaxForFile(syntax_, fileName_);
      }
      // Highlighting was cleared or reloaded, so all checkpoints are dropped except a fresh
      // initial state.
      checkpoints_.assign(1, CContextStack());
      return;
    case KC_INSERT:
      g_settings.overStrike = !g_settings.overStrike;
      return;
    case kCtrlQ:
      literalNext_ = true;
      return;
    case KC_ENTER:
    case kCtrlM:
      NewLine();
      return;
    case KC_TAB:
      InsertTyped(Westring(L"\t"));
      return;
    case KC_GREY_PLUS:
      InsertTyped(Westring(L"+"));
      return;
    case KC_GREY_MINUS:
      InsertTyped(Westring(L"-"));
      return;
    case KC_GREY_STAR:
      InsertTyped(Westring(L"*"));
      return;
    default:
      break;
  }
  if (key >= kAlt1 && key <= kAlt8) {
    // Alt+1 to Alt+8 set the tab width to 1 through 8.
    g_settings.tabWidth = int(key - kAlt1) + 1;
    EnsureVisible();
    return;
  }
  // Any remaining key code from 32 up to 0xFFFF is typed as a character.
  if (key >= 32 && key < 0x10000 && key != kCtrlBackspace) InsertTyped(Westring(wchar_t(key), 1));
}

// ------------------------------------------------------------------ mouse

TTextPos CEditor::PositionAt(int column, int row) const {
  // Screen row 1 holds topLine_. The line is clamped to the text, and the column is offset by the
  // horizontal scroll.
  const int line = std::max(0, std::min(topLine_ + row - 1, lines_.Count() - 1));
  return TTextPos{line, CharAtColumn(line, leftColumn_ + std::max(0, column))};
}

void CEditor::HandleMouse(const MouseEvent& mouse) {
  const int bottom = g_console->Lines() - 1;
  switch (mouse.kind) {
    case MouseEvent::kWheel: {
      // Three lines a step; the cursor stays on the screen.
      const int top = std::max(0, std::min(topLine_ - 3 * mouse.wheel, lines_.Count() - 1));
      const int row = cursor_.line - topLine_;
      topLine_ = top;
      if (cursor_.line < topLine_ || cursor_.line >= topLine_ + TextHeight()) {
        const int line = std::min(lines_.Count() - 1, topLine_ + std::max(0, std::min(row, TextHeight() - 1)));
        // A cursor that left the screen keeps its screen row, clamped into the text area. It is
        // set directly rather than through MoveCursor, so EnsureVisible does not scroll the view
        // back.
        cursor_ = TTextPos{line, CharAtColumn(line, wantedColumn_)};
      }
      return;
    }
    case MouseEvent::kLeftPress:
      if (mouse.line == bottom) {
        const KeyCode key = keyBar_.KeyAt(mouse.column);
        // The labels shown are those of the modifiers held now.
        if (key != KC_NONE) {
          static const KeyCode kFirst[8] = {KC_F1, 0x10068, 0x1005E, 0, 0x30054, 0x30068, 0x3005E, 0};
          // The low three bits of the reported shift state pick the code of F1 under the modifiers
          // held. A zero entry means those modifiers have no key bar, and the click does nothing.
          const KeyCode first = kFirst[g_reportedShiftState & 7];
          // The clicked label's distance from F1 is added to that first code, giving the same
          // function key under the same modifiers.
          if (first != 0) HandleKey(first + (key - KC_F1), MouseEvent());
        }
        return;
      }
      // Clicks above the text area are ignored.
      if (mouse.line < 1) return;
      ClearBlock();
      MoveCursor(PositionAt(mouse.column, mouse.line));
      dragging_ = true;
      // dragAnchor_ holds the block's fixed end for the rest of the drag.
      dragAnchor_ = cursor_;
      return;
    case MouseEvent::kLeftDrag: {
      if (!dragging_) return;
      int row = mouse.line;
      // Past the text area the text scrolls a line towards the pointer.
      if (row < 1 && topLine_ > 0) {
        --topLine_;
        // The row is clamped into the text area, so a pointer outside it still marks up to the
        // nearest visible line.
        row = 1;
      } else if (row > TextHeight() && topLine_ + TextHeight() < lines_.Count()) {
        ++topLine_;
        row = TextHeight();
      }
      row = std::max(1, std::min(row, TextHeight()));
      const TTextPos p = PositionAt(mouse.column, row);
      MarkBlock(dragAnchor_, p, p < dragAnchor_);
      MoveCursor(p);
      return;
    }
    case MouseEvent::kLeftRelease:
      dragging_ = false;
      return;
    case MouseEvent::kLeftDoubleClick: {
      // Double clicks outside the text rows are ignored.
      if (mouse.line < 1 || mouse.line >= bottom) return;
      const TTextPos p = PositionAt(mouse.column, mouse.line);
      TTextPos start, end;
      if (WordAt(p, start, end)) {
        MarkBlock(start, end, false);
        MoveCursor(end);
      }
      // A double click ends any drag that its first press started.
      dragging_ = false;
      return;
    }
    default:
      return;
  }
}

}  // namespace VKEditor
