/*
 * Implements a scrolling list control. ListBoxBase keeps the cursor and scroll position over
 * count_ items and handles keys, type-ahead and the mouse; the derived classes only supply item
 * text from an array or a string store. Every move goes through SetCursorItem, which clamps the
 * cursor, copies it to the caller's selected variable and asks for a redraw. Draw repaints only
 * the rows that changed unless a wider change makes the whole list stale.
 */
#include "ui/list_box.h"

#include <algorithm>

#include "core/case_table.h"
#include "ui/dialog.h"

namespace {

// How often a list scrolls while the mouse is held on the line above or
// below it.
constexpr int kScrollRepeatMs = 50;

// Compares characters after CaseToLower, so "Mk" matches "mkdir". An empty prefix matches any
// text.
bool StartsWithNoCase(const Westring& text, const Westring& prefix) {
  if (text.Length() < prefix.Length()) return false;
  for (int i = 0; i < prefix.Length(); ++i)
    if (CaseToLower(text[i]) != CaseToLower(prefix[i])) return false;
  return true;
}

}  // namespace

ListBoxBase::ListBoxBase(Dialog* dialog, int column, int line, int group, int width, int height, int count,
                         int* selected, int mode)
    : DialogElement(dialog, column, line, group),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      count_(std::max(0, count)),
      selected_(selected),
      mode_(mode) {
  // Clamps the caller's starting index into range and writes it back.
  SetCursorItem(selected ? *selected : 0);
}

void ListBoxBase::StoreSelection() {
  if (selected_) *selected_ = CursorItem();
}

void ListBoxBase::SetItemCount(int count) {
  const int cursor = CursorItem();
  count_ = std::max(0, count);
  dirty_ = true;
  // Pulls top_ back so the last page stays full after the list shrinks: from 50 to 20 items with
  // height 10, top 30 becomes 10.
  top_ = std::min(top_, std::max(0, count_ - height_));
  SetCursorItem(cursor);
}

void ListBoxBase::SetCursorItem(int index) {
  // An empty list parks both top and row at 0.
  if (count_ == 0) {
    top_ = row_ = 0;
  } else {
    // The index is clamped, then the list scrolls just enough to show it: with height 10 and top
    // 0, index 15 gives top 6 and row 9.
    index = std::max(0, std::min(index, count_ - 1));
    if (index < top_) top_ = index;
    if (index >= top_ + height_) top_ = index - height_ + 1;
    row_ = index - top_;
  }
  StoreSelection();
  Redraw();
}

bool ListBoxBase::Scroll(int delta) {
  // The new top is limited to 0..count_ - height_; false means the list could not move.
  const int top = std::max(0, std::min(top_ + delta, std::max(0, count_ - height_)));
  if (top == top_) return false;
  // The cursor moves with the page, so it keeps its row.
  const int cursor = CursorItem() + (top - top_);
  top_ = top;
  SetCursorItem(cursor);
  return true;
}

// Gaining or losing the focus starts type-ahead afresh.
void ListBoxBase::SetFocused(bool focused) { typed_.Clear(); }

void ListBoxBase::EndDialog() { dialog_->SetResult(dialog_->EnterResult()); }

bool ListBoxBase::HandleEvent(UIEvent& event) {
  if (event.kind == UIEvent::kKey) return HandleKey(event);
  if (event.IsMouse()) return HandleMouse(event);
  return false;
}

bool ListBoxBase::HandleKey(const UIEvent& event) {
  const int cursor = CursorItem();
  switch (event.code) {
    case KC_UP:
      SetCursorItem(cursor - 1);
      break;
    case KC_DOWN:
      SetCursorItem(cursor + 1);
      break;
    case KC_PGUP:
      // Page keys move top_ first so the cursor keeps its screen row where it can; SetCursorItem
      // then clamps both.
      top_ = std::max(0, top_ - height_);
      SetCursorItem(cursor - height_);
      break;
    case KC_PGDN:
      top_ = std::max(0, std::min(top_ + height_, count_ - height_));
      SetCursorItem(cursor + height_);
      break;
    case KC_HOME:
      SetCursorItem(0);
      break;
    case KC_END:
      SetCursorItem(count_ - 1);
      break;
    case KC_ENTER:
      // In this mode the key is left unconsumed, so the dialog handles Enter itself.
      if (mode_ & kListBoxEnterToDialog) return false;
      EndDialog();
      break;
    default:
      // Printable codes below kExtended, except 0x7F, feed type-ahead. Any other key goes back to
      // the dialog unconsumed.
      if ((mode_ & kListBoxTypeAhead) && event.code >= 32 && event.code < kExtended && event.code != 0x7F)
        return TypeAhead(wchar_t(event.code));
      return false;
  }
  // Any navigation key ends the typed word.
  typed_.Clear();
  return true;
}

bool ListBoxBase::TypeAhead(wchar_t c) {
  const Westring wanted = typed_ + c;
  // The search starts at the current item and wraps, so a longer prefix that still fits the
  // current item keeps it.
  const int start = std::max(0, CursorItem());
  for (int k = 0; k < count_; ++k) {
    const int index = (start + k) % count_;
    if (StartsWithNoCase(GetItemText(index), wanted)) {
      typed_ = wanted;
      SetCursorItem(index);
      return true;
    }
  }
  // No item starts so: the character is dropped and the text typed so far
  // stays, so that a typing slip does not lose the place.
  return true;
}

bool ListBoxBase::HandleMouse(const UIEvent& event) {
  const bool inColumns = event.column >= column_ && event.column < column_ + width_;
  const bool inRows = event.line >= line_ && event.line < line_ + height_;
  const bool pressed = event.kind == UIEvent::kLeftPress || event.kind == UIEvent::kLeftDoubleClick;
  // A press on the row just above or just below the list scrolls it while the button is held.
  if (inColumns && pressed && (event.line == line_ - 1 || event.line == line_ + height_)) {
    dialog_->SetFocus(index_);
    // Scrolls only if the dialog actually gave the list the focus.
    if (IsFocused()) ScrollWhilePressed(event.line < line_ ? -1 : 1);
    return true;
  }
  if (!inColumns || !inRows) return false;
  switch (event.kind) {
    case UIEvent::kLeftPress:
    case UIEvent::kLeftDoubleClick:
    case UIEvent::kLeftDrag:
      dialog_->SetFocus(index_);
      // The click is still consumed when the focus could not be taken.
      if (!IsFocused()) return true;
      typed_.Clear();
      // A row below the last item selects the last.
      SetCursorItem(top_ + event.line - line_);
      if (event.kind == UIEvent::kLeftDoubleClick) EndDialog();
      return true;
    case UIEvent::kLeftRelease:
      // A release ends the dialog only when no mode flags are set.
      if (mode_ == kListBoxPlain && IsFocused()) EndDialog();
      return true;
    default:
      // Other mouse events inside the list are consumed.
      return true;
  }
}

void ListBoxBase::ScrollWhilePressed(int direction) {
  for (;;) {
    // Once the list can scroll no further, the cursor keeps walking to the first or last item.
    if (!Scroll(direction)) SetCursorItem(CursorItem() + direction);
    UIEvent next;
    GetDialogEvent(next, kScrollRepeatMs);
    // Any event, the release included, stops the repeat, and that event is not handed on.
    if (next.kind != UIEvent::kTimeout) return;
  }
}

void ListBoxBase::DrawItem(int row, int index, Attribute attr) {
  // Rows past the end draw as blanks padded to the width.
  Westring text = index >= 0 && index < count_ ? GetItemText(index) : Westring();
  text.JustifyLeft(width_);
  dialog_->WriteText(column_, line_ + row, text, attr);
}

void ListBoxBase::Draw() {
  const bool focused = IsFocused();
  const int cursor = CursorItem();
  // The cursor row uses colour 2 while focused and colour 1 otherwise.
  const Attribute normal = dialog_->GetColour(0), highlight = dialog_->GetColour(focused ? 2 : 1);
  auto drawRow = [&](int row) {
    const int index = top_ + row;
    DrawItem(row, index < count_ ? index : -1, index == cursor ? highlight : normal);
  };
  // The list is repainted in full after a change of items, scroll, focus or the dialog's draw
  // count; otherwise only the old and new cursor rows are redrawn.
  if (dirty_ || drawnTop_ != top_ || drawnFocused_ != focused || drawnDialogCount_ != dialog_->DrawCount()) {
    for (int row = 0; row < height_; ++row) drawRow(row);
  } else if (drawnCursor_ != cursor) {
    // The old cursor row is redrawn only if it is still visible.
    if (drawnCursor_ >= top_ && drawnCursor_ < top_ + height_) drawRow(drawnCursor_ - top_);
    if (cursor >= 0) drawRow(cursor - top_);
  }
  // Arrows in the last column say that more items lie above or below.
  if (top_ > 0) dialog_->WriteText(column_ + width_ - 1, line_, L"\x25B2", normal);
  if (top_ + height_ < count_) dialog_->WriteText(column_ + width_ - 1, line_ + height_ - 1, L"\x25BC", normal);
  // The highlight marks the position, so the text cursor is hidden.
  if (focused) dialog_->HideCursor();
  dirty_ = false;
  drawnTop_ = top_;
  drawnCursor_ = cursor;
  drawnFocused_ = focused;
  drawnDialogCount_ = dialog_->DrawCount();
}

namespace {

int CountStrings(const char* const* items, int count) {
  if (!items) return 0;
  // A count of 0 or more is taken as given; a negative count counts items up to a null entry.
  if (count >= 0) return count;
  int n = 0;
  while (items[n]) ++n;
  return n;
}

}  // namespace

ListBoxString::ListBoxString(Dialog* dialog, int column, int line, int group, int width, int height,
                             const char* const* items, int count, int* selected, int mode)
    : ListBoxBase(dialog, column, line, group, width, height, CountStrings(items, count), selected, mode),
      items_(items) {}

Westring ListBoxString::GetItemText(int index) const {
  // Out-of-range indexes give empty text.
  return index >= 0 && index < ItemCount() ? Westring(items_[index]) : Westring();
}

ListBoxEstring::ListBoxEstring(Dialog* dialog, int column, int line, int group, int width, int height,
                               EstringStore* items, int* selected, int mode)
    : ListBoxBase(dialog, column, line, group, width, height, items ? items->Count() : 0, selected, mode),
      items_(items) {}

Westring ListBoxEstring::GetItemText(int index) const {
  // A null store or a null item gives empty text.
  const Estring* item = items_ ? items_->At(index) : nullptr;
  return item ? Westring(*item) : Westring();
}

ListBoxWestring::ListBoxWestring(Dialog* dialog, int column, int line, int group, int width, int height,
                                 WestringStore* items, int* selected, int mode)
    : ListBoxBase(dialog, column, line, group, width, height, items ? items->Count() : 0, selected, mode),
      items_(items) {}

Westring ListBoxWestring::GetItemText(int index) const {
  const Westring* item = items_ ? items_->At(index) : nullptr;
  return item ? *item : Westring();
}
