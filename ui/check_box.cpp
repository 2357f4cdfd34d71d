/*
 * Checkbox elements that keep their state in a value the caller owns: a bool for CheckBox, a byte
 * for CheckBox3S, drawn as a bracketed mark with a label on either side. Keys and mouse events go
 * through HandleEvent, which changes the value only through the virtual Set, Clear and Toggle, so
 * CheckBox3S keeps the event handling and swaps in its three-state cycle. Activate focuses the box
 * and then feeds a made-up Space through HandleEvent.
 */
#include "ui/check_box.h"

#include "ui/dialog.h"

namespace {

constexpr int kLabelGap = 5;  // the label starts this far right of the box

}  // namespace

CheckBox::CheckBox(Dialog* dialog, int column, int line, int group, const Westring& label, bool* value,
                   bool labelLeft)
    : DialogElement(dialog, column, line, group), value_(value), labelLeft_(labelLeft) {
  label_ = TakeLabel(label);
}

wchar_t CheckBox::Mark() const { return value_ && *value_ ? L'X' : L' '; }

void CheckBox::Set() {
  if (value_) *value_ = true;
}

void CheckBox::Clear() {
  if (value_) *value_ = false;
}

void CheckBox::Toggle() {
  if (value_) *value_ = !*value_;
}

bool CheckBox::OnLabelOrBox(const UIEvent& event) const {
  // The box is the three cells "[", mark, "]". A left label ends one column short of the box: a
  // 4-letter label with the box at column 10 spans 5..8.
  if (Hit(event, column_, 3)) return true;
  const int length = label_.text.Length();
  // With an empty label, only the box answers the mouse.
  if (length == 0) return false;
  return labelLeft_ ? Hit(event, column_ - 1 - length, length) : Hit(event, column_ + kLabelGap, length);
}

bool CheckBox::HandleEvent(UIEvent& event) {
  if (event.kind == UIEvent::kKey) {
    switch (event.code) {
      case KC_INSERT:
        Set();
        break;
      case KC_DELETE:
        Clear();
        break;
      case L' ':
        Toggle();
        break;
      default:
        return false;
    }
    Redraw();
    // Returning false after the change lets Dialog::HandleKey still try the key, as navigation or
    // as a hot key.
    return false;
  }
  if (!event.IsMouse()) return false;
  const bool on = OnLabelOrBox(event);
  switch (event.kind) {
    case UIEvent::kLeftPress:
    case UIEvent::kLeftDoubleClick:
      if (!on) return false;
      dialog_->SetFocus(index_);
      // Taking the press makes RouteMouse record this box as the pressed element, which the
      // release checks.
      return true;
    case UIEvent::kLeftRelease:
      // A press that began on another element and was released here does not toggle, and neither
      // does a press whose focus change was vetoed.
      if (on && dialog_->PressedElement() == index_ && IsFocused()) {
        Toggle();
        Redraw();
      }
      // Other mouse events over the box or label are consumed without effect.
      return on;
    default:
      return on;
  }
}

void CheckBox::Activate() {
  if (!enabled_) return;
  dialog_->SetFocus(index_);
  // CanChangeFocus may veto or redirect the focus, and then nothing is toggled.
  if (!IsFocused()) return;
  UIEvent space;
  space.kind = UIEvent::kKey;
  space.code = L' ';
  HandleEvent(space);
}

void CheckBox::Draw() {
  const Attribute attr = LabelAttr();
  dialog_->WriteText(column_, line_, Westring(L"[") + Mark() + L"]", attr);
  const int length = label_.text.Length();
  DrawLabel(labelLeft_ ? column_ - 1 - length : column_ + kLabelGap, line_, label_, attr);
  if (IsFocused()) dialog_->SetCursor(column_ + 1, line_, 15);
}

CheckBox3S::CheckBox3S(Dialog* dialog, int column, int line, int group, const Westring& label, uint8_t* value,
                       bool labelLeft)
    : CheckBox(dialog, column, line, group, label, nullptr, labelLeft), state_(value) {}

wchar_t CheckBox3S::Mark() const {
  static const wchar_t kMarks[3] = {L' ', 0x00B7, L'X'};
  // A null pointer or a byte above 2 shows "?".
  return state_ && *state_ < 3 ? kMarks[*state_] : L'?';
}

void CheckBox3S::Toggle() {
  // The count wraps, so 2 goes to 0, and an out-of-range 5 gives (5 + 1) % 3 = 0.
  if (state_) *state_ = uint8_t((*state_ + 1) % 3);
}
