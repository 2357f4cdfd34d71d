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

// 1 to 4 bytes per character by the standard bit layout; a character that
// stands for an escaped byte (below) becomes that byte again, and a stored
// NUL (0xFFFFFFFF) becomes C0 80, which decodes to it again. length -1
// means up to the terminating NUL.
Estring Utf8Encode(const wchar_t* text, int length);

// File names are bytes, and not every name is UTF-8 (old disks, archives
// from other systems). A name must come back to the very bytes it came
// from, or the file cannot be opened again: so for names, a byte that is
// not part of a well-formed (shortest-form, non-surrogate) UTF-8 sequence
// becomes U+DC00 + byte, a lone surrogate that real text never holds, and
// Utf8Encode turns it back into the byte. Displayed, such a character shows
// as the Latin-1 character of its byte.
constexpr uint32_t kEscapedByteBase = 0xDC00;
inline bool IsEscapedByte(uint32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// Decodes a file name of length bytes into out (room for length + 1
// characters, terminated); returns the number of characters.
int DecodeFileName(const char* bytes, int length, wchar_t* out);
// The same into a string; length -1 means up to the terminating NUL.
Westring PathFromBytes(const char* bytes, int length = -1);
inline Westring PathFromBytes(const Estring& bytes) { return PathFromBytes(bytes.c_str(), bytes.Length()); }

inline Estring ToUtf8(const Westring& text) { return Utf8Encode(text.c_str(), text.Length()); }
inline Westring FromUtf8(const Estring& bytes) {
  Westring out;
  Utf8Decode(bytes.c_str(), bytes.Length(), out);
  return out;
}
