/*
 * Implements the shared behaviour of dialog controls: registering with the dialog, group
 * membership, enabling, hot-key labels and their drawing. Every focus and drawing action goes
 * through the owning dialog and addresses the element by the index that Attach returned in the
 * constructor.
 */
#include "ui/dialog_element.h"

#include "ui/dialog.h"

DialogElement::DialogElement(Dialog* dialog, int column, int line, int group)
    : dialog_(dialog), index_(0), column_(column), line_(line), leader_(0), lastFocused_(0) {
  // Attach must come first, because the group leader below is looked up by this index.
  index_ = dialog->Attach(this);
  // The first element attached always leads a group, even when kSameGroup is asked, since no
  // element comes before it. Members chain through index - 1: elements 3 and 4 joining after
  // leader 2 both get leader 2.
  if (group != kSameGroup || index_ == 0) {
    leader_ = index_;
    focusFirst_ = group == kNewGroupFocusFirst;
  } else {
    leader_ = dialog->Element(index_ - 1)->GroupLeader();
  }
  // A new leader's last focused member starts as itself.
  lastFocused_ = index_;
}

void DialogElement::Activate() {
  // A disabled element ignores its hot key instead of taking the focus.
  if (enabled_) dialog_->SetFocus(index_);
}

void DialogElement::SetEnabled(bool enabled) {
  // Skips the redraw when nothing changes.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Redraw();
}

bool DialogElement::IsFocused() const noexcept { return dialog_->Focus() == index_; }

HotKeyLabel DialogElement::TakeLabel(const Westring& label) {
  HotKeyLabel parsed = ParseHotKeyLabel(label);
  // A label without '_' has key 0 and enters no hot letter.
  if (parsed.key) dialog_->SetHotLetter(index_, parsed.key);
  return parsed;
}

void DialogElement::DrawLabel(int column, int line, const HotKeyLabel& label, Attribute attr) const {
  dialog_->WriteText(column, line, label.text, attr);
  // The marked letter is written again over the plain text in the hot attribute, and only while
  // enabled, so a disabled control shows no highlight.
  if (label.mark >= 0 && enabled_)
    dialog_->WriteText(column + label.mark, line, Westring(label.text[label.mark], 1), HotKeyAttribute(attr));
}

void DialogElement::Redraw() const { dialog_->Redraw(index_); }

Attribute DialogElement::LabelAttr() const {
  const Attribute attr = dialog_->GetColour(0);
  if (enabled_) return attr;
  // Dark grey, or light grey where the background is dark grey already.
  const int background = attr & 0xF0;
  return Attribute(background | (background == 0x80 ? 0x07 : 0x08));
}
