/*
 * Edits one line of at most kMaxLength characters. text_ holds the characters, cursor_ is an
 * insertion index from 0 to the length, and scroll_ is the first character shown. The editing
 * methods only move cursor_; Draw alone changes scroll_ and clamps it to the text.
 */
#include "app/command_line.h"

#include <algorithm>

#include "console/console.h"
#include "encoding/word_char.h"

void CommandLine::SetText(const Westring& text) {
  // Longer text is cut to kMaxLength characters. The cursor goes to the end, and scroll_ is left
  // for Draw to correct.
  text_ = text.Left(kMaxLength);
  cursor_ = text_.Length();
}

void CommandLine::SetText(const Westring& text, int cursor) {
  SetText(text);
  cursor_ = std::max(0, std::min(cursor, text_.Length()));
}

void CommandLine::Clear() {
  text_ = Westring();
  cursor_ = 0;
  scroll_ = 0;
}

bool CommandLine::InsertCharacter(wchar_t ch) {
  if (text_.Length() >= kMaxLength) return false;
  text_.Insert(cursor_, ch);
  ++cursor_;
  return true;
}

bool CommandLine::Paste(const Westring& text) {
  // This refuses a result over kMaxLength. With 500 characters, a paste of 11 fits (511), while a
  // paste of 12 is refused whole and nothing is inserted.
  if (text_.Length() + text.Length() >= kMaxLength + 1) return false;
  text_.Insert(cursor_, text);
  cursor_ += text.Length();
  return true;
}

int CommandLine::WordLeft() const {
  const wchar_t* s = text_.c_str();
  // This skips the separators left of the cursor, then the word before them. In "ab  cd" it gives
  // 4 from 6, and 0 from 4.
  int i = cursor_;
  while (i > 0 && !IsWordChar(s[i - 1])) --i;
  while (i > 0 && IsWordChar(s[i - 1])) --i;
  return i;
}

int CommandLine::WordRight(bool briefWordRight) const {
  const wchar_t* s = text_.c_str();
  const int n = text_.Length();
  int i = cursor_;
  // In "ab  cd" from 0, brief mode stops at 2, the end of "ab"; the other mode goes on to 4, the
  // start of "cd".
  if (briefWordRight) {
    // Past the separators, then the next word: to the end of that word.
    while (i < n && !IsWordChar(s[i])) ++i;
    while (i < n && IsWordChar(s[i])) ++i;
  } else {
    // Past the rest of this word and the separators: to the next word.
    while (i < n && IsWordChar(s[i])) ++i;
    while (i < n && !IsWordChar(s[i])) ++i;
  }
  return i;
}

bool CommandLine::HandleEditingKey(KeyCode key, bool briefWordRight) {
  switch (key) {
    case KC_BACKSPACE:
      if (cursor_ > 0) {
        text_.Remove(cursor_ - 1, 1);
        --cursor_;
      }
      return true;
    case KC_LEFT:
      if (cursor_ > 0) --cursor_;
      return true;
    case KC_RIGHT:
      if (cursor_ < text_.Length()) ++cursor_;
      return true;
    case KC_CTRL_HOME:
      cursor_ = 0;
      return true;
    case KC_CTRL_END:
      cursor_ = text_.Length();
      return true;
    case KC_CTRL_LEFT:
      cursor_ = WordLeft();
      return true;
    case KC_CTRL_RIGHT:
      cursor_ = WordRight(briefWordRight);
      return true;
    case KC_CTRL_DELETE: {
      const int end = WordRight(briefWordRight);
      text_.Remove(cursor_, end - cursor_);
      return true;
    }
    default:
      return false;
  }
}

int CommandLine::Draw(CConsole& console, int row, const Westring& prompt, uint8_t attr) {
  const int columns = console.Columns();
  const int room = std::max(1, columns - prompt.Length());
  if (cursor_ < scroll_) scroll_ = cursor_;
  // With 80 columns and a 10-character prompt, room is 70. A cursor at 100 with scroll 0 makes
  // scroll 31, so characters 31 to 100 show and the cursor lands in column 79.
  if (cursor_ >= scroll_ + room) scroll_ = cursor_ - room + 1;
  scroll_ = std::max(0, std::min(scroll_, text_.Length()));
  Westring line = prompt;
  line.Append(text_.Mid(scroll_, room));
  line.JustifyLeft(columns, L' ');
  console.WriteText(0, row, line, attr);
  return std::min(columns - 1, prompt.Length() + cursor_ - scroll_);
}
