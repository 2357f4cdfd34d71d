#pragma once
// The viewer's small dialogs. Each returns false when Esc cancelled it.

#include <cstdint>

#include "core/westring.h"
#include "editor/viewer_shared.h"

// "Search for:" with the options; text and options are changed only when
// the dialog is accepted.
bool AskSearch(Westring& text, ViewerSearchOptions& options);
// " Goto Line ": a line number (1-based).
bool AskGotoLine(int& line);
// " Goto Offset ": the text read as hexadecimal up to its first character
// that is not a hex digit.
bool AskGotoOffset(int64_t& offset);

// The hexadecimal number at the start of text (0 when there is none).
int64_t ParseHexOffset(const Westring& text);
