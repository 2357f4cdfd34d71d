/*
 * Builds a centred dialog from a message split at newlines, an optional detail line shortened in
 * the middle, and a row of buttons taken from a table of answers ending at code 0. MessageBox
 * sizes the dialog to its widest part within the screen, gives the buttons hot letters through
 * ButtonLabels, and returns the answer code the dialog ends with. In any-key mode MessageButton
 * ends the box on a key that belongs to no button and reports that key through key. ErrorBox
 * passes an error's text and a path to it.
 */
#include "ui/message_box.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "core/case_table.h"
#include "core/error_text.h"
#include "settings/settings.h"
#include "ui/push_button.h"
#include "ui/static_text.h"

// Each table ends with a code-0 entry, which stops the loops in ButtonLabels and MessageBox. A '_'
// in a label marks its own hot letter.
const TButtonDef kAnswersOk[] = {{kAnswerOk, L"OK"}, {0, nullptr}};
const TButtonDef kAnswersOkCancel[] = {{kAnswerOk, L"OK"}, {kAnswerCancel, L"Cancel"}, {0, nullptr}};
const TButtonDef kAnswersRetrySkipCancel[] = {
    {kAnswerRetry, L"Retry"}, {kAnswerSkip, L"Skip"}, {kAnswerCancel, L"Cancel"}, {0, nullptr}};
const TButtonDef kAnswersOkCancelSkipAllNone[] = {{kAnswerOk, L"_OK"},   {kAnswerCancel, L"Cancel"},
                                                  {kAnswerSkip, L"Skip"}, {kAnswerAll, L"All"},
                                                  {kAnswerNone, L"None"}, {0, nullptr}};
const TButtonDef kAnswersOkCancelSkipAllNoneAllOlder[] = {
    {kAnswerOk, L"_OK"}, {kAnswerCancel, L"Cancel"}, {kAnswerSkip, L"Skip"},          {kAnswerAll, L"All"},
    {kAnswerNone, L"None"}, {kAnswerAllOlder, L"All O_lder"}, {0, nullptr}};
const TButtonDef kAnswersYesNo[] = {{kAnswerYes, L"Yes"}, {kAnswerNo, L"No"}, {0, nullptr}};

namespace {

// Blank columns between the frame and the text.
constexpr int kMargin = 2;

// A button of a message box: Tab moves along the row (the row is one
// group, so the dialog's Tab would stay put), and in any-key mode every
// key that is no answer ends the box.
class MessageButton : public PushButton {
 public:
  MessageButton(Dialog* dialog, int column, int line, int group, const Westring& label, int code, KeyCode* anyKey)
      : PushButton(dialog, column, line, group, label, code), anyKey_(anyKey) {}

  // Only key events are handled here. Mouse and other events go to PushButton.
  bool HandleEvent(UIEvent& event) override {
    if (event.kind != UIEvent::kKey) return PushButton::HandleEvent(event);
    switch (event.code) {
      case KC_TAB:
        dialog_->MoveInGroup(1);
        return true;
      case KC_SHIFT_TAB:
        dialog_->MoveInGroup(-1);
        return true;
      case KC_LEFT:
      case KC_RIGHT:
      case KC_UP:
      case KC_DOWN:
        return false;
      // Enter answers with the focused button's code, not the dialog's default result.
      case KC_ENTER:
        dialog_->SetResult(code_);
        return true;
      default:
        break;
    }
    if (!anyKey_) return PushButton::HandleEvent(event);
    // A key that is some button's hot key is returned to the dialog so that button answers. Every
    // other key is stored and ends the box with kAnswerKey.
    if (dialog_->FindHotKey(event) >= 0) return false;
    *anyKey_ = event.code;
    dialog_->SetResult(kAnswerKey);
    return true;
  }

 private:
  KeyCode* anyKey_;  // null unless in any-key mode
};

// Always returns at least one line, and a trailing newline adds an empty last line. "ab\ncd" gives
// "ab" and "cd", and an empty text gives one empty line.
std::vector<Westring> SplitLines(const Westring& text) {
  std::vector<Westring> lines;
  int start = 0;
  for (int i = 0; i <= text.Length(); ++i) {
    if (i == text.Length() || text[i] == L'\n') {
      lines.push_back(Westring(text.c_str() + start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

// The labels with a hot letter each where one is free: a '_' label keeps
// its own; the others take their first letter.
std::vector<Westring> ButtonLabels(const TButtonDef* answers) {
  std::vector<Westring> labels;
  std::vector<wchar_t> taken;
  // First pass: letters already claimed by '_' labels are collected, so the first letters given in
  // the next pass do not duplicate them. For Retry, Skip and Cancel no label has '_', so they get
  // r, s and c.
  for (const TButtonDef* b = answers; b->code != 0; ++b) {
    const HotKeyLabel parsed = ParseHotKeyLabel(Westring(b->label));
    if (parsed.key) taken.push_back(parsed.key);
  }
  for (const TButtonDef* b = answers; b->code != 0; ++b) {
    Westring label(b->label);
    if (label.FindFirst(L'_') < 0 && !label.IsEmpty()) {
      const wchar_t first = CaseToLower(label[0]);
      if (std::find(taken.begin(), taken.end(), first) == taken.end()) {
        taken.push_back(first);
        label = L"_" + label;
      }
    }
    labels.push_back(label);
  }
  return labels;
}

}  // namespace

// Keeps both ends of text. For width 10 and 20 characters, head is 3 and tail is 4, giving 3 + 3 +
// 4 characters. Below 4 there is no room for the dots, so only the start is kept, and a negative
// width gives an empty text.
Westring ShortenMiddle(const Westring& text, int width) {
  if (text.Length() <= width) return text;
  if (width < 4) return text.Left(std::max(0, width));
  const int head = (width - 3) / 2, tail = width - 3 - head;
  return text.Left(head) + L"..." + text.Right(tail);
}

// A null or empty answers table falls back to a single OK button, and the first answer is also the
// default result.
int MessageBox(const Westring& title, const Westring& message, const Westring& detail, const TButtonDef* answers,
               int flags, KeyCode* key) {
  if (!answers || answers[0].code == 0) answers = kAnswersOk;
  const int columns = g_console->Columns(), lines = g_console->Lines();
  // Width available for the text: the screen minus two frame columns, twice the margin and four
  // more columns. 80 columns leave 70.
  const int room = std::max(1, columns - 2 * (1 + kMargin) - 4);

  std::vector<Westring> text = SplitLines(message);
  for (Westring& line : text)
    if (line.Length() > room) line.Truncate(room);
  const Westring shownDetail = ShortenMiddle(detail, room);
  const std::vector<Westring> labels = ButtonLabels(answers);
  // Starts at -2 so the gap after the last button is not counted. Button texts of 2 and 6
  // characters give 8 + 12 - 2 = 18.
  int buttonsWidth = -2;
  for (const Westring& label : labels) buttonsWidth += ParseHotKeyLabel(label).text.Length() + 4 + 2;

  int content = std::max(buttonsWidth, shownDetail.Length());
  for (const Westring& line : text) content = std::max(content, line.Length());
  content = std::max(content, title.Length() + 2);
  const int textRows = int(text.size()) + (detail.IsEmpty() ? 0 : 1);
  // Four rows beyond the text, capped at the screen. Two message lines and a detail give 7.
  const int height = std::min(lines, textRows + 4);
  const int width = std::min(columns, content + 2 * (1 + kMargin));

  const Attribute attr = Colour((flags & kMessageError) ? kColourErrors : kColourMessages);
  Dialog dialog(width, height, attr, title, kCentred);
  int row = 0;
  for (const Westring& line : text) {
    dialog.Add<StaticText>((dialog.ClientWidth() - line.Length()) / 2, row++, line);
  }
  if (!detail.IsEmpty()) dialog.Add<StaticText>((dialog.ClientWidth() - shownDetail.Length()) / 2, row, shownDetail);

  KeyCode otherKey = 0;
  KeyCode* anyKey = (flags & kMessageAnyKey) ? &otherKey : nullptr;
  int x = (dialog.ClientWidth() - buttonsWidth) / 2;
  const int y = dialog.ClientHeight() - 1;
  int first = -1;
  // Only the first button opens a group, so the whole row is one group and MessageButton's Tab
  // moves along it.
  for (size_t i = 0; i < labels.size(); ++i) {
    auto* button = dialog.Add<MessageButton>(x, y, first < 0 ? kNewGroup : kSameGroup, labels[i], answers[i].code,
                                             anyKey);
    if (first < 0) first = button->Index();
    x += button->Width() + 2;
  }
  dialog.SetDefaultResult(answers[0].code);
  dialog.SetFocus(first);
  const int answer = dialog.Run();
  // key receives the other key only when the box ended by one, and 0 otherwise.
  if (key) *key = answer == kAnswerKey ? otherKey : 0;
  return answer;
}

// The path is shown as the detail line in the error colour, shortened in the middle when it is too
// wide.
int ErrorBox(int error, const Westring& path, const TButtonDef* answers, const Westring& title) {
  return MessageBox(title, Westring(ErrorText(error)), path, answers, kMessageError);
}
