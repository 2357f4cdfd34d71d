/*
 * Turns a message box answer back into a key code, so that callers expecting a keystroke read Yes,
 * No and OK as 'y', 'n' and Enter.
 */
#include "ui/question_box.h"

#include "ui/message_box.h"

KeyCode AskQuestion(const Westring& title, const Westring& text) {
  const bool question = !text.IsEmpty() && text[text.Length() - 1] == L'?';
  KeyCode key = 0;
  const int answer = MessageBox(title, text, Westring(), question ? kAnswersYesNo : kAnswersOk,
                                kMessageAnyKey | (question ? 0 : kMessageError), &key);
  switch (answer) {
    case kAnswerYes:
      return 'y';
    case kAnswerNo:
      return 'n';
    case kAnswerOk:
      return KC_ENTER;
    case kAnswerKey:
      return key;
    default:
      return KC_ESC;
  }
}
