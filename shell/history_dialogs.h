#pragma once
// The list dialogs over the histories: the Command History (Alt+F8), the
// Directory History (Alt+\) and the list of an input field's entries.

#include "core/westring.h"

class StringField;

// What the Command History dialog did.
enum CommandHistoryResult {
  kCommandHistoryNothing = 0,
  kCommandHistoryToCommandLine = 1,  // Ctrl+Enter: command goes on the command line
  kCommandHistoryRun = 2,            // Enter or Alt+Enter: command is to run
};

// The command history as a list on the newest command. Sets command to the
// chosen one, and separateTerminal when it is to run in a terminal of its
// own (Alt+Enter). Del removes the selected command after a question; F7,
// Shift+F7 and Alt+F7 search. Nothing happens with an empty history.
CommandHistoryResult RunCommandHistoryDialog(Westring& command, bool& separateTerminal);

// The directories the panels left, newest selected; the chosen path, or
// empty after Esc or with an empty history.
Westring RunDirectoryHistoryDialog();

// The entries of the field's history kind in a list just under it; the one
// picked with Enter (or a click) replaces the field's text.
void OpenFieldHistory(StringField& field);

// Joins the input fields to the histories: Alt+Down and the click beside a
// field open its list, and a field that commits a text adds it to its list.
void InstallFieldHistories();
