#include "encoding/text_file.h"

#include <cstring>
#include <vector>

#include "core/utf8.h"
#include "encoding/code_page_text.h"
#include "encoding/encoding_detect.h"

namespace {

constexpr int kReplacementChar = 0xFFFD;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

inline bool IsHighSurrogate(int u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(int u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline bool IsContinuation(int b) { return b >= 0 && (b & 0xC0) == 0x80; }

// The longest encoded character: a UTF-8 sequence of four bytes, a UTF-16
// surrogate pair, a UTF-32 unit. Decoding from memory needs this many bytes
// ahead so that it never looks past them.
constexpr int kMaxCharBytes = 4;

// Bytes straight from a cached block, for the common case far from its end.
struct MemoryBytes {
  const uint8_t* data;
  int64_t start;  // the file offset of data[0]
  int operator()(int64_t offset) const { return data[offset - start]; }
};

struct FileBytes {
  CachedFile* file;
  int operator()(int64_t offset) const { return file->ByteAt(offset); }
};

template <class Bytes>
int Unit16(Bytes& at, int64_t p, bool bigEndian) {
  const int a = at(p);
  if (a < 0) return -1;
  const int b = at(p + 1);
  if (b < 0) return -1;
  return bigEndian ? a << 8 | b : b << 8 | a;
}

// Bytes that end a line or may read as a blank: ReadLine's simple runs stop
// at them.
inline bool IsBreakUnit(uint32_t u) { return u == 0 || u == '\n' || u == '\r'; }

// The simple runs of ReadLine: characters that decode the same way whatever
// surrounds them and are no line break, straight from memory into out (at
// most room of them, from at most n bytes). Returns the characters stored
// and sets used to the bytes they took. Anything else, and a sequence that
// the bytes do not hold whole, is left to the general decoder.
int Utf8Run(const uint8_t* d, int n, int room, wchar_t* out, int& used) {
  int i = 0, k = 0;
  while (i < n && k < room) {
    const uint32_t b = d[i];
    if (b < 0x80) {
      if (IsBreakUnit(b)) break;
      out[k++] = wchar_t(b);
      ++i;
    } else if (b >= 0xC2 && b < 0xE0 && i + 1 < n && (d[i + 1] & 0xC0) == 0x80) {
      out[k++] = wchar_t((b & 0x1F) << 6 | (d[i + 1] & 0x3F));
      i += 2;
    } else if (b >= 0xE0 && b < 0xF0 && i + 2 < n && (d[i + 1] & 0xC0) == 0x80 && (d[i + 2] & 0xC0) == 0x80) {
      const uint32_t value = (b & 0x0F) << 12 | uint32_t(d[i + 1] & 0x3F) << 6 | (d[i + 2] & 0x3F);
      // An overlong form may be a line break in disguise.
      if (value < 0x80) break;
      out[k++] = wchar_t(value);
      i += 3;
    } else {
      break;
    }
  }
  used = i;
  return k;
}

// keepNul off, a NUL byte is a blank like any other character: the long
// runs of them in sparse and binary files need not take the general path.
int ByteRun(const uint8_t* d, int n, int room, const wchar_t* table, bool keepNul, wchar_t* out, int& used) {
  const int limit = n < room ? n : room;
  const wchar_t blank = table ? table[' '] : L' ';
  int i = 0;
  for (; i < limit; ++i) {
    const uint32_t b = d[i];
    if (b == 0 && !keepNul) {
      out[i] = blank;
      continue;
    }
    if (IsBreakUnit(b)) break;
    out[i] = table ? table[b] : wchar_t(b);
  }
  used = i;
  return i;
}

int Utf16Run(const uint8_t* d, int n, int room, bool bigEndian, wchar_t* out, int& used) {
  int i = 0, k = 0;
  while (i + 1 < n && k < room) {
    const uint32_t u = bigEndian ? uint32_t(d[i]) << 8 | d[i + 1] : uint32_t(d[i + 1]) << 8 | d[i];
    if (IsBreakUnit(u) || (u >= 0xD800 && u <= 0xDFFF)) break;
    out[k++] = wchar_t(u);
    i += 2;
  }
  used = i;
  return k;
}

}  // namespace

TextFile::TextFile() = default;

TextFile::~TextFile() = default;

int TextFile::Open(const Westring& name, int mode) {
  const int error = CachedFile::Open(name, mode);
  lineEnd_ = kLineEndUnknown;
  lastLineHadBreak_ = false;
  invalidSequences_ = 0;
  hasBom_ = false;
  dataStart_ = 0;
  if (error != 0) return error;
  const bool writeOnly = (mode & StdFile::kWrite) && !(mode & StdFile::kRead);
  if (!writeOnly) DetectEncoding();
  return 0;
}

void TextFile::DetectEncoding() {
  std::vector<uint8_t> bytes(kDetectReadSize);
  const int count = ReadAt(0, bytes.data(), kDetectReadSize);
  const TDetectedEncoding found = ::DetectEncoding(bytes.data(), count, count < kDetectReadSize, kind_);
  kind_ = found.kind;
  hasBom_ = found.bomLength > 0;
  dataStart_ = found.bomLength;
}

Westring TextFile::EncodingName() const { return ::EncodingName(kind_, codePage_); }

template <class Bytes>
int TextFile::Decode(Bytes& at, int64_t& p) {
  int c;
  switch (kind_) {
    case EncodingKind::UTF8: {
      const int b = at(p);
      if (b < 0) return -1;
      if (b < 0x80) {
        ++p;
        c = b;
        break;
      }
      int follow;
      uint32_t value;
      if (b >= 0xC0 && b < 0xE0) {
        follow = 1;
        value = uint32_t(b & 0x1F);
      } else if (b >= 0xE0 && b < 0xF0) {
        follow = 2;
        value = uint32_t(b & 0x0F);
      } else if (b >= 0xF0 && b < 0xF8) {
        follow = 3;
        value = uint32_t(b & 0x07);
      } else {
        follow = -1;
        value = 0;
      }
      for (int k = 1; k <= follow; ++k) {
        const int next = at(p + k);
        if (!IsContinuation(next)) {
          follow = -1;
          break;
        }
        value = value << 6 | uint32_t(next & 0x3F);
      }
      if (follow < 0) {
        // Taking the next byte as a continuation whatever it is would
        // swallow line breaks, and backward reading would disagree.
        ++invalidSequences_;
        ++p;
        return int(kEscapedByteBase) + b;
      }
      p += follow + 1;
      c = int(value);
      break;
    }
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE: {
      const bool bigEndian = kind_ == EncodingKind::UTF16BE;
      const int u = Unit16(at, p, bigEndian);
      if (u < 0) {
        if (at(p) < 0) return -1;
        ++invalidSequences_;
        ++p;
        return kReplacementChar;
      }
      p += 2;
      if (IsHighSurrogate(u)) {
        const int low = Unit16(at, p, bigEndian);
        if (IsLowSurrogate(low)) {
          p += 2;
          return 0x10000 + ((u & 0x3FF) << 10 | (low & 0x3FF));
        }
        ++invalidSequences_;
        return u;
      }
      if (IsLowSurrogate(u)) {
        ++invalidSequences_;
        return u;
      }
      c = u;
      break;
    }
    case EncodingKind::UTF32LE:
    case EncodingKind::UTF32BE: {
      int b[4];
      int have = 0;
      while (have < 4 && (b[have] = at(p + have)) >= 0) ++have;
      if (have == 0) return -1;
      if (have < 4) {
        ++invalidSequences_;
        p += have;
        return kReplacementChar;
      }
      p += 4;
      const uint32_t value = kind_ == EncodingKind::UTF32BE
                                 ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3])
                                 : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | uint32_t(b[0]);
      // A value this large would read as a negative number: the end.
      if (value > kMaxCodePoint) {
        ++invalidSequences_;
        return kReplacementChar;
      }
      c = int(value);
      break;
    }
    default: {
      c = at(p);
      if (c < 0) return -1;
      ++p;
      break;
    }
  }
  return c == 0 && !keepNul_ ? ' ' : c;
}

int TextFile::DecodeFromFile(int64_t& p) {
  int available = 0;
  const uint8_t* data = Span(p, available);
  if (data && available >= kMaxCharBytes) {
    MemoryBytes bytes{data, p};
    return Decode(bytes, p);
  }
  FileBytes bytes{this};
  return Decode(bytes, p);
}

int TextFile::NextChar() {
  int64_t p = Position();
  const int c = DecodeFromFile(p);
  Seek(p);
  return c;
}

int TextFile::EndFragment(int64_t p, int unit) {
  // An incomplete last unit reads forward as one character of its own, so
  // backward from the end it is one step too.
  const int64_t fragment = p > dataStart_ ? (p - dataStart_) % unit : 0;
  return fragment != 0 && p >= Size() ? int(fragment) : unit;
}

int TextFile::PrevChar() {
  const int64_t p = Position();
  if (p <= 0) return -1;
  int64_t start;
  switch (kind_) {
    case EncodingKind::UTF8: {
      // The character before p starts at the nearest byte that is not a
      // continuation byte, when decoding from there ends exactly at p;
      // otherwise the byte before p stands alone, as forward reading takes
      // it.
      int64_t lead = p - 1;
      while (lead > 0 && p - lead < kMaxCharBytes && IsContinuation(ByteAt(lead))) --lead;
      const int invalidBefore = invalidSequences_;
      int64_t end = lead;
      const int c = DecodeFromFile(end);
      if (end == p) {
        Seek(lead);
        return c;
      }
      invalidSequences_ = invalidBefore;
      start = p - 1;
      break;
    }
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE: {
      start = p - EndFragment(p, 2);
      if (start < 0) return -1;
      // Both halves of a surrogate pair are passed over at once.
      FileBytes bytes{this};
      const bool bigEndian = kind_ == EncodingKind::UTF16BE;
      if (start >= 2 && IsLowSurrogate(Unit16(bytes, start, bigEndian)) &&
          IsHighSurrogate(Unit16(bytes, start - 2, bigEndian)))
        start -= 2;
      break;
    }
    case EncodingKind::UTF32LE:
    case EncodingKind::UTF32BE:
      start = p - EndFragment(p, 4);
      if (start < 0) return -1;
      break;
    default:
      start = p - 1;
      break;
  }
  int64_t end = start;
  const int c = DecodeFromFile(end);
  Seek(start);
  return c;
}

void TextFile::GrowLine() {
  const int capacity = lineCapacity_ == 0 ? kInitialLineCapacity : 2 * lineCapacity_;
  std::unique_ptr<wchar_t[]> line(new wchar_t[size_t(capacity)]);
  if (lineCapacity_ > 0) std::memcpy(line.get(), line_.get(), sizeof(wchar_t) * size_t(lineCapacity_));
  line_ = std::move(line);
  lineCapacity_ = capacity;
}

const Westring& TextFile::TranslationTable() {
  const int codePage = ResolveCodePage(codePage_);
  if (tableCodePage_ != codePage) {
    table_ = CodePageTable(codePage);
    tableCodePage_ = codePage;
  }
  return table_;
}

const wchar_t* TextFile::ReadLine(int limit, int& count) {
  count = 0;
  const wchar_t* table = kind_ == EncodingKind::CodePage ? TranslationTable().c_str() : nullptr;
  if (lineCapacity_ == 0) GrowLine();
  int64_t p = Position();
  if (p < dataStart_) p = dataStart_;

  // The block under the position, while at least kMaxCharBytes of it are
  // left; anything that reads the file through ByteAt may replace blocks,
  // so the slow path forgets it.
  const uint8_t* span = nullptr;
  int64_t spanStart = 0, spanEnd = 0;
  auto haveSpan = [&]() -> bool {
    if (p + kMaxCharBytes <= spanEnd) return true;
    int available = 0;
    span = Span(p, available);
    spanStart = p;
    spanEnd = span ? p + available : 0;
    if (p + kMaxCharBytes <= spanEnd) return true;
    spanEnd = 0;
    return false;
  };
  auto next = [&]() -> int {
    if (!haveSpan()) {
      FileBytes bytes{this};
      return Decode(bytes, p);
    }
    MemoryBytes bytes{span, spanStart};
    return Decode(bytes, p);
  };
  // Most characters of most lines take the simple runs; the general decoder
  // sees only breaks, malformed or rare sequences and block edges.
  const bool simpleRuns = kind_ == EncodingKind::UTF8 || kind_ == EncodingKind::UTF16LE ||
                          kind_ == EncodingKind::UTF16BE || kind_ == EncodingKind::CodePage ||
                          kind_ == EncodingKind::Detect;

  int c = 0;
  for (;;) {
    if (limit > 0 && count >= limit) {
      lastLineHadBreak_ = false;
      line_[count] = 0;
      Seek(p);
      return line_.get();
    }
    if (simpleRuns && haveSpan()) {
      const int bytes = int(spanEnd - p);
      const int room = limit > 0 && limit - count < bytes ? limit - count : bytes;
      while (count + room + 1 > lineCapacity_) GrowLine();
      const uint8_t* from = span + (p - spanStart);
      wchar_t* to = line_.get() + count;
      int used = 0, taken;
      switch (kind_) {
        case EncodingKind::UTF8:
          taken = Utf8Run(from, bytes, room, to, used);
          break;
        case EncodingKind::UTF16LE:
        case EncodingKind::UTF16BE:
          taken = Utf16Run(from, bytes, room, kind_ == EncodingKind::UTF16BE, to, used);
          break;
        default:
          taken = ByteRun(from, bytes, room, table, keepNul_, to, used);
          break;
      }
      count += taken;
      p += used;
      if (taken > 0) continue;
    }
    c = next();
    if (c == '\n' || c == '\r' || c < 1) break;
    if (count + 1 >= lineCapacity_) GrowLine();
    line_[count++] = table && c < 256 ? table[c] : wchar_t(c);
  }
  line_[count] = 0;
  if (c < 0) {
    Seek(p);
    if (count > 0) {
      lastLineHadBreak_ = false;
      return line_.get();
    }
    // No line: the flag still tells how the last line ended.
    if (lineEnd_ == kLineEndUnknown) lineEnd_ = kLineEndLf;
    return nullptr;
  }
  // One line break: at most one LF, one CR and one NUL, in any order.
  bool lineFeed = c == '\n', carriageReturn = c == '\r', nul = c == 0;
  for (;;) {
    const int64_t before = p;
    const int invalidBefore = invalidSequences_;
    const int d = next();
    if (d == '\n' && !lineFeed) {
      lineFeed = true;
    } else if (d == '\r' && !carriageReturn) {
      carriageReturn = true;
    } else if (d == 0 && !nul) {
      nul = true;
    } else {
      p = before;
      invalidSequences_ = invalidBefore;
      break;
    }
  }
  Seek(p);
  lastLineHadBreak_ = true;
  if (lineEnd_ == kLineEndUnknown && lineFeed) lineEnd_ = carriageReturn ? kLineEndCrLf : kLineEndLf;
  return line_.get();
}

int TextFile::StartWriting() {
  unconvertedChars_ = 0;
  StdFile& file = File();
  int error = file.Seek(0);
  if (error != 0) return error;
  Seek(0);
  const TByteOrderMark bom = ByteOrderMark(kind_);
  if (hasBom_ && bom.length > 0) error = file.Write(bom.bytes, bom.length);
  return error;
}

void TextFile::Encode(const wchar_t* text, int count, std::string& encoded) {
  auto put32 = [&encoded](uint32_t c, bool bigEndian) {
    if (bigEndian) {
      encoded += char(c >> 24), encoded += char(c >> 16), encoded += char(c >> 8), encoded += char(c);
    } else {
      encoded += char(c), encoded += char(c >> 8), encoded += char(c >> 16), encoded += char(c >> 24);
    }
  };
  auto put16 = [&encoded](uint32_t u, bool bigEndian) {
    if (bigEndian) {
      encoded += char(u >> 8), encoded += char(u);
    } else {
      encoded += char(u), encoded += char(u >> 8);
    }
  };
  switch (kind_) {
    case EncodingKind::UTF32LE:
    case EncodingKind::UTF32BE:
      for (int i = 0; i < count; ++i) put32(uint32_t(text[i]), kind_ == EncodingKind::UTF32BE);
      break;
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE: {
      const bool bigEndian = kind_ == EncodingKind::UTF16BE;
      for (int i = 0; i < count; ++i) {
        uint32_t c = uint32_t(text[i]);
        // No surrogate pair can carry more than U+10FFFF.
        if (c > kMaxCodePoint) c = kReplacementChar;
        if (c > 0xFFFF) {
          put16(0xD800 | (c - 0x10000) >> 10, bigEndian);
          put16(0xDC00 | ((c - 0x10000) & 0x3FF), bigEndian);
        } else {
          put16(c, bigEndian);
        }
      }
      break;
    }
    case EncodingKind::UTF8: {
      const Estring bytes = Utf8Encode(text, count);
      encoded.append(bytes.c_str(), size_t(bytes.Length()));
      break;
    }
    case EncodingKind::CodePage: {
      Estring bytes;
      unconvertedChars_ += WideToCodePageReplacing(codePage_, text, count, bytes);
      encoded.append(bytes.c_str(), size_t(bytes.Length()));
      break;
    }
    default:
      // Detect reads bytes as they are; they go back the same way.
      for (int i = 0; i < count; ++i) encoded += char(text[i]);
      break;
  }
}

void TextFile::EncodeLine(const wchar_t* text, int count, bool addBreak, std::string& out) {
  if (text && count > 0) Encode(text, count, out);
  if (addBreak) {
    if (lineEnd_ == kLineEndLf) {
      Encode(L"\n", 1, out);
    } else {
      Encode(L"\r\n", 2, out);
    }
  }
}

int TextFile::WriteLine(const wchar_t* text, int count, bool addBreak) {
  encoded_.clear();
  EncodeLine(text, count, addBreak, encoded_);
  if (encoded_.empty()) return File().Error();
  return File().Write(encoded_.data(), int(encoded_.size()));
}

int TextFile::FinishWriting() {
  StdFile& file = File();
  int error = file.Flush();
  if (error == 0) error = file.Truncate(file.Tell());
  EmptyCache();
  Seek(0);
  return error;
}
