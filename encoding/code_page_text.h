#pragma once
// Narrow text in a numbered code page (850, 1252, ...) to and from wide text.

#include "core/estring.h"
#include "core/westring.h"

// Converts through iconv ("CP<n>"); bytes iconv cannot convert are widened as
// Latin-1 so that no text is lost. Code page 0 or an unknown one widens every
// byte. Returns whether the conversion was exact.
bool CodePageToWide(int codePage, const char* text, int length, Westring& out);

// The reverse; characters the code page lacks become '?'.
bool WideToCodePage(int codePage, const wchar_t* text, int length, Estring& out);
