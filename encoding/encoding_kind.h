#pragma once
// The seven ways a text file's bytes are read as characters, and what each
// one needs to know about its units and byte order marks.

#include <cstdint>

#include "core/westring.h"

// Stored as a plain number in the per-file memory of the viewer and editor,
// so the values never change. The kinds are named as the encodings are
// written everywhere else (UTF16LE, not kUtf16Le).
// NOLINTBEGIN(readability-identifier-naming)
enum class EncodingKind : int32_t {
  UTF32LE = 0,
  UTF32BE = 1,
  UTF16LE = 2,
  UTF16BE = 3,
  UTF8 = 4,
  CodePage = 5,  // an 8-bit code page, translated through iconv
  Detect = 6,    // not known yet: bytes are read as they are
};
// NOLINTEND(readability-identifier-naming)

// A number read back from storage: out-of-range values give Detect.
EncodingKind EncodingKindFromInt(int value) noexcept;

// Bytes per code unit: 4, 2 or 1.
int UnitSize(EncodingKind kind) noexcept;
bool IsBigEndian(EncodingKind kind) noexcept;

struct TByteOrderMark {
  const uint8_t* bytes;
  int length;  // 0: the kind has none
};
TByteOrderMark ByteOrderMark(EncodingKind kind) noexcept;

// "UTF-32", "UTF-16", "UTF-8", "CP<n>" with the code page (0: the default
// code page), "" for Detect.
Westring EncodingName(EncodingKind kind, int codePage);
