#include "encoding/encoding_detect.h"

#include <cstring>

namespace {

constexpr uint32_t kMaxCodePoint = 0x10FFFF;

inline bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Returns CodePage when the bytes cannot be UTF-8 (a NUL byte counts: text
// with NULs is UTF-16 or UTF-32 or not text), UTF8 when they held a valid
// multi-byte sequence, Detect when they were plain ASCII.
EncodingKind TestUtf8(const uint8_t* bytes, int count, bool wholeFile) {
  const int limit = count < kDetectWindow ? count : kDetectWindow;
  bool multiByte = false;
  for (int i = 0; i < limit;) {
    // Most text is ASCII: eight bytes at a time while none is NUL or above
    // 0x7F.
    while (i + 8 <= limit) {
      uint64_t v;
      std::memcpy(&v, bytes + i, 8);
      if (((v - 0x0101010101010101ull) | v) & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= limit) break;
    const uint8_t b = bytes[i];
    if (b == 0) return EncodingKind::CodePage;
    if (b < 0x80) {
      ++i;
      continue;
    }
    int follow;
    if (b >= 0xC0 && b < 0xE0) {
      follow = 1;
    } else if (b >= 0xE0 && b < 0xF0) {
      follow = 2;
    } else if (b >= 0xF0 && b < 0xF8) {
      follow = 3;
    } else {
      return EncodingKind::CodePage;
    }
    for (int k = 1; k <= follow; ++k) {
      if (i + k >= count) {
        if (wholeFile) return EncodingKind::CodePage;
        // The caller gave less than it should: judge what was seen.
        return multiByte ? EncodingKind::UTF8 : EncodingKind::Detect;
      }
      if ((bytes[i + k] & 0xC0) != 0x80) return EncodingKind::CodePage;
    }
    multiByte = true;
    i += follow + 1;
  }
  return multiByte ? EncodingKind::UTF8 : EncodingKind::Detect;
}

EncodingKind TestUtf32(const uint8_t* bytes, int count) {
  const int units = (count < kDetectWindow ? count : kDetectWindow) / 4;
  bool leOut = false, beOut = false, leSeen = false, beSeen = false;
  for (int i = 0; i < units && !(leOut && beOut); ++i) {
    const uint8_t* p = bytes + 4 * i;
    const uint32_t le = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    const uint32_t be = uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
    if (le > kMaxCodePoint) leOut = true;
    if (be > kMaxCodePoint) beOut = true;
    if (le == 10 || le == 32) leSeen = true;
    if (be == 10 || be == 32) beSeen = true;
  }
  if (leSeen && !leOut) return EncodingKind::UTF32LE;
  if (beSeen && !beOut) return EncodingKind::UTF32BE;
  return EncodingKind::Detect;
}

// One byte order's view of the UTF-16 test.
struct Utf16Order {
  bool out = false;
  bool blank = false;
  bool lineFeed = false;
  bool afterHigh = false;

  void Take(uint32_t u) {
    if (!IsPlausibleUtf16Unit(uint16_t(u)) || IsLowSurrogate(u) != afterHigh) out = true;
    if (u == 32) blank = true;
    if (u == 10) lineFeed = true;
    afterHigh = IsHighSurrogate(u);
  }
  bool Confirmed() const { return !out && blank && lineFeed; }
};

EncodingKind TestUtf16(const uint8_t* bytes, int count, bool wholeFile) {
  const int available = count / 2;
  const int units = available < kDetectWindow / 2 ? available : kDetectWindow / 2;
  Utf16Order le, be;
  int i = 0;
  for (; i < units && !(le.out && be.out); ++i) {
    const uint8_t* p = bytes + 2 * i;
    le.Take(uint32_t(p[0]) | uint32_t(p[1]) << 8);
    be.Take(uint32_t(p[1]) | uint32_t(p[0]) << 8);
  }
  // A high surrogate last in the window is judged by the unit after it when
  // there is one; at the end of the file nothing can pair with it.
  if (i == units && (le.afterHigh || be.afterHigh)) {
    if (i < available) {
      const uint8_t* p = bytes + 2 * i;
      if (le.afterHigh && !IsLowSurrogate(uint32_t(p[0]) | uint32_t(p[1]) << 8)) le.out = true;
      if (be.afterHigh && !IsLowSurrogate(uint32_t(p[1]) | uint32_t(p[0]) << 8)) be.out = true;
    } else if (wholeFile) {
      if (le.afterHigh) le.out = true;
      if (be.afterHigh) be.out = true;
    }
  }
  if (le.Confirmed()) return EncodingKind::UTF16LE;
  if (be.Confirmed()) return EncodingKind::UTF16BE;
  return EncodingKind::Detect;
}

}  // namespace

bool IsPlausibleUtf16Unit(uint16_t u) noexcept {
  struct Range {
    uint16_t lower, upper;
  };
  static const Range kImplausible[] = {
      {0x0000, 0x0000}, {0x07FB, 0x0900}, {0x1A20, 0x1AFF}, {0x1C80, 0x1CFF}, {0x2B55, 0x2BFF},
      {0xA698, 0xA6FF}, {0xA78D, 0xA7FA}, {0xA960, 0xA9FF}, {0xAA60, 0xABFF}, {0xD7A4, 0xD7FF},
      {0xE000, 0xF8FF},
  };
  for (const Range& r : kImplausible)
    if (u >= r.lower && u <= r.upper) return false;
  return true;
}

TDetectedEncoding DetectEncoding(const uint8_t* bytes, int count, bool wholeFile, EncodingKind preset) {
  if (!bytes || count < 0) count = 0;
  for (int k = int(EncodingKind::UTF32LE); k <= int(EncodingKind::UTF8); ++k) {
    const TByteOrderMark bom = ByteOrderMark(EncodingKind(k));
    if (count >= bom.length && std::memcmp(bytes, bom.bytes, size_t(bom.length)) == 0)
      return {EncodingKind(k), bom.length};
  }
  if (preset != EncodingKind::Detect) return {preset, 0};

  EncodingKind kind = TestUtf8(bytes, count, wholeFile);
  if (kind == EncodingKind::UTF8) return {kind, 0};
  // The wide tests confirm only text holding a blank or a line feed, whose
  // units hold zero bytes: without one they would only scan the window for
  // nothing (plain ASCII passes the UTF-16 test's plausibility for long).
  const int window = count < kDetectWindow ? count : kDetectWindow;
  if (kind == EncodingKind::Detect || !std::memchr(bytes, 0, size_t(window)))
    return {kind == EncodingKind::Detect ? EncodingKind::UTF8 : kind, 0};
  EncodingKind wide = TestUtf32(bytes, count);
  if (wide == EncodingKind::Detect) wide = TestUtf16(bytes, count, wholeFile);
  if (wide != EncodingKind::Detect) return {wide, 0};
  return {kind == EncodingKind::Detect ? EncodingKind::UTF8 : kind, 0};
}
