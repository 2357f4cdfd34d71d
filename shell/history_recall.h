#pragma once
// The command line's walk through the command history: recall of the
// previous and the next command (Ctrl+E / Ctrl+X) and completion of the
// text before the cursor (Ctrl+Enter), cycling on repeated presses.

#include "core/string_store.h"
#include "core/westring.h"

class CHistoryRecall {
 public:
  // The command before (older than) the one recalled last, or the newest
  // at the first press; false at the oldest or with an empty history.
  bool Previous(const WestringStore& commands, Westring& text);
  // The command after the one recalled last; past the newest the text
  // becomes empty once. False when no command is recalled.
  bool Next(const WestringStore& commands, Westring& text);

  // When the character before cursor is a letter or a digit, text becomes
  // the next command (towards older ones, or newer ones with backwards)
  // that starts with the text before the cursor and differs from text; the
  // cursor stays, so that pressing again takes the command after that.
  // Cycles round the history; false when nothing fits.
  bool Complete(const WestringStore& commands, Westring& text, int cursor, bool backwards);

  // After a command ran or the history changed: recall starts past the
  // newest command again, and completion from the newest.
  void Reset();

 private:
  int position_ = -1;  // the command recalled last; -1 past the newest
  // What the last completion left on the line; a press finding anything
  // else (the line was edited) starts a new completion.
  Westring prefix_;
  Westring completed_;
  int match_ = -1;  // the index completed_ came from; -1 none
};
