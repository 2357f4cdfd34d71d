#pragma once
// A question answered by a single key, for callers that act on the key
// itself. A message box underneath.

#include "console/key_codes.h"
#include "core/westring.h"

// A text ending in '?' is a question with "Yes" and "No" in the "Messages"
// colour; any other text is a report with "OK" in the "Errors" colour.
// Returns 'y' for Yes (Enter on it, y or Y), 'n' for No, KC_ENTER for OK,
// KC_ESC for a click outside, and otherwise the key pressed (KC_TERMINATE
// when the window closes).
KeyCode AskQuestion(const Westring& title, const Westring& text);
