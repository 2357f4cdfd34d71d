#pragma once
// Every question the file operations ask goes through these replaceable
// functions, so that the engine can be driven without a console: a test
// scripts the answers, a batch caller answers for the user. The defaults
// show the real message boxes and dialogs.

#include <functional>

#include "core/westring.h"
#include "ui/message_box.h"

struct FileOpsPrompts {
  // A message box with a detail line (a path) and an answer set from
  // ui/message_box.h; returns the answer code (kAnswerCancel for Esc).
  // error chooses the "Errors" colour.
  using AskFunction =
      std::function<int(const Westring& message, const Westring& detail, const TButtonDef* answers, bool error)>;
  // The question before a non-empty directory tree is deleted. typedWord:
  // the form that wants "YES" typed; otherwise the OK, Cancel and All
  // buttons. Returns 'y' to delete, 'a' to delete this and every later
  // tree, anything else to cancel.
  using TreeFunction = std::function<int(const Westring& path, bool typedWord)>;

  AskFunction ask;
  TreeFunction confirmTree;
};

extern FileOpsPrompts g_fileOpsPrompts;

// Puts the real message box and dialogs back.
void ResetFileOpsPrompts();

// Through g_fileOpsPrompts; without a console (and no replacement) every
// question is answered with Cancel.
int AskFileOps(const Westring& message, const Westring& detail, const TButtonDef* answers, bool error = false);
int ConfirmTreeDeletion(const Westring& path, bool typedWord);

// The real dialogs behind the defaults.
int ShowFileOpsMessage(const Westring& message, const Westring& detail, const TButtonDef* answers, bool error);
int ShowTreeDeletionDialog(const Westring& path, bool typedWord);
