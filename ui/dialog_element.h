#pragma once
// The base of every dialog control. A control is created with new against
// its dialog, which takes it at the next free index and owns it from then
// on; the control edits a variable that its creator owns.

#include "console/cell.h"
#include "console/key_codes.h"
#include "core/westring.h"
#include "ui/dialog_event.h"
#include "ui/hot_key_label.h"

class Dialog;

enum ElementType {
  kElementStaticText = 0,
  kElementStringField = 1,
  kElementIntegerField = 5,
  kElementPushButton = 6,
  kElementRadioButton = 7,
  kElementCheckBox = 8,
  kElementCheckBox3S = 9,
  kElementListBox = 10,
  kElementColourSelector = 11,
  kElementExitKey = 12,
  kElementProgressIndicator = 13,
};

// The group argument of every control: join the group of the element
// before, open a new group, or open one whose leader always takes the focus
// when Tab enters it (instead of the member focused last).
enum GroupMode { kSameGroup = 0, kNewGroup = 1, kNewGroupFocusFirst = 2 };

class DialogElement {
 public:
  // column and line are relative to the dialog's client origin.
  DialogElement(Dialog* dialog, int column, int line, int group);
  virtual ~DialogElement() = default;
  DialogElement(const DialogElement&) = delete;
  DialogElement& operator=(const DialogElement&) = delete;

  // Mouse positions are relative to the client origin. True when consumed.
  virtual bool HandleEvent(UIEvent& event) { return false; }
  // What the element's hot key does; the base gives it the focus.
  virtual void Activate();
  virtual int GetType() const = 0;
  // Called by Dialog::SetFocus, which redraws the element afterwards.
  virtual void SetFocused(bool focused) {}
  virtual void Draw() {}
  // Stores the edited value into the bound variable (fields).
  virtual void Commit() {}

  Dialog* GetDialog() const noexcept { return dialog_; }
  int Index() const noexcept { return index_; }
  int Column() const noexcept { return column_; }
  int Line() const noexcept { return line_; }
  void MoveTo(int column, int line) noexcept {
    column_ = column;
    line_ = line;
  }
  int GroupLeader() const noexcept { return leader_; }
  // Meaningful in a leader: the member that had the focus last.
  int LastFocused() const noexcept { return lastFocused_; }
  void SetLastFocused(int index) noexcept { lastFocused_ = index; }
  bool FocusFirst() const noexcept { return focusFirst_; }
  bool IsEnabled() const noexcept { return enabled_; }
  // Redraws; a disabled focused element loses the focus in the next round
  // of the dialog loop.
  void SetEnabled(bool enabled);
  KeyCode HotKey() const noexcept { return hotKey_; }
  bool IsFocused() const noexcept;

 protected:
  // Strips the '_' mark and enters the marked letter in the dialog's
  // hot-key table for this element.
  HotKeyLabel TakeLabel(const Westring& label);
  // Draws a label at client coordinates with its marked letter highlighted.
  void DrawLabel(int column, int line, const HotKeyLabel& label, Attribute attr) const;
  void Redraw() const;
  // Client coordinates on this element's line within [column, column + width).
  bool Hit(const UIEvent& event, int column, int width) const noexcept {
    return event.line == line_ && event.column >= column && event.column < column + width;
  }
  // The dialog colour for this state: disabled controls are greyed.
  Attribute LabelAttr() const;

  Dialog* dialog_;
  int index_;
  int column_;
  int line_;
  int leader_;
  int lastFocused_;
  bool enabled_ = true;
  KeyCode hotKey_ = 0;
  bool focusFirst_ = false;
};
