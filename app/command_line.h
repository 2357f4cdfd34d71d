#pragma once
// The command line under the panels: its text, cursor and horizontal scroll,
// and the editing keys it understands.

#include "console/key_codes.h"
#include "core/westring.h"

class CConsole;

class CommandLine {
 public:
  static constexpr int kMaxLength = 511;

  const Westring& Text() const { return text_; }
  int Cursor() const { return cursor_; }
  bool IsEmpty() const { return text_.IsEmpty(); }

  void SetText(const Westring& text);
  // The same with the cursor at cursor (clamped to the text).
  void SetText(const Westring& text, int cursor);
  void Clear();
  // Inserts at the cursor; false when the line is full.
  bool InsertCharacter(wchar_t ch);
  // Pastes at the cursor only when the result stays below 512 characters.
  bool Paste(const Westring& text);

  // The editing keys (BackSpace, Left, Right, Ctrl+Home, Ctrl+End,
  // Ctrl+Left, Ctrl+Right, Ctrl+Delete). Returns whether key was one.
  bool HandleEditingKey(KeyCode key, bool briefWordRight);

  // Where Ctrl+Left / Ctrl+Right go from the cursor.
  int WordLeft() const;
  int WordRight(bool briefWordRight) const;

  // Draws prompt and text on row, padded to the screen width, and returns
  // the screen column of the cursor. The text scrolls so that the cursor
  // stays visible.
  int Draw(CConsole& console, int row, const Westring& prompt, uint8_t attr);

 private:
  Westring text_;
  int cursor_ = 0;
  int scroll_ = 0;
};
