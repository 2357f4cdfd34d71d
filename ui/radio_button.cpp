/*
 * Radio buttons share one int through a pointer, and focus drives the selection. SetFocused writes
 * this button's value into the variable and redraws the other radio buttons so that their marks
 * follow.
 */
#include "ui/radio_button.h"

#include "ui/dialog.h"

namespace {

constexpr int kLabelGap = 4;

}  // namespace

RadioButton::RadioButton(Dialog* dialog, int column, int line, int group, const Westring& label, int* variable,
                         int value)
    : DialogElement(dialog, column, line, group), variable_(variable), value_(value) {
  label_ = TakeLabel(label);
  // Tells the group's leader which member matches the current value, so that focus entering the
  // group starts on it.
  if (variable_ && *variable_ == value_) dialog->Element(leader_)->SetLastFocused(index_);
}

bool RadioButton::HandleEvent(UIEvent& event) {
  if (!event.IsMouse()) return false;
  // The hit areas are the three-cell box and the label kLabelGap columns in, so the single cell
  // between them takes no click.
  const bool on = Hit(event, column_, 3) || Hit(event, column_ + kLabelGap, label_.text.Length());
  if (on && (event.kind == UIEvent::kLeftPress || event.kind == UIEvent::kLeftDoubleClick))
    dialog_->SetFocus(index_);
  return on;
}

void RadioButton::SetFocused(bool focused) {
  if (!focused || !variable_ || *variable_ == value_) return;
  *variable_ = value_;
  // Every button on the variable changes its look.
  for (int i = 0; i < dialog_->ElementCount(); ++i) {
    DialogElement* e = dialog_->Element(i);
    if (e->GetType() == kElementRadioButton && e != this) dialog_->Redraw(i);
  }
}

void RadioButton::Draw() {
  const Attribute attr = LabelAttr();
  const bool chosen = variable_ && *variable_ == value_;
  dialog_->WriteText(column_, line_, chosen ? L"(\x2022)" : L"( )", attr);
  DrawLabel(column_ + kLabelGap, line_, label_, attr);
  if (IsFocused()) dialog_->SetCursor(column_ + 1, line_, 15);
}
