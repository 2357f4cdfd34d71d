#pragma once
// A modal dialog: a framed window with an ordered list of controls, a focus
// that keys and the mouse move, hot keys, and a result that ends the loop.
//
// Results: 27 cancelled (Esc, termination, a click outside), 13 or the
// default result accepted (Enter, a right click), otherwise the code of a
// push button or an exit key. 0 while running and after a time-out.

#include <utility>
#include <vector>

#include "core/mutex.h"
#include "ui/dialog_element.h"
#include "ui/dialog_event.h"
#include "ui/win.h"

// A row of buttons for AddButtons and the answer sets of message boxes; a
// table ends with code 0.
struct TButtonDef {
  int code;
  const wchar_t* label;
};

class Dialog : public Win {
 public:
  // Frame and fill in attr; colours 1 and 2 are the "Input Fields" colour.
  Dialog(int column, int line, int width, int height, Attribute attr, const Westring& title = Westring());
  // Centred, then moved down by verticalShift lines (kQuarterUp: up).
  Dialog(int width, int height, Attribute attr, const Westring& title, int verticalShift = kCentred);
  ~Dialog() override;

  // new T(this, args...): the dialog owns the element from its construction.
  template <class T, class... Args>
  T* Add(Args&&... args) {
    return new T(this, std::forward<Args>(args)...);
  }
  int ElementCount() const noexcept { return int(elements_.size()); }
  // Null out of range.
  DialogElement* Element(int index) const noexcept;

  // Returns the index of the new ExitKey.
  int AddExitKey(KeyCode code);
  // A row of push buttons: a negative column centres the row in the client
  // width, a negative line counts from the bottom (-1: the last client
  // line). Only the first button gets group; returns its index.
  int AddButtons(int column, int line, int group, const TButtonDef* table);

  int Focus() const noexcept { return focus_; }
  // Ignored out of range or when index has the focus already; the
  // CanChangeFocus hook may veto or redirect.
  void SetFocus(int index);
  // To the next enabled member of the focused group, wrapping (+1 or -1).
  void MoveInGroup(int direction);
  // To the next group with an enabled member, wrapping.
  void MoveToGroup(int direction);

  // Draws one element, or every element for a negative index; nothing while
  // the dialog is hidden.
  void Redraw(int index = -1);
  void Draw() override;
  // Commit of every element in index order; for after an accepted Run.
  void CommitAll();

  // The modal loop; shows the dialog if it is hidden, and leaves it shown.
  // timeoutMs < 0 waits without limit; a time-out returns 0.
  int Run(int timeoutMs = -1);

  void SetResult(int result) noexcept { result_ = result; }
  void SetDefaultResult(int result) noexcept { defaultResult_ = result; }
  // What Enter ends the dialog with: the default result, or 13.
  int EnterResult() const noexcept { return defaultResult_ != 0 ? defaultResult_ : 13; }
  // The first push button whose code is EnterResult(), or -1.
  int DefaultButton() const noexcept;

  // 0: the window attribute (SetColour 0 is SetAttr, and redraws); 1 and
  // 2: fields and the focused button.
  Attribute GetColour(int index) const noexcept { return index == 1 || index == 2 ? colours_[index] : Attr(); }
  void SetColour(int index, Attribute attr);

  // Held by Run while it handles one event; a thread that updates elements
  // takes it around the update.
  CMutex& Mutex() noexcept { return mutex_; }

  // The hot-key table: one lower-case letter per element, 0 for none.
  void SetHotLetter(int index, wchar_t letter);
  wchar_t HotLetter(int index) const noexcept;
  // The element a key that no element consumed activates, or -1: an
  // element whose hot key is the code, then the table by the case-folded
  // code (characters), then by the event's character (Alt+letter).
  int FindHotKey(const UIEvent& event) const;

  // The element that took the last left press while the loop runs, or -1:
  // a release chooses or toggles only the element the press went to.
  int PressedElement() const noexcept { return pressedElement_; }

  // Grows with every full redraw, so that an element drawing only what
  // changed knows when everything has to be drawn.
  unsigned DrawCount() const noexcept { return drawCount_; }

 protected:
  // May veto (false) or redirect (change newIndex) a focus move.
  virtual bool CanChangeFocus(int oldIndex, int& newIndex) { return true; }
  virtual void FocusChanged() {}

 private:
  friend class DialogElement;
  // Takes a new element at the next index; returns the index.
  int Attach(DialogElement* element);
  void RepairFocus();
  void HandleKey(UIEvent& event);
  // Returns whether an element consumed it.
  bool RouteMouse(UIEvent& event);
  bool InClient(int column, int line) const noexcept {
    return column >= 0 && column < ClientWidth() && line >= 0 && line < ClientHeight();
  }

  std::vector<DialogElement*> elements_;
  std::vector<wchar_t> hotLetters_;
  int focus_ = 0;
  int defaultResult_ = 0;
  int result_ = 0;
  Attribute colours_[3];  // [0] unused: the window attribute stands for it
  CMutex mutex_;
  unsigned drawCount_ = 0;
  int pressedElement_ = -1;
};
