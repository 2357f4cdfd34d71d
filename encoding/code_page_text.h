#pragma once
// Narrow text in a numbered code page (850, 1252, 20866, ...) to and from
// wide text, through iconv.
//
// Code page 0 everywhere means the default code page: the TextCodePage
// setting, or ISO-8859-1 (819) when that is 0 too.

#include "core/estring.h"
#include "core/westring.h"

// What an unconvertible byte becomes when it is read: the house glyph,
// which no code page maps a byte to and which shows on every console.
constexpr wchar_t kUnconvertibleChar = 0x2302;
constexpr int kLatin1CodePage = 819;

int DefaultCodePage();
// codePage, or the default code page for 0.
int ResolveCodePage(int codePage);

// The iconv name: "KOI8-R" for 878 and 20866, "ISO-8859-1" for 819, "CP<n>"
// for the others (0 names the default code page).
Estring CodePageName(int codePage);

// Whether iconv converts between the code page and Unicode both ways.
bool IsCodePageAvailable(int codePage);

// Each byte sequence iconv cannot convert becomes kUnconvertibleChar and
// the conversion goes on at the next byte. Returns whether everything
// converted. A code page iconv does not know widens every byte as Latin-1,
// so that text stays readable, and returns false. length -1 means up to
// the terminating NUL.
bool CodePageToWide(int codePage, const char* text, int length, Westring& out);

// Stops at the first character the code page cannot represent: out holds
// what was converted before it, and the result is false. A code page iconv
// does not know gives "" and false. length -1 means up to the terminating
// NUL.
bool WideToCodePage(int codePage, const wchar_t* text, int length, Estring& out);

// For saving a file: a character the code page cannot represent becomes
// replacement and the rest of the text is still converted. A code page
// iconv does not know is treated as Latin-1. Returns how many characters
// were replaced.
int WideToCodePageReplacing(int codePage, const wchar_t* text, int length, Estring& out, char replacement = '?');

// 256 characters: "." for byte 0, then each of the bytes 1..255 converted
// on its own (kUnconvertibleChar where the code page has no character).
Westring CodePageTable(int codePage);

// Text that was read through the table of one code page, as the same bytes
// read through the table of another (the editor's change of code page in
// memory). A character that no byte of the first code page stands for
// (typed in since, or kUnconvertibleChar) stays as it is.
Westring RecodeText(const Westring& text, int fromCodePage, int toCodePage);
