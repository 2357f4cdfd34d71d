/*
 * A one-line editor working on a private copy, text_, with a cursor, an optional anchor for the
 * marked block and a scroll offset. Key and mouse handlers edit these; HandleEvent then scrolls
 * the cursor into view and redraws. Commit writes the copy to the variable and reports it to a
 * process-wide recorder, and a process-wide opener shows the history list. IntegerField refuses
 * non-digit characters and commits a clamped int after every consumed event.
 */
#include "ui/string_field.h"

#include <stdlib.h>

#include <algorithm>
#include <climits>

#include "console/console.h"
#include "core/estring.h"
#include "encoding/word_char.h"
#include "ui/dialog.h"

namespace {

constexpr KeyCode KC_CTRL_C = 0x03, KC_CTRL_Q = 0x11, KC_CTRL_V = 0x16, KC_CTRL_X = 0x18;
constexpr KeyCode KC_CTRL_BACKSPACE = 0x7F;
constexpr KeyCode KC_ALT_DOWN = 0x100A0;
constexpr KeyCode KC_SHIFT_LEFT = 0x3004B, KC_SHIFT_RIGHT = 0x3004D, KC_SHIFT_HOME = 0x30047,
                  KC_SHIFT_END = 0x3004F, KC_CTRL_SHIFT_LEFT = 0x30073, KC_CTRL_SHIFT_RIGHT = 0x30074;

// Function-local statics, so both hooks exist on first use and are shared by every field.
StringField::HistoryOpener& Opener() {
  static StringField::HistoryOpener opener;
  return opener;
}

StringField::HistoryRecorder& Recorder() {
  static StringField::HistoryRecorder recorder;
  return recorder;
}

// The character a key stands for after Ctrl+Q, or 0.
wchar_t LiteralCharacter(KeyCode code) {
  // Ordinary codes pass through unchanged, so Ctrl+Q can insert control codes such as Ctrl+C's
  // that otherwise act as commands.
  if (code >= 1 && code < kExtended) return wchar_t(code);
  switch (code) {
    case KC_BACKSPACE:
      return 8;
    case KC_CTRL_I:
      return 9;
    case KC_CTRL_M:
      return 13;
    default:
      return 0;
  }
}

}  // namespace

void StringField::SetHistoryOpener(HistoryOpener opener) { Opener() = std::move(opener); }
void StringField::SetHistoryRecorder(HistoryRecorder recorder) { Recorder() = std::move(recorder); }

StringField::StringField(Dialog* dialog, int column, int line, int group, Westring* variable, int width,
                         int maxLength, int history)
    : DialogElement(dialog, column, line, group),
      variable_(variable),
      width_(std::max(1, width)),
      maxLength_(std::max(0, maxLength)),
      history_(history) {
  SetText(variable ? *variable : Westring());
}

void StringField::SetText(const Westring& text) {
  text_ = text;
  // Cutting here keeps the length within maxLength_ from the start, a limit Insert relies on.
  if (text_.Length() > maxLength_) text_.Truncate(maxLength_);
  cursor_ = text_.Length();
  anchor_ = -1;
  scroll_ = 0;
  fresh_ = true;
  KeepCursorVisible();
  Redraw();
}

int StringField::BlockStart() const noexcept { return HasBlock() ? std::min(anchor_, cursor_) : cursor_; }
int StringField::BlockEnd() const noexcept { return HasBlock() ? std::max(anchor_, cursor_) : cursor_; }

void StringField::Commit() {
  if (variable_) *variable_ = text_;
  if (HasHistory() && !text_.IsEmpty() && Recorder()) Recorder()(history_, text_);
}

void StringField::SetFocused(bool focused) {
  if (!focused) dragging_ = false;
}

bool StringField::HandleEvent(UIEvent& event) {
  bool consumed = false;
  if (event.kind == UIEvent::kKey) {
    consumed = HandleKey(event.code);
  } else if (event.IsMouse()) {
    consumed = HandleMouse(event);
  }
  if (consumed) {
    KeepCursorVisible();
    Redraw();
  }
  return consumed;
}

bool StringField::HandleKey(KeyCode code) {
  // After Ctrl+Q, a key that has a literal character is inserted whatever it is; a key without one
  // falls through and is handled as usual.
  if (literalNext_) {
    literalNext_ = false;
    if (const wchar_t c = LiteralCharacter(code)) {
      Insert(Westring(c, 1));
      return true;
    }
  }
  // fresh_ is cleared here and put back for Ctrl+Q, copy, paste, the grey keys, Alt+Down and plain
  // characters, so that Insert still sees it. Moving the cursor or erasing first makes later
  // typing edit the old text instead of replacing it.
  const bool fresh = fresh_;
  fresh_ = false;
  switch (code) {
    case KC_CTRL_Q:
      literalNext_ = true;
      fresh_ = fresh;
      return true;
    case KC_LEFT:
    case KC_SHIFT_LEFT:
      MoveCursor(std::max(0, cursor_ - 1), code == KC_SHIFT_LEFT);
      return true;
    case KC_RIGHT:
    case KC_SHIFT_RIGHT:
      MoveCursor(std::min(text_.Length(), cursor_ + 1), code == KC_SHIFT_RIGHT);
      return true;
    case KC_HOME:
    case KC_SHIFT_HOME:
      MoveCursor(0, code == KC_SHIFT_HOME);
      return true;
    case KC_END:
    case KC_SHIFT_END:
      MoveCursor(text_.Length(), code == KC_SHIFT_END);
      return true;
    case KC_CTRL_LEFT:
    case KC_CTRL_SHIFT_LEFT:
      MoveCursor(WordLeft(cursor_), code == KC_CTRL_SHIFT_LEFT);
      return true;
    case KC_CTRL_RIGHT:
    case KC_CTRL_SHIFT_RIGHT:
      MoveCursor(WordRight(cursor_), code == KC_CTRL_SHIFT_RIGHT);
      return true;
    case KC_BACKSPACE:
      if (!EraseBlock() && cursor_ > 0) Erase(cursor_ - 1, cursor_);
      return true;
    case KC_DELETE:
      if (!EraseBlock() && cursor_ < text_.Length()) Erase(cursor_, cursor_ + 1);
      return true;
    case KC_CTRL_BACKSPACE:
      Erase(WordLeft(cursor_), cursor_);
      return true;
    case KC_CTRL_DELETE:
      Erase(cursor_, WordRight(cursor_));
      return true;
    case KC_CTRL_C:
    case KC_CTRL_INSERT:
      CopyBlock();
      fresh_ = fresh;
      return true;
    case KC_CTRL_X:
    case KC_SHIFT_DELETE:
      CopyBlock();
      EraseBlock();
      return true;
    case KC_CTRL_V:
    case KC_SHIFT_INSERT:
      fresh_ = fresh;
      Paste();
      return true;
    case KC_GREY_PLUS:
    case KC_GREY_MINUS:
    case KC_GREY_STAR:
      fresh_ = fresh;
      Insert(Westring(wchar_t(code & 0xFF), 1));
      return true;
    case KC_ALT_DOWN:
      fresh_ = fresh;
      return OpenHistory();
    default:
      break;
  }
  fresh_ = fresh;
  if (code >= 32 && code < kExtended) {
    Insert(Westring(wchar_t(code), 1));
    return true;
  }
  return false;
}

bool StringField::HandleMouse(const UIEvent& event) {
  const bool inField = Hit(event, column_, width_);
  switch (event.kind) {
    case UIEvent::kLeftPress:
    case UIEvent::kLeftDoubleClick:
      // A click in the column right of the field opens the history. The field is focused first; if
      // the focus is refused, the click is consumed without opening anything.
      if (Hit(event, column_ + width_, 1) && HasHistory() && Opener()) {
        dialog_->SetFocus(index_);
        return IsFocused() ? OpenHistory() : true;
      }
      if (!inField) return false;
      dialog_->SetFocus(index_);
      if (!IsFocused()) return true;
      fresh_ = false;
      // Maps a screen column to a text index: with scroll 5, a click 3 cells in gives index 8,
      // clamped to the text length. The anchor starts there, so a drag marks from it.
      cursor_ = std::min(text_.Length(), scroll_ + event.column - column_);
      anchor_ = cursor_;
      dragging_ = true;
      return true;
    case UIEvent::kLeftDrag:
      if (!dragging_) return false;
      // A drag left of the field clamps to 0 and a drag right of it to the text end; the anchor
      // stays where the press put it.
      cursor_ = std::max(0, std::min(text_.Length(), scroll_ + event.column - column_));
      return true;
    case UIEvent::kLeftRelease:
      if (!dragging_) return inField;
      dragging_ = false;
      return true;
    default:
      return inField;
  }
}

bool StringField::Insert(const Westring& text) {
  if (fresh_) {
    // The owner's text goes as a whole at the first insertion.
    if (text.Length() > maxLength_) return false;
    text_.Clear();
    cursor_ = 0;
    anchor_ = -1;
    fresh_ = false;
  }
  const int blockLength = BlockEnd() - BlockStart();
  // The check counts the block as already removed: with maxLength 10, a 10-character text with 3
  // marked, inserting 2 gives 9 and is allowed.
  if (text_.Length() - blockLength + text.Length() > maxLength_) return false;
  EraseBlock();
  text_.Insert(cursor_, text);
  cursor_ += text.Length();
  return true;
}

void StringField::Erase(int from, int to) {
  anchor_ = -1;
  if (to <= from) return;
  text_.Remove(from, to - from);
  cursor_ = from;
}

bool StringField::EraseBlock() {
  if (!HasBlock()) {
    // Also clears an anchor equal to the cursor, so that a later Shift move starts a new block at
    // the cursor.
    anchor_ = -1;
    return false;
  }
  Erase(BlockStart(), BlockEnd());
  return true;
}

void StringField::MoveCursor(int position, bool extend) {
  if (!extend) {
    anchor_ = -1;
  } else if (anchor_ < 0) {
    anchor_ = cursor_;
  }
  cursor_ = position;
}

void StringField::CopyBlock() const {
  if (HasBlock()) g_console->CopyToClipboard(text_.Mid(BlockStart(), BlockEnd() - BlockStart()));
}

void StringField::Paste() {
  Westring clip;
  // A failed read, or an empty first line, inserts nothing and leaves the field fresh.
  if (!g_console->GetClipboardText(clip)) return;
  // One line of it: a field holds no line breaks.
  int end = 0;
  while (end < clip.Length() && clip[end] != L'\n' && clip[end] != L'\r') ++end;
  clip.Truncate(end);
  if (!clip.IsEmpty()) Insert(clip);
}

int StringField::WordLeft(int position) const {
  int p = position;
  while (p > 0 && !IsWordChar(text_[p - 1])) --p;
  while (p > 0 && IsWordChar(text_[p - 1])) --p;
  return p;
}

int StringField::WordRight(int position) const {
  const int n = text_.Length();
  int p = position;
  while (p < n && IsWordChar(text_[p])) ++p;
  while (p < n && !IsWordChar(text_[p])) ++p;
  return p;
}

void StringField::KeepCursorVisible() {
  // The smallest scroll that shows the cursor, so that the text never jumps
  // further than it must.
  if (cursor_ < scroll_) scroll_ = cursor_;
  if (cursor_ >= scroll_ + width_) scroll_ = cursor_ - width_ + 1;
  // Text deleted at the end is not left scrolled out on the left.
  scroll_ = std::max(0, std::min(scroll_, text_.Length() + 1 - width_));
  scroll_ = std::min(scroll_, cursor_);
}

bool StringField::OpenHistory() {
  if (!HasHistory() || !Opener()) return false;
  Opener()(*this);
  return true;
}

void StringField::Draw() {
  const Attribute attr = dialog_->GetColour(1);
  const Attribute marked = ReverseAttribute(attr);
  Westring shown = text_.Mid(scroll_, width_);
  shown.JustifyLeft(width_);
  // The block is clipped to the visible slice; when from >= to it lies wholly off screen and the
  // plain branch draws the field.
  const int from = std::max(0, BlockStart() - scroll_), to = std::min(width_, BlockEnd() - scroll_);
  if (HasBlock() && from < to) {
    dialog_->WriteText(column_, line_, shown.Left(from), attr);
    dialog_->WriteText(column_ + from, line_, shown.Mid(from, to - from), marked);
    dialog_->WriteText(column_ + to, line_, shown.Mid(to), attr);
  } else {
    dialog_->WriteText(column_, line_, shown, attr);
  }
  // The history marker goes in the column after the field, and only when that column lies inside
  // the dialog's client area.
  if (HasHistory() && Opener() && column_ + width_ < dialog_->ClientWidth())
    dialog_->WriteText(column_ + width_, line_, L"\x2193", dialog_->GetColour(0));
  if (IsFocused()) dialog_->SetCursor(column_ + cursor_ - scroll_, line_, 15);
}

IntegerField::IntegerField(Dialog* dialog, int column, int line, int group, int* variable, int width)
    : StringField(dialog, column, line, group, nullptr, width, 11), number_(variable) {
  SetText(Westring(Estring::FromLong(variable ? *variable : 0)));
}

bool IntegerField::HandleEvent(UIEvent& event) {
  // Printable codes 32..255 other than digits, '-' among them, return unconsumed before
  // StringField sees them.
  if (event.kind == UIEvent::kKey && event.code >= 32 && event.code <= 255 && !(event.code >= '0' && event.code <= '9'))
    return false;
  if (!StringField::HandleEvent(event)) return false;
  Commit();
  return true;
}

void IntegerField::Commit() {
  if (!number_) return;
  // strtol reads the leading number and gives 0 for empty or non-numeric text; the result is
  // clamped into int range where long is wider.
  const long value = strtol(Estring(Text()).c_str(), nullptr, 10);
  *number_ = int(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
}
