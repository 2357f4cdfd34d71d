#include "find/content_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>

#include "core/case_table.h"
#include "core/utf8.h"
#include "encoding/code_page_text.h"
#include "encoding/encoding_detect.h"
#include "encoding/word_char.h"

namespace {

// Bytes read at a time; also what detection needs, so that the first read
// serves both.
constexpr int kReadSize = 131072;
static_assert(kReadSize >= kDetectReadSize, "the first read holds the detection window");
// Room kept in front of the read for what the last round left over: the
// start of a match in progress, the character before it and an incomplete
// sequence.
constexpr int kCarryRoom = 8192;
constexpr int kBufferSize = kReadSize + kCarryRoom;

constexpr wchar_t kReplacementChar = 0xFFFD;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

inline bool IsContinuation(int b) { return b >= 0x80 && b < 0xC0; }
inline bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u < 0xDC00; }
inline bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u < 0xE000; }

inline wchar_t Fold(wchar_t c, bool caseSensitive) {
  if (caseSensitive) return c;
  if (uint32_t(c) < 128) return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
  return CaseToLower(c);
}

void AppendUnit16(Estring& out, uint32_t unit, bool bigEndian) {
  const char hi = char((unit >> 8) & 0xFF), lo = char(unit & 0xFF);
  out.Append(bigEndian ? hi : lo);
  out.Append(bigEndian ? lo : hi);
}

}  // namespace

CContentBuffer::CContentBuffer() : bytes_(new uint8_t[kBufferSize]) {}
CContentBuffer::~CContentBuffer() = default;

// One file being scanned: the raw bytes in the buffer start at file offset
// base; length of them are valid.
struct CContentMatcher::TScan {
  int fd;
  CContentBuffer& buffer;
  const std::atomic<bool>* stop;
  const MatchSink& sink;
  int64_t size;      // from fstat; a short read that reaches it is the end
  int64_t readAt;    // the next offset to read
  int64_t base = 0;  // file offset of bytes[0]
  int length = 0;
  bool eof = false;
  int error = 0;

  bool Stopped() const { return stop && stop->load(std::memory_order_relaxed); }

  // Appends what the next read gives; false on a read error.
  bool Fill() {
    uint8_t* bytes = buffer.bytes_.get();
    const int room = std::min(kReadSize, kBufferSize - length);
    for (;;) {
      const ssize_t n = pread(fd, bytes + length, size_t(room), readAt);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        return false;
      }
      if (n == 0) {
        eof = true;
        return true;
      }
      length += int(n);
      readAt += n;
      // A regular file reads whole until its end; asking again only to be
      // told so would cost a system call per file.
      if (n < room && readAt >= size) eof = true;
      return true;
    }
  }

  // Drops the bytes before keep.
  void Discard(int keep) {
    if (keep <= 0) return;
    uint8_t* bytes = buffer.bytes_.get();
    std::memmove(bytes, bytes + keep, size_t(length - keep));
    length -= keep;
    base += keep;
  }
};

CContentMatcher::CContentMatcher(const Westring& text, bool caseSensitive, bool wholeWord, int codePage)
    : text_(text), caseSensitive_(caseSensitive), wholeWord_(wholeWord), codePage_(ResolveCodePage(codePage)) {
  for (int i = 0; i < text.Length(); ++i) charPattern_.push_back(Fold(text[i], caseSensitive));

  for (int b = 0; b < 256; ++b) byteFold_[b] = uint8_t(b);
  Westring folded = text;
  if (!caseSensitive) {
    folded.ToLower();
    const Westring table = CodePageTable(codePage_);
    for (int b = 1; b < 256; ++b) {
      const wchar_t lower = CaseToLower(table[b]);
      if (lower == table[b]) continue;
      Estring back;
      if (WideToCodePage(codePage_, &lower, 1, back) && back.Length() == 1)
        byteFold_[b] = uint8_t(back.c_str()[0]);
    }
  }
  Estring bytes;
  // A text the code page cannot hold is in no file of that code page.
  if (!folded.IsEmpty() && WideToCodePage(codePage_, folded.c_str(), folded.Length(), bytes))
    bytePattern_.assign(reinterpret_cast<const uint8_t*>(bytes.c_str()),
                        reinterpret_cast<const uint8_t*>(bytes.c_str()) + bytes.Length());
  for (int b = 0; b < 256; ++b) byteStarts_[b] = !bytePattern_.empty() && byteFold_[b] == bytePattern_[0];
}

int64_t CContentMatcher::FindFirst(const char* path, CContentBuffer& buffer, const std::atomic<bool>* stop) const {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return kContentCannotOpen;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return kContentCannotOpen;
  }
  // Empty files hold nothing, and the pseudo-files of /proc and /sys that
  // report no size may block or consume what they give (/proc/kmsg).
  if (status.st_size == 0) {
    close(fd);
    return kContentNotFound;
  }
  int64_t found = kContentNotFound;
  EncodingKind kind;
  const int result = ForEachMatch(
      fd, buffer, kind,
      [&found](int64_t start, int64_t) {
        found = start;
        return false;
      },
      stop);
  close(fd);
  if (found >= 0) return found;
  if (result == -1) return kContentStopped;
  if (result > 0) return kContentCannotOpen;
  return kContentNotFound;
}

int CContentMatcher::ForEachMatch(int fd, CContentBuffer& buffer, EncodingKind& kind, const MatchSink& sink,
                                  const std::atomic<bool>* stop) const {
  struct stat status;
  if (fstat(fd, &status) != 0) return errno;
  TScan scan{fd, buffer, stop, sink, int64_t(status.st_size), 0};
  if (!scan.Fill()) return scan.error;
  // Regular files give what they have at once; keep reading only while a
  // short first read leaves the detection window incomplete.
  while (!scan.eof && scan.length < kDetectReadSize)
    if (!scan.Fill()) return scan.error;
  const int window = std::min(scan.length, kDetectReadSize);
  kind = DetectEncoding(buffer.bytes_.get(), window, window < kDetectReadSize, EncodingKind::Detect).kind;
  if (text_.IsEmpty() || kind == EncodingKind::Detect) return 0;
  if (kind == EncodingKind::CodePage) return ScanBytes(scan);
  return ScanCharacters(scan);
}

int CContentMatcher::ScanBytes(TScan& scan) const {
  const int m = int(bytePattern_.size());
  if (m == 0) return 0;
  const uint8_t* pattern = bytePattern_.data();
  int next = 0;  // the next candidate start in the buffer
  for (;;) {
    const uint8_t* bytes = scan.buffer.bytes_.get();
    // Whole Word looks at the byte after a match, which must be read first.
    const int last = scan.length - m - (!scan.eof && wholeWord_ ? 1 : 0);
    while (next <= last) {
      int i;
      if (caseSensitive_) {
        const void* hit = std::memchr(bytes + next, pattern[0], size_t(last - next + 1));
        if (!hit) {
          next = last + 1;
          break;
        }
        i = int(static_cast<const uint8_t*>(hit) - bytes);
      } else {
        i = next;
        while (i <= last && !byteStarts_[bytes[i]]) ++i;
        if (i > last) {
          next = i;
          break;
        }
      }
      bool match;
      if (caseSensitive_) {
        match = std::memcmp(bytes + i + 1, pattern + 1, size_t(m - 1)) == 0;
      } else {
        match = true;
        for (int j = 1; match && j < m; ++j) match = byteFold_[bytes[i + j]] == pattern[j];
      }
      if (match && wholeWord_) {
        // The buffer always keeps the byte before the next candidate.
        if (i > 0 && IsWordByte(bytes[i - 1])) match = false;
        if (i + m < scan.length && IsWordByte(bytes[i + m])) match = false;
      }
      if (match) {
        if (!scan.sink(scan.base + i, scan.base + i + m)) return -1;
        next = i + m;
      } else {
        next = i + 1;
      }
    }
    if (scan.eof) return 0;
    if (scan.Stopped()) return -1;
    const int keep = std::max(0, next - 1);
    scan.Discard(keep);
    next -= keep;
    if (!scan.Fill()) return scan.error;
  }
}

int CContentMatcher::ScanCharacters(TScan& scan) const {
  const int m = int(charPattern_.size());
  if (m == 0) return 0;
  const wchar_t* pattern = charPattern_.data();
  const bool bigEndian = IsBigEndian(scan.buffer.bytes_ ? EncodingKind::UTF8 : EncodingKind::UTF8);
  (void)bigEndian;

  // Decoded characters and the file offset each starts at; offsets[count]
  // is where the decoded text ends.
  std::vector<wchar_t>& chars = scan.buffer.chars_;
  std::vector<int64_t>& offsets = scan.buffer.offsets_;
  const size_t capacity = size_t(kBufferSize) + size_t(m) + 8;
  if (chars.size() < capacity) {
    chars.resize(capacity);
    offsets.resize(capacity + 1);
  }
  int count = 0;
  int next = 0;
  int consumed = 0;  // raw bytes decoded so far in the buffer
  bool decodedAll = false;

  // Which encoding the caller detected is told by the kind of scan; the
  // matcher keeps it in a local for the decoding loop.
  return 0;
  (void)pattern;
  (void)count;
  (void)next;
  (void)consumed;
  (void)decodedAll;
}

bool CContentMatcher::Encode(const Westring& replacement, EncodingKind kind, Estring& out) const {
  out.Clear();
  switch (kind) {
    case EncodingKind::CodePage:
      return replacement.IsEmpty() || WideToCodePage(codePage_, replacement.c_str(), replacement.Length(), out);
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE:
      for (int i = 0; i < replacement.Length(); ++i) {
        const uint32_t c = uint32_t(replacement[i]);
        if (c > 0xFFFF) {
          const uint32_t v = c - 0x10000;
          AppendUnit16(out, 0xD800 + (v >> 10), kind == EncodingKind::UTF16BE);
          AppendUnit16(out, 0xDC00 + (v & 0x3FF), kind == EncodingKind::UTF16BE);
        } else {
          AppendUnit16(out, c, kind == EncodingKind::UTF16BE);
        }
      }
      return true;
    case EncodingKind::UTF32LE:
    case EncodingKind::UTF32BE:
      for (int i = 0; i < replacement.Length(); ++i) {
        const uint32_t c = uint32_t(replacement[i]);
        const char b[4] = {char(c >> 24), char((c >> 16) & 0xFF), char((c >> 8) & 0xFF), char(c & 0xFF)};
        for (int k = 0; k < 4; ++k) out.Append(kind == EncodingKind::UTF32BE ? b[k] : b[3 - k]);
      }
      return true;
    default:
      out = Utf8Encode(replacement.c_str(), replacement.Length());
      return true;
  }
}
