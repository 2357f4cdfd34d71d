#pragma once
// A one-line text editor over a Westring variable, scrolling sideways when
// the text is wider than the field.

#include <functional>

#include "ui/dialog_element.h"

class StringField : public DialogElement {
 public:
  // History kinds 0..kHistoryKinds - 1 keep a list of entries; kNoHistory
  // (and anything else out of range) keeps none.
  static constexpr int kHistoryKinds = 12;
  static constexpr int kNoHistory = 13;

  // Edits a copy of *variable (which may be null); Commit stores it back.
  // The text starts "fresh": the first insertion or paste replaces it.
  StringField(Dialog* dialog, int column, int line, int group, Westring* variable, int width, int maxLength,
              int history = kNoHistory);

  bool HandleEvent(UIEvent& event) override;
  int GetType() const override { return kElementStringField; }
  void SetFocused(bool focused) override;
  void Draw() override;
  void Commit() override;

  const Westring& Text() const noexcept { return text_; }
  // The owner fills the field: cursor at the end, fresh again.
  void SetText(const Westring& text);
  int CursorPosition() const noexcept { return cursor_; }
  int ScrollOffset() const noexcept { return scroll_; }
  bool HasBlock() const noexcept { return anchor_ >= 0 && anchor_ != cursor_; }
  int BlockStart() const noexcept;
  int BlockEnd() const noexcept;
  int Width() const noexcept { return width_; }
  int HistoryKind() const noexcept { return history_; }
  bool HasHistory() const noexcept { return history_ >= 0 && history_ < kHistoryKinds; }

  // Opens the history list of a field that has one (Alt+Down, or a click in
  // the column right of the field); the application sets the field history
  // dialog, which puts the picked entry in with SetText. None is set by
  // default.
  using HistoryOpener = std::function<void(StringField& field)>;
  static void SetHistoryOpener(HistoryOpener opener);
  // Told the text a field with a history commits, when it is not empty.
  using HistoryRecorder = std::function<void(int kind, const Westring& text)>;
  static void SetHistoryRecorder(HistoryRecorder recorder);

 protected:
  bool HandleKey(KeyCode code);
  bool HandleMouse(const UIEvent& event);

 private:
  // Replaces the block (or, while fresh, everything) with text if the
  // result fits the maximum length; false when refused.
  bool Insert(const Westring& text);
  void Erase(int from, int to);
  bool EraseBlock();
  // Cursor to position; extend marks from where the cursor was.
  void MoveCursor(int position, bool extend);
  void Paste();
  void CopyBlock() const;
  int WordLeft(int position) const;
  int WordRight(int position) const;
  void KeepCursorVisible();
  bool OpenHistory();

  Westring* variable_;
  Westring text_;
  int width_;
  int maxLength_;
  int history_;
  int cursor_ = 0;  // 0..text_.Length()
  int scroll_ = 0;  // the text index shown in the first column
  int anchor_ = -1;  // the fixed end of the block; the cursor is the moving end; -1 none
  bool literalNext_ = false;
  bool fresh_ = true;
  bool dragging_ = false;
};

// A StringField over the decimal text of an int: characters 32..255 other
// than digits are refused (left to the dialog), and every consumed event
// stores the number at once.
class IntegerField : public StringField {
 public:
  IntegerField(Dialog* dialog, int column, int line, int group, int* variable, int width);

  bool HandleEvent(UIEvent& event) override;
  int GetType() const override { return kElementIntegerField; }
  void Commit() override;

 private:
  int* number_;
};
