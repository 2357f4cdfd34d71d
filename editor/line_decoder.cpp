#include "editor/line_decoder.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/utf8.h"
#include "editor/text_file_io.h"
#include "encoding/text_file.h"

namespace VKEditor {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;
// A line's length is an int, and so is its size in bytes.
constexpr size_t kMaxLineCharacters = size_t(0x7FFFFFFF) / sizeof(wchar_t) - 1;

inline bool IsBreakUnit(unsigned long u) noexcept { return u == '\n' || u == '\r' || u == 0; }
inline bool IsHighSurrogate(unsigned long u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(unsigned long u) noexcept { return u >= 0xDC00 && u <= 0xDFFF; }

// Plain ASCII characters from the front of data into out, up to the first
// byte that is a line break or not ASCII; returns how many. Most of a text
// file goes this way, so it takes sixteen bytes at a time where it can.
size_t AsciiRun(const uint8_t* data, size_t size, wchar_t* out) noexcept {
  size_t i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i breaks =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, cr));
    // The top bit of a byte is set for a break and for a byte above 0x7F.
    if (_mm_movemask_epi8(_mm_or_si128(breaks, v)) != 0) break;
    const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
    __m128i* to = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
  }
#endif
  for (; i < size; ++i) {
    const uint8_t b = data[i];
    if (b >= 0x80 || IsBreakUnit(b)) break;
    out[i] = wchar_t(b);
  }
  return i;
}

// The bytes a valid UTF-8 sequence starting with lead takes (2 to 4), and
// the range its second byte must lie in; 0 for a byte that starts none.
int SequenceLength(uint8_t lead, uint8_t& low, uint8_t& high) noexcept {
  low = 0x80;
  high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

CLineDecoder::CLineDecoder(EncodingKind kind, const wchar_t* byteTable, CLineBuffer& lines)
    : kind_(kind),
      table_(kind == EncodingKind::CodePage ? byteTable : nullptr),
      unit_(UnitSize(kind)),
      lines_(lines),
      lineEnd_(kLineEndUnknown) {
  if (table_) {
    for (int b = 1; b < 0x80 && asciiAsIs_; ++b) asciiAsIs_ = table_[b] == wchar_t(b);
  }
}

bool CLineDecoder::Reserve(size_t n) {
  if (count_ + n <= capacity_) return true;
  if (count_ + n > kMaxLineCharacters) {
    failed_ = true;
    return false;
  }
  size_t capacity = capacity_ == 0 ? 4096 : capacity_;
  while (capacity < count_ + n) capacity *= 2;
  wchar_t* grown = new (std::nothrow) wchar_t[capacity];
  if (!grown) {
    failed_ = true;
    return false;
  }
  if (count_ > 0) std::memcpy(grown, line_.get(), count_ * sizeof(wchar_t));
  line_.reset(grown);
  capacity_ = capacity;
  return true;
}

bool CLineDecoder::EndLine(const wchar_t* brk, int count) {
  LineBreak made = MakeBreak(brk, count);
  bool lineFeed = false, carriageReturn = false;
  for (int i = 0; i < count; ++i) {
    lineFeed = lineFeed || brk[i] == L'\n';
    carriageReturn = carriageReturn || brk[i] == L'\r';
  }
  if (lineEnd_ == kLineEndUnknown && lineFeed) lineEnd_ = carriageReturn ? kLineEndCrLf : kLineEndLf;
  // Breaks met before the style is known hold no line feed, so they never
  // equal it and are kept as they are.
  if (count == 0 || (lineEnd_ != kLineEndUnknown && made == StyleBreak(lineEnd_))) made = kBreakOfStyle;
  if (!lines_.AppendLine(line_.get(), int(count_), made)) {
    failed_ = true;
    return false;
  }
  if (invalid_) ++invalidLines_;
  invalid_ = false;
  count_ = 0;
  return true;
}

long CLineDecoder::UnitAt(const uint8_t* data, size_t size, size_t i) const noexcept {
  if (i + size_t(unit_) > size) return -1;
  const uint8_t* d = data + i;
  switch (kind_) {
    case EncodingKind::UTF16LE:
      return long(d[1]) << 8 | d[0];
    case EncodingKind::UTF16BE:
      return long(d[0]) << 8 | d[1];
    case EncodingKind::UTF32LE:
      return long(uint32_t(d[3]) << 24 | uint32_t(d[2]) << 16 | uint32_t(d[1]) << 8 | d[0]);
    case EncodingKind::UTF32BE:
      return long(uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3]);
    default:
      return d[0];
  }
}

CLineDecoder::BreakResult CLineDecoder::TakeBreak(const uint8_t* data, size_t size, size_t& i, bool last) {
  bool lineFeed = false, carriageReturn = false, nul = false;
  wchar_t brk[3];
  int count = 0;
  size_t p = i;
  while (count < 3) {
    const long u = UnitAt(data, size, p);
    if (u < 0) {
      // The next unit may still belong to the break.
      if (!last) return kMoreData;
      break;
    }
    if (u == '\n' && !lineFeed) {
      lineFeed = true;
    } else if (u == '\r' && !carriageReturn) {
      carriageReturn = true;
    } else if (u == 0 && !nul) {
      nul = true;
    } else {
      break;
    }
    brk[count++] = wchar_t(u);
    p += size_t(unit_);
  }
  if (!EndLine(brk, count)) return kStopped;
  i = p;
  return kTaken;
}

size_t CLineDecoder::FeedBytes(const uint8_t* data, size_t size, bool last) {
  size_t i = 0;
  while (i < size) {
    if (asciiAsIs_) {
      const size_t n = AsciiRun(data + i, size - i, line_.get() + count_);
      count_ += n;
      i += n;
      if (i >= size) break;
    }
    // Text that is not plain ASCII: one character at a time, until a break
    // or until plain ASCII goes on long enough for the run above.
    int plain = 0;
    while (i < size) {
      const uint8_t b = data[i];
      if (b < 0x80 && asciiAsIs_) {
        if (IsBreakUnit(b) || plain == 16) break;
        Put(wchar_t(b));
        ++i;
        ++plain;
        continue;
      }
      plain = 0;
      if (IsBreakUnit(b)) break;
      if (table_) {
        // Bytes the code page does not define are escapes in the table.
        Put(table_[b]);
        ++i;
        continue;
      }
      if (b >= 0xC2 && b <= 0xDF && i + 1 < size && (data[i + 1] & 0xC0) == 0x80) {
        Put(wchar_t((b & 0x1F) << 6 | (data[i + 1] & 0x3F)));
        i += 2;
        continue;
      }
      uint8_t low, high;
      const int length = SequenceLength(b, low, high);
      if (length > 0 && i + size_t(length) > size && !last) return i;
      bool valid = length > 0 && i + 1 < size && data[i + 1] >= low && data[i + 1] <= high;
      for (int k = 2; valid && k < length; ++k) valid = i + size_t(k) < size && (data[i + k] & 0xC0) == 0x80;
      if (!valid) {
        Put(wchar_t(kEscapedByteBase + b));
        invalid_ = true;
        ++i;
        continue;
      }
      uint32_t value = uint32_t(b) & (length == 3 ? 0x0F : 0x07);
      for (int k = 1; k < length; ++k) value = value << 6 | (data[i + k] & 0x3F);
      Put(wchar_t(value));
      i += size_t(length);
    }
    if (i >= size || !IsBreakUnit(data[i])) continue;
    const BreakResult taken = TakeBreak(data, size, i, last);
    if (taken == kMoreData) return i;
    if (taken == kStopped) return 0;
  }
  return size;
}

size_t CLineDecoder::FeedUnits(const uint8_t* data, size_t size, bool last) {
  const bool utf16 = unit_ == 2;
  size_t i = 0;
  while (i + size_t(unit_) <= size) {
    const unsigned long u = static_cast<unsigned long>(UnitAt(data, size, i));
    if (IsBreakUnit(u)) {
      const BreakResult taken = TakeBreak(data, size, i, last);
      if (taken == kMoreData) return i;
      if (taken == kStopped) return 0;
      continue;
    }
    if (utf16 && IsHighSurrogate(u)) {
      if (i + 4 > size && !last) return i;
      const long next = UnitAt(data, size, i + 2);
      if (next >= 0 && IsLowSurrogate(static_cast<unsigned long>(next))) {
        Put(wchar_t(0x10000 + ((u & 0x3FF) << 10 | (static_cast<unsigned long>(next) & 0x3FF))));
        i += 4;
        continue;
      }
    }
    // A lone surrogate stays as it is, and is written back so.
    if (utf16 && (IsHighSurrogate(u) || IsLowSurrogate(u))) invalid_ = true;
    if (u > kMaxCodePoint) {
      Put(kReplacement);
      invalid_ = true;
    } else {
      Put(wchar_t(u));
    }
    i += size_t(unit_);
  }
  if (i == size) return size;
  if (!last) return i;
  // An incomplete last unit.
  Put(kReplacement);
  invalid_ = true;
  return size;
}

size_t CLineDecoder::Feed(const uint8_t* data, size_t size, bool last) {
  if (failed_) return 0;
  // No byte makes more than one character: the room for all of them is
  // made once, and the loops below store without asking.
  if (!Reserve(size + 1)) return 0;
  const size_t used = unit_ == 1 ? FeedBytes(data, size, last) : FeedUnits(data, size, last);
  if (failed_) return 0;
  if (last) {
    // The last line: what follows the last break, empty when the file
    // ends with one (or is empty).
    if (!EndLine(nullptr, 0)) return 0;
    return size;
  }
  return used;
}

}  // namespace VKEditor
