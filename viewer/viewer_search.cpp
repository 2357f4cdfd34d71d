#include "viewer/viewer_search.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "core/case_table.h"
#include "core/utf8.h"
#include "encoding/code_page_text.h"
#include "encoding/word_char.h"
#include "viewer/viewer_lines.h"

namespace {

// How many steps pass between two questions whether to stop.
constexpr int kCancelInterval = 65536;

inline int Fold(int c, bool caseSensitive) { return caseSensitive || c < 0 ? c : int(CaseToLower(wchar_t(c))); }

bool IsCaseless(wchar_t c) { return CaseToLower(c) == c && CaseToUpper(c) == c; }

// The character before from and the one at to (-1 for none), for the
// whole-word test of a match [from, to).
bool WordAround(TextFile& file, int64_t from, int64_t to) {
  file.Seek(from);
  const int before = file.PrevChar();
  if (before >= 0 && IsWordChar(wchar_t(before))) return true;
  file.Seek(to);
  const int after = file.NextChar();
  return after >= 0 && IsWordChar(wchar_t(after));
}

// The byte search: each file byte is mapped through map before it is
// compared with the pattern. A skip table holds, for each byte value, its
// index in the pattern (the last occurrence forward, the first backward),
// so that a probe on a byte the pattern lacks skips a whole pattern length.
// accept(candidate) decides a candidate whose bytes match (whole words).
template <class Window, class Accept>
int64_t ByteSearch(Window& file, int64_t start, int64_t low, const uint8_t* pattern, int length,
                   const uint8_t* map, bool reverse, Accept accept, const SearchCancelled& cancelled) {
  int index[256];
  std::fill(index, index + 256, -1);
  if (!reverse) {
    for (int i = 0; i < length; ++i) index[pattern[i]] = i;
  } else {
    for (int i = length - 1; i >= 0; --i) index[pattern[i]] = i;
  }
  const int d = reverse ? -1 : 1;
  int64_t probe = std::max(start, low) + int64_t(length - 1) * d;
  int steps = 0;
  for (;;) {
    if (++steps == kCancelInterval) {
      steps = 0;
      if (cancelled && cancelled()) return kSearchCancelled;
    }
    if (probe < low) return kSearchNotFound;
    const int b = file.ByteAt(probe);
    if (b < 0) return kSearchNotFound;
    const int i = index[map[b]];
    if (i < 0) {
      probe += int64_t(length) * d;
      continue;
    }
    const int64_t candidate = probe - i;
    bool match = candidate >= low;
    for (int j = 0; match && j < length; ++j) {
      const int c = file.ByteAt(candidate + j);
      match = c >= 0 && map[c] == pattern[j];
    }
    if (match && accept(candidate)) return candidate;
    probe = d > 0 ? candidate + length : candidate - 1;
  }
}

// One well-formed character other than NUL at bytes (n of them left), as
// TextFile decodes it: its length in bytes, or 0 when the character needs
// TextFile itself (NUL, a malformed or cut sequence, a surrogate, a code
// page).
inline int DecodeSimple(EncodingKind kind, const uint8_t* b, int n, wchar_t& c) {
  auto continuation = [&](int i) { return i < n && (b[i] & 0xC0) == 0x80; };
  switch (kind) {
    case EncodingKind::UTF8:
      if (b[0] - 1u < 0x7Fu) {
        c = wchar_t(b[0]);
        return 1;
      }
      if (b[0] >= 0xC0 && b[0] < 0xE0 && continuation(1)) {
        c = wchar_t((b[0] & 0x1F) << 6 | (b[1] & 0x3F));
        return c != 0 ? 2 : 0;
      }
      if (b[0] >= 0xE0 && b[0] < 0xF0 && continuation(1) && continuation(2)) {
        c = wchar_t((b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F));
        return c != 0 ? 3 : 0;
      }
      return 0;
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE: {
      if (n < 2) return 0;
      const int u = kind == EncodingKind::UTF16BE ? b[0] << 8 | b[1] : b[1] << 8 | b[0];
      if (u == 0 || (u >= 0xD800 && u <= 0xDFFF)) return 0;
      c = wchar_t(u);
      return 2;
    }
    case EncodingKind::UTF32LE:
    case EncodingKind::UTF32BE: {
      if (n < 4) return 0;
      const uint32_t v = kind == EncodingKind::UTF32BE ? uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]
                                                        : uint32_t(b[3]) << 24 | b[2] << 16 | b[1] << 8 | b[0];
      if (v == 0 || v > 0x10FFFF) return 0;
      c = wchar_t(v);
      return 4;
    }
    default:
      return 0;
  }
}

// Case folding of ASCII letters only: a UTF-8 file searched as bytes for a
// text whose other characters have no case.
const uint8_t* AsciiFoldMap(bool caseSensitive) {
  static uint8_t identity[256], folded[256];
  static const bool built = [] {
    for (int b = 0; b < 256; ++b) {
      identity[b] = uint8_t(b);
      folded[b] = uint8_t(b >= 'A' && b <= 'Z' ? b + 32 : b);
    }
    return true;
  }();
  (void)built;
  return caseSensitive ? identity : folded;
}

}  // namespace

// The bytes of a file for a search running through it, read straight from
// the file a quarter of a mebibyte at a time: a search through gigabytes
// would spend more time handing over 16 KiB blocks between the cache's
// threads than comparing bytes. The window keeps kMargin bytes behind the
// direction of travel, more than any candidate reaches back. A read error
// reads as the end of the file.
class CTextSearch::CScanWindow {
 public:
  static constexpr int kSize = 256 * 1024;
  static constexpr int kMargin = 4096;

  CScanWindow() : data_(new uint8_t[kSize]) {}

  // Reads from fd from now on; nothing of the file before is kept.
  void Bind(int fd) {
    fd_ = fd;
    start_ = 0;
    count_ = 0;
    end_ = INT64_MAX;
  }

  int ByteAt(int64_t offset) {
    const uint64_t i = uint64_t(offset) - uint64_t(start_);
    if (i < uint64_t(count_)) return data_[i];
    return Refill(offset, offset < start_);
  }
  // The bytes from offset to the end of the window, read forward; null
  // (with 0) at the end of the file.
  const uint8_t* Span(int64_t offset, int& available) {
    uint64_t i = uint64_t(offset) - uint64_t(start_);
    // Near the end of a full window the next one is read, so that few
    // characters are cut by its edge.
    if (i >= uint64_t(count_) || (count_ - int(i) < kMargin && count_ == kSize)) {
      if (Refill(offset, false) < 0) {
        available = 0;
        return nullptr;
      }
      i = uint64_t(offset - start_);
    }
    available = count_ - int(i);
    return data_.get() + i;
  }

 private:
  int Refill(int64_t offset, bool backward) {
    // A search reads many small files to their ends: where one ends is
    // known from the read that came up short, not asked again.
    if (offset < 0 || fd_ < 0 || offset >= end_) return -1;
    const int64_t start = backward ? std::max<int64_t>(0, offset + kMargin - kSize) : std::max<int64_t>(0, offset - kMargin);
    int count = 0;
    while (count < kSize) {
      const ssize_t n = pread64(fd_, data_.get() + count, size_t(kSize - count), start + count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      count += int(n);
      // A regular file reads short only at its end.
      if (count < kSize) {
        end_ = start + count;
        break;
      }
    }
    start_ = start;
    count_ = count;
    return offset - start < count ? data_[offset - start] : -1;
  }

  int fd_ = -1;
  std::unique_ptr<uint8_t[]> data_;
  int64_t start_ = 0;
  int count_ = 0;
  int64_t end_ = INT64_MAX;  // the end of the file, once a read found it
};

// Decoded characters of a stretch of the file, each with its offset.
class CTextSearch::CDecodedChunk {
 public:
  // Decodes from `from` until a character would start at or past end, the
  // end of the file or max characters; returns their count. The bytes come
  // through window; what needs TextFile itself, from file.
  int Fill(TextFile& file, CScanWindow& window, int64_t from, int64_t end, int max) {
    if (int(chars_.size()) < max) {
      chars_.resize(size_t(max));
      offsets_.resize(size_t(max) + 1);
    }
    int n = 0;
    int64_t p = from;
    const EncodingKind kind = file.Kind();
    while (n < max && p < end) {
      // Well-formed characters other than NUL are decoded here straight
      // from the cached block; everything else goes through NextChar, so
      // that both read the file alike.
      int available = 0;
      const uint8_t* bytes = window.Span(p, available);
      if (!bytes) break;
      const int stop = int(std::min<int64_t>(available, end - p));
      int i = 0;
      while (n < max && i < stop) {
        const int length = DecodeSimple(kind, bytes + i, stop - i, chars_[size_t(n)]);
        if (length == 0) break;
        offsets_[size_t(n++)] = p + i;
        i += length;
      }
      p += i;
      if (n == max || p >= end) break;
      file.Seek(p);
      const int c = file.NextChar();
      if (c < 0) break;
      chars_[size_t(n)] = wchar_t(c);
      offsets_[size_t(n++)] = p;
      p = file.Position();
    }
    offsets_[size_t(n)] = p;
    atEnd_ = n < max && p < end;
    return n;
  }
  wchar_t operator[](int i) const noexcept { return chars_[size_t(i)]; }
  int64_t Offset(int i) const noexcept { return offsets_[size_t(i)]; }
  // The last Fill stopped at the end of the file.
  bool AtEnd() const noexcept { return atEnd_; }

 private:
  std::vector<wchar_t> chars_;
  std::vector<int64_t> offsets_;  // one more than the characters: where the last one ends
  bool atEnd_ = false;
};

// The character search over decoded chunks: a skip table over the low
// byte of each (folded) pattern character, holding the smallest shift of
// the characters that share it.
int64_t CTextSearch::ChunkSearch(int64_t start, const SearchCancelled& cancelled, int64_t* matchEnd) {
  TextFile& file = *file_;
  const std::vector<int>& pattern = pattern_;
  const ViewerSearchOptions& options = options_;
  const int length = int(pattern.size());
  const bool cased = options.caseSensitive;
  const int64_t low = file.DataStart();
  // The shift that puts the pattern's nearest character of the same low
  // byte over the character just past the window.
  int shift[256];
  std::fill(shift, shift + 256, length + 1);
  for (int k = 0; k < length; ++k) {
    int& s = shift[pattern[size_t(k)] & 0xFF];
    s = std::min(s, options.reverse ? k + 1 : length - k);
  }
  const int max = std::max(kSearchChunkChars, 4 * length);
  CScanWindow& window = *window_;
  CDecodedChunk& chunk = *chunk_;
  auto matchesAt = [&](int i) {
    for (int k = 0; k < length; ++k)
      if (Fold(chunk[i + k], cased) != pattern[size_t(k)]) return false;
    return true;
  };
  auto found = [&](int i) {
    if (matchEnd) *matchEnd = chunk.Offset(i + length);
    return chunk.Offset(i);
  };
  auto accepted = [&](int i, int n) {
    if (!options.wholeWord) return true;
    const int64_t from = chunk.Offset(i), to = chunk.Offset(i + length);
    if (i > 0 && i + length < n) return !IsWordChar(chunk[i - 1]) && !IsWordChar(chunk[i + length]);
    return !WordAround(file, from, to);
  };

  if (!options.reverse) {
    int64_t from = std::max(start, low);
    for (;;) {
      if (cancelled && cancelled()) return kSearchCancelled;
      const int n = chunk.Fill(file, window, from, INT64_MAX, max);
      for (int i = 0; i + length <= n;) {
        if (matchesAt(i) && accepted(i, n)) return found(i);
        if (i + length >= n) break;
        i += shift[Fold(chunk[i + length], cased) & 0xFF];
      }
      if (chunk.AtEnd() || n < length) return kSearchNotFound;
      // A match that starts in the last length - 1 characters goes on past
      // the chunk: the next one starts there.
      from = chunk.Offset(n - length + 1);
    }
  }

  // Backward: matches that end at or before the end of the character at
  // start.
  CViewerLines lines(file);
  file.Seek(std::max(start, low));
  file.NextChar();
  int64_t end = file.Position();
  for (;;) {
    if (cancelled && cancelled()) return kSearchCancelled;
    const int64_t from = std::max(low, lines.AlignToChar(std::max(low, end - int64_t(max))));
    const int n = chunk.Fill(file, window, from, end, max + 4);
    for (int i = n - length; i >= 0;) {
      if (matchesAt(i) && accepted(i, n)) return found(i);
      if (i == 0) break;
      i -= shift[Fold(chunk[i - 1], cased) & 0xFF];
    }
    if (from <= low || n < length) return kSearchNotFound;
    end = chunk.Offset(length - 1);
  }
}


CTextSearch::CTextSearch(const Westring& text, const ViewerSearchOptions& options)
    : text_(text), options_(options), window_(new CScanWindow), chunk_(new CDecodedChunk) {
  bool bytesWillDo = true;
  for (int i = 0; i < text.Length(); ++i) {
    pattern_.push_back(Fold(text[i], options.caseSensitive));
    if (!options.caseSensitive && text[i] >= 0x80 && !IsCaseless(text[i])) bytesWillDo = false;
  }
  if (bytesWillDo && !text.IsEmpty()) {
    // UTF-8 needs no decoding to be searched: a character's bytes match only
    // where that character stands (no character's bytes hold an ASCII byte
    // or begin inside another character), and letters with case are ASCII
    // here, folded byte by byte.
    Westring folded;
    for (int c : pattern_) folded.Append(wchar_t(c));
    utf8Bytes_ = ToUtf8(folded);
  }
}

CTextSearch::~CTextSearch() = default;

void CTextSearch::Begin(TextFile& file) {
  file_ = &file;
  window_->Bind(file.File().Descriptor());
}

int64_t CTextSearch::Characters(int64_t start, const SearchCancelled& cancelled, int64_t* end) {
  const int length = text_.Length();
  if (length == 0 || !file_) return kSearchNotFound;
  if (start < 0) start = 0;
  TextFile& file = *file_;
  if (file.Kind() != EncodingKind::UTF8 || utf8Bytes_.IsEmpty()) return ChunkSearch(start, cancelled, end);

  const Estring& bytes = utf8Bytes_;
  const uint8_t* map = AsciiFoldMap(options_.caseSensitive);
  auto accept = [&](int64_t candidate) {
    return !options_.wholeWord || !WordAround(file, candidate, candidate + bytes.Length());
  };
  int64_t found;
  if (!options_.reverse) {
    found = ByteSearch(*window_, start, file.DataStart(), reinterpret_cast<const uint8_t*>(bytes.c_str()),
                       bytes.Length(), map, false, accept, cancelled);
  } else {
    // A match may end with the character at start: its last byte is the
    // last one a match may hold.
    file.Seek(start);
    if (file.NextChar() < 0) file.Seek(start);
    found = ByteSearch(*window_, file.Position() - 1, file.DataStart(), reinterpret_cast<const uint8_t*>(bytes.c_str()),
                       bytes.Length(), map, true, accept, cancelled);
  }
  if (found >= 0 && end) *end = found + bytes.Length();
  return found;
}

bool CTextSearch::PrepareBytes(int codePage) {
  if (codePage == bytesFor_) return bytesValid_;
  bytesFor_ = codePage;
  Westring folded = text_;
  if (!options_.caseSensitive) folded.ToLower();
  // A character the code page cannot hold cannot be in the file.
  bytesValid_ = !folded.IsEmpty() && WideToCodePage(codePage, folded.c_str(), folded.Length(), codePageBytes_);

  // Each byte as its lower-case letter of the code page, when it has one.
  for (int b = 0; b < 256; ++b) map_[b] = uint8_t(b);
  if (bytesValid_ && !options_.caseSensitive) {
    const Westring table = CodePageTable(codePage);
    for (int b = 1; b < 256; ++b) {
      const wchar_t lower = CaseToLower(table[b]);
      if (lower == table[b]) continue;
      Estring back;
      if (WideToCodePage(codePage, &lower, 1, back) && back.Length() == 1) map_[b] = uint8_t(back.c_str()[0]);
    }
  }
  return bytesValid_;
}

int64_t CTextSearch::Bytes(int64_t start, int codePage, const SearchCancelled& cancelled, int64_t* end) {
  if (!file_ || !PrepareBytes(ResolveCodePage(codePage))) return kSearchNotFound;
  TextFile& file = *file_;
  const int length = codePageBytes_.Length();
  const uint8_t* pattern = reinterpret_cast<const uint8_t*>(codePageBytes_.c_str());
  auto accept = [&](int64_t candidate) {
    if (!options_.wholeWord) return true;
    if (candidate > 0 && IsWordByte(file.ByteAt(candidate - 1))) return false;
    const int after = file.ByteAt(candidate + length);
    return !(after >= 0 && IsWordByte(after));
  };
  const int64_t found = ByteSearch(*window_, start < 0 ? 0 : start, 0, pattern, length, map_, options_.reverse,
                                   accept, cancelled);
  if (found >= 0 && end) *end = found + length;
  return found;
}

int64_t CTextSearch::Find(int64_t start, int codePage, const SearchCancelled& cancelled, int64_t* end) {
  if (!file_) return kSearchNotFound;
  if (file_->Kind() == EncodingKind::Detect) {
    file_->DetectEncoding();
    if (file_->Kind() == EncodingKind::Detect) return kSearchNotFound;
  }
  if (file_->Kind() == EncodingKind::CodePage) return Bytes(start, codePage, cancelled, end);
  return Characters(start, cancelled, end);
}

int64_t SearchCharacters(TextFile& file, int64_t start, const Westring& text, const ViewerSearchOptions& options,
                         const SearchCancelled& cancelled) {
  CTextSearch search(text, options);
  search.Begin(file);
  return search.Characters(start, cancelled);
}

int64_t SearchBytes(TextFile& file, int64_t start, const Westring& text, const ViewerSearchOptions& options,
                    int codePage, const SearchCancelled& cancelled) {
  CTextSearch search(text, options);
  search.Begin(file);
  return search.Bytes(start, codePage, cancelled);
}

int64_t SearchFile(TextFile& file, int64_t start, const Westring& text, const ViewerSearchOptions& options,
                   const SearchCancelled& cancelled) {
  CTextSearch search(text, options);
  search.Begin(file);
  return search.Find(start, file.CodePage(), cancelled);
}
