#pragma once
// A scrolling list of text items with a cursor bound to an index variable,
// and its variants over narrow strings, an EstringStore and a WestringStore.

#include "core/string_store.h"
#include "ui/dialog_element.h"

// Bits of the mode of a list box.
enum ListBoxMode {
  // Neither bit: a pick list, where a left release on an item ends the
  // dialog with its default result as a double click always does.
  kListBoxPlain = 0,
  // Typed characters move to the first item from the cursor down
  // (wrapping) that starts with the text typed so far, ignoring case; any
  // other key that moves the cursor, and any click, starts a new text.
  kListBoxTypeAhead = 1,
  // Enter is left to the dialog instead of ending it from the list.
  kListBoxEnterToDialog = 2,
};

class ListBoxBase : public DialogElement {
 public:
  // *selected is kept equal to the cursor's item (-1 while the list is
  // empty).
  ListBoxBase(Dialog* dialog, int column, int line, int group, int width, int height, int count, int* selected,
              int mode = kListBoxPlain);

  bool HandleEvent(UIEvent& event) override;
  int GetType() const override { return kElementListBox; }
  void SetFocused(bool focused) override;
  // Repaints only the rows whose highlight changed unless the list
  // scrolled or the dialog was redrawn.
  void Draw() override;
  // Draws one row (0 = the top visible row) holding item index.
  virtual void DrawItem(int row, int index, Attribute attr);
  virtual Westring GetItemText(int index) const { return Westring(); }

  int ItemCount() const noexcept { return count_; }
  // For lists whose items change: keeps the cursor inside and redraws.
  void SetItemCount(int count);
  int Top() const noexcept { return top_; }
  int CursorItem() const noexcept { return count_ > 0 ? top_ + row_ : -1; }
  // Moves the cursor, scrolling as little as needed.
  void SetCursorItem(int index);
  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }

 private:
  bool HandleKey(const UIEvent& event);
  bool HandleMouse(const UIEvent& event);
  bool TypeAhead(wchar_t c);
  // Scrolls by delta rows keeping the cursor on the same screen row where
  // it can; false when nothing moved.
  bool Scroll(int delta);
  // Pressed on the line above or below: scrolls a row at a time until the
  // next event.
  void ScrollWhilePressed(int direction);
  void EndDialog();
  void StoreSelection();

  int width_;
  int height_;
  int count_;
  int top_ = 0;  // the item on the first row
  int row_ = 0;  // the cursor's row
  int* selected_;
  int mode_;
  Westring typed_;
  // What is on the screen: a full repaint when top or the dialog's draw
  // count differ.
  int drawnTop_ = -1;
  int drawnCursor_ = -1;
  bool drawnFocused_ = false;
  unsigned drawnDialogCount_ = 0;
  bool dirty_ = true;
};

// Items: an array of count zero-terminated UTF-8 strings; count -1 reads
// up to a null pointer.
class ListBoxString : public ListBoxBase {
 public:
  ListBoxString(Dialog* dialog, int column, int line, int group, int width, int height, const char* const* items,
                int count, int* selected, int mode = kListBoxPlain);
  Westring GetItemText(int index) const override;

 private:
  const char* const* items_;
};

class ListBoxEstring : public ListBoxBase {
 public:
  ListBoxEstring(Dialog* dialog, int column, int line, int group, int width, int height, EstringStore* items,
                 int* selected, int mode = kListBoxPlain);
  Westring GetItemText(int index) const override;
  // After the store changed.
  void ItemsChanged() { SetItemCount(items_ ? items_->Count() : 0); }

 private:
  EstringStore* items_;
};

class ListBoxWestring : public ListBoxBase {
 public:
  ListBoxWestring(Dialog* dialog, int column, int line, int group, int width, int height, WestringStore* items,
                  int* selected, int mode = kListBoxPlain);
  Westring GetItemText(int index) const override;
  void ItemsChanged() { SetItemCount(items_ ? items_->Count() : 0); }

 private:
  WestringStore* items_;
};
