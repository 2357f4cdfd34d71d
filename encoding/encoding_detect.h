#pragma once
// Guessing a text file's encoding from its first bytes.

#include <cstdint>

#include "encoding/encoding_kind.h"

// The tests look at no more than this many bytes from the start.
constexpr int kDetectWindow = 32768;
// What a caller reads for DetectEncoding: the window and room for a UTF-8
// sequence that starts inside it to end.
constexpr int kDetectReadSize = kDetectWindow + 3;

struct TDetectedEncoding {
  EncodingKind kind;
  int bomLength;  // bytes of the byte order mark; 0 when there is none
};

// bytes holds the first count bytes of the file (kDetectReadSize, or the
// whole file when it is shorter; wholeFile tells which). A byte order mark
// decides first (FF FE 00 00 is UTF-32LE, not UTF-16LE); then a preset other
// than Detect is kept; then the UTF-8, UTF-32 and UTF-16 tests run. Text that
// none of them claims is UTF8 when it was plain ASCII and CodePage when it
// held a NUL byte or bytes that are not UTF-8.
TDetectedEncoding DetectEncoding(const uint8_t* bytes, int count, bool wholeFile, EncodingKind preset);

// False for units that real UTF-16 text hardly ever holds: 0, the private
// use area and a few thinly used blocks. Byte-swapped text is full of them.
bool IsPlausibleUtf16Unit(uint16_t unit) noexcept;
