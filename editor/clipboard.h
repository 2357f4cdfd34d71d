#pragma once
// The editor's clipboard: one process-wide list of lines, mirrored on the
// console's clipboard so that text goes to and comes from other programs.

#include "core/string_store.h"
#include "core/westring.h"
#include "editor/text_position.h"

namespace VKEditor {

// The lines last cut or copied, or taken in from outside.
WestringStore& ClipboardLines();

// Puts text (lines joined by '\n') into the clipboard and on the console's.
void PutOnClipboard(const Westring& text);

// What a paste inserts: the console's clipboard when it holds text that
// the editor did not put there (split into lines at CR LF, LF or CR, NUL
// characters dropped), else the editor's own lines.
TTextBlock ClipboardBlock();

// Text from outside as one narrow string, split into lines.
void SetClipboardFromNarrow(const Estring& text);
// The clipboard for a one-line field: the lines joined with blanks.
Westring ClipboardAsOneLine();

}  // namespace VKEditor
