// Quick search (Alt plus a character): the panel's quickSearch text picks
// the first name that begins with it, compared without case. It only moves
// the cursor; the list is never re-read or re-sorted.
//
// When no name begins with the longer text, the character is refused: the
// text and the cursor stay as they were and the caller may beep. The user
// sees at once that the name does not exist and keeps what was found.
#pragma once

#include "core/westring.h"

struct Panel;

// The first entry from index from onwards, wrapping once to the top, whose
// name begins with text without regard to case; -1 when there is none.
int FindNameBeginning(const Panel& panel, const Westring& text, int from);
// The longest beginning, ignoring case, shared by every name that begins
// with text, spelt as in the first of them from the cursor onwards; text
// itself when no name begins with it.
Westring CommonNameBeginning(const Panel& panel, const Westring& text);

// Adds c to the text (restarting from an empty text when the entry under
// the cursor does not begin with the old one) and moves the cursor to the
// match. False when refused.
bool QuickSearchAdd(Panel& panel, wchar_t c);
// Right: extends a non-empty text to CommonNameBeginning. False when there
// is no text, so that the key keeps its usual meaning.
bool QuickSearchComplete(Panel& panel);
// Alt+BackSpace: removes the last character; the cursor stays. False when
// the text is empty.
bool QuickSearchRemoveLast(Panel& panel);
