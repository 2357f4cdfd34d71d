/*
 * Implements the push button. A key, or a finished left click on it, passes its code to the dialog
 * through SetResult. Drawing marks the default button while the focus sits on an element of
 * another kind.
 */
#include "ui/push_button.h"

#include "ui/dialog.h"

PushButton::PushButton(Dialog* dialog, int column, int line, int group, const Westring& label, int code)
    : DialogElement(dialog, column, line, group), code_(code) {
  label_ = TakeLabel(label);
}

bool PushButton::HandleEvent(UIEvent& event) {
  if (event.kind == UIEvent::kKey) {
    if (event.code == KC_ENTER || event.code == L' ') {
      dialog_->SetResult(code_);
      return true;
    }
    return false;
  }
  if (!event.IsMouse()) return false;
  const bool on = Hit(event, column_, Width());
  switch (event.kind) {
    case UIEvent::kLeftPress:
    case UIEvent::kLeftDoubleClick:
      if (!on) return false;
      // The press only focuses the button. The choice waits for a release over the same button, so
      // letting go somewhere else chooses nothing.
      dialog_->SetFocus(index_);
      return true;
    case UIEvent::kLeftRelease:
      // A vetoed focus move keeps the button from acting as well.
      if (on && dialog_->PressedElement() == index_ && IsFocused()) dialog_->SetResult(code_);
      return on;
    default:
      return on;
  }
}

void PushButton::Activate() {
  if (enabled_) dialog_->SetResult(code_);
}

void PushButton::Draw() {
  const bool focused = IsFocused();
  Attribute attr = enabled_ ? dialog_->GetColour(focused ? 2 : 0) : LabelAttr();
  bool marked = false;
  // Only an unfocused, enabled default button is marked, and only while the focused element is
  // missing or is not a push button, because a focused button takes Enter itself.
  if (!focused && enabled_ && dialog_->DefaultButton() == index_) {
    const DialogElement* f = dialog_->Element(dialog_->Focus());
    marked = !f || f->GetType() != kElementPushButton;
  }
  const Westring text = Westring(marked ? L"\x25BA " : L"[ ") + label_.text + (marked ? L" \x25C4" : L" ]");
  dialog_->WriteText(column_, line_, text, attr);
  if (label_.mark >= 0 && enabled_)
    dialog_->WriteText(column_ + 2 + label_.mark, line_, Westring(label_.text[label_.mark], 1), HotKeyAttribute(attr));
  if (focused) dialog_->HideCursor();
}
