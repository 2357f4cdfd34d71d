#pragma once
// The list of code pages that Alt+T steps through in the viewer and editor:
// the TranslateCP setting, decimal numbers separated by commas.

#include "core/estring.h"

// Takes the entry at index (the text up to the next comma or the end) and
// moves index past it and its comma; at the end of the list (an empty
// entry) index goes back to 0. The entry is read as a decimal number. A
// nonzero number that iconv cannot convert sets invalid and gives 0, and so
// does (without invalid) the default code page: 0 stands for it. An index
// outside the list counts as the end.
int NextTranslationCodePage(const Estring& list, int& index, bool& invalid);
