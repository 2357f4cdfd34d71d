/*
 * Static text keeps its label and the length it last drew. Draw blanks any tail that a longer
 * previous text left, and Activate hands the focus to the element after the text.
 */
#include "ui/static_text.h"

#include "ui/dialog.h"

StaticText::StaticText(Dialog* dialog, int column, int line, const Westring& text, int attr, bool hotKeyLabel)
    : DialogElement(dialog, column, line, kSameGroup), attr_(attr) {
  enabled_ = false;
  if (hotKeyLabel) {
    label_ = TakeLabel(text);
  } else {
    label_.text = text;
  }
}

void StaticText::Activate() {
  DialogElement* next = dialog_->Element(index_ + 1);
  // A missing or disabled next element leaves the focus where it is.
  if (next && next->IsEnabled()) dialog_->SetFocus(next->Index());
}

void StaticText::Draw() {
  const Attribute attr = attr_ >= 0 ? Attribute(attr_) : dialog_->GetColour(0);
  dialog_->WriteText(column_, line_, label_.text, attr);
  if (label_.mark >= 0)
    dialog_->WriteText(column_ + label_.mark, line_, Westring(label_.text[label_.mark], 1), HotKeyAttribute(attr));
  const int length = label_.text.Length();
  if (drawnLength_ > length) dialog_->FillCells(column_ + length, line_, drawnLength_ - length, L' ', dialog_->GetColour(0));
  drawnLength_ = length;
}

void StaticText::SetText(const Westring& text) {
  label_.text = text;
  // New text carries no hot letter, so no mark is drawn over it.
  label_.mark = -1;
  Redraw();
}
