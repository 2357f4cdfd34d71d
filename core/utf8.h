// UTF-8 to and from the wide strings.
//
// Decoding never fails: bytes that do not form a sequence become characters
// of their own value, so Latin-1 text read as UTF-8 survives. The result
// tells whether the input really was UTF-8.
#pragma once

#include "core/estring.h"
#include "core/westring.h"

// A byte below 0x80 is one character; 110xxxxx with one continuation byte
// (10xxxxxx), 1110xxxx with two or 11110xxx with three form one character;
// any other byte (a stray continuation, a lead whose continuation is
// missing, 0xF8..0xFF) becomes the character of the byte's value. A
// character that decodes to 0 is stored as 0xFFFFFFFF, so it cannot end the
// text early. Overlong forms and surrogates are accepted.
// length -1 means up to the terminating NUL. Returns true only when every
// byte formed a sequence.
bool Utf8Decode(const char* bytes, int length, Westring& out);

// 1 to 4 bytes per character by the standard bit layout. length -1 means up
// to the terminating NUL.
Estring Utf8Encode(const wchar_t* text, int length);

inline Estring ToUtf8(const Westring& text) { return Utf8Encode(text.c_str(), text.Length()); }
inline Westring FromUtf8(const Estring& bytes) {
  Westring out;
  Utf8Decode(bytes.c_str(), bytes.Length(), out);
  return out;
}
