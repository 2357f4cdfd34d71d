#pragma once
// Message boxes: every question and error report of the program. A centred
// double frame in the "Messages" colour (the "Errors" colour for errors)
// holding the message, an optional detail line (a file name) and a row of
// push buttons from an answer set.
//
// Keys: Enter chooses the focused button (the first at the start), Esc
// cancels, Left, Right, Up, Down, Tab and Shift+Tab move between the
// buttons, and a button's hot letter chooses it directly: the '_' letter of
// its label, or else the first letter of the label when no earlier button
// took that letter. A click outside cancels; a right click chooses the
// first button.

#include "console/key_codes.h"
#include "core/westring.h"
#include "ui/dialog.h"

// Answer codes. kAnswerCancel is also what Esc and a click outside give.
constexpr int kAnswerOk = 1;
constexpr int kAnswerRetry = 2;
constexpr int kAnswerSkip = 3;
constexpr int kAnswerAll = 4;
constexpr int kAnswerNone = 5;
constexpr int kAnswerAllOlder = 6;
constexpr int kAnswerYes = 7;
constexpr int kAnswerNo = 8;
constexpr int kAnswerKey = 9;  // kMessageAnyKey: a key that is no answer
constexpr int kAnswerCancel = 27;

// The answer sets, in button order. "All" and "All Older" share their first
// letter, so "All Older" is chosen by 'l' ("All O_lder": 'o' belongs to
// "_OK").
extern const TButtonDef kAnswersOk[];
extern const TButtonDef kAnswersOkCancel[];
extern const TButtonDef kAnswersRetrySkipCancel[];
extern const TButtonDef kAnswersOkCancelSkipAllNone[];
extern const TButtonDef kAnswersOkCancelSkipAllNoneAllOlder[];
extern const TButtonDef kAnswersYesNo[];

enum MessageFlags {
  kMessageError = 1,  // the "Errors" colour
  // Every key that neither answers nor moves between the buttons (Esc,
  // Space and termination included) ends the box with kAnswerKey and is
  // stored in *key. For callers that treat any other key as "no".
  kMessageAnyKey = 2,
};

// message may hold several lines separated by '\n'. Returns the code of
// the chosen answer.
int MessageBox(const Westring& title, const Westring& message, const Westring& detail, const TButtonDef* answers,
               int flags = 0, KeyCode* key = nullptr);
inline int MessageBox(const Westring& title, const Westring& message, const TButtonDef* answers = kAnswersOk,
                      int flags = 0) {
  return MessageBox(title, message, Westring(), answers, flags);
}

// The system's text for an errno value over the file name, in the
// "Errors" colour.
int ErrorBox(int error, const Westring& path, const TButtonDef* answers = kAnswersOk,
             const Westring& title = Westring(L"Error"));

// text cut to width by replacing its middle with "...", so that both the
// start and the file name at the end of a path stay.
Westring ShortenMiddle(const Westring& text, int width);
