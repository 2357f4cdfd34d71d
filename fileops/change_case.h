#pragma once
// The Change Case command: names of the current or tagged entries (and,
// with recursion, of everything inside directories) in lower, upper or
// mixed case, the name part and the extension each by its own choice.

#include "core/westring.h"
#include "fileops/panel_command.h"

struct Panel;

enum CaseChoice : int { kCaseLower = 0, kCaseUpper = 1, kCaseMixed = 2, kCaseNone = 3 };

// The choice a CaseMod letter stands for (l, u, m, n); None for others.
int CaseChoiceFromLetter(wchar_t letter) noexcept;
wchar_t CaseChoiceLetter(int choice) noexcept;

// Every letter upper case when it starts a word, else lower case; a letter
// starts a word unless the character before it is a letter, a digit or an
// apostrophe ("o'neil" gives "O'neil", "2nd" stays "2nd").
Westring MixedCase(const Westring& text);
Westring ConvertCase(const Westring& text, int choice);

// The name split at its last "." (a leading "." starts no extension: a
// hidden file's name is all name), each part converted by its choice.
Westring ChangeNameCase(const Westring& name, int nameChoice, int extensionChoice);

// The dialog and the renames; the choices and check boxes are stored back
// into the settings when the user accepts.
PanelCommandResult ChangeCase(Panel& panel);
