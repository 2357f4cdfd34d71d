#pragma once
// Looking for a text in the contents of files, as the viewer's search finds
// it: the file's encoding is detected from its first bytes as the viewer
// does; files read as an 8-bit code page are searched as bytes of that code
// page, Unicode text files (UTF-8, UTF-16, UTF-32) as decoded characters.
// Case Sensitive and Whole Word have the viewer's meaning.
//
// Unlike the viewer, which reads through a cache one character at a time,
// the matcher streams each file once through a buffer of its own, because
// File find reads thousands of files. Files are opened without blocking, so
// that a FIFO or a device put in a file's place never stops a search.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/estring.h"
#include "core/westring.h"
#include "encoding/encoding_kind.h"

// Results of FindFirst besides a match offset (the values of the found
// list's match offsets).
constexpr int64_t kContentStopped = -1;
constexpr int64_t kContentNotFound = -2;
constexpr int64_t kContentCannotOpen = -3;

// Working memory for one thread's searches; reused from file to file.
class CContentBuffer {
 public:
  CContentBuffer();
  ~CContentBuffer();
  CContentBuffer(const CContentBuffer&) = delete;
  CContentBuffer& operator=(const CContentBuffer&) = delete;

 private:
  friend class CContentMatcher;
  std::unique_ptr<uint8_t[]> bytes_;
  std::vector<wchar_t> chars_;
  std::vector<int64_t> offsets_;
};

class CContentMatcher {
 public:
  // codePage: for files read as a code page; 0 is the default code page.
  CContentMatcher(const Westring& text, bool caseSensitive, bool wholeWord, int codePage);

  const Westring& Text() const noexcept { return text_; }
  int CodePage() const noexcept { return codePage_; }

  // The offset of the first match in the file at path (UTF-8 bytes), or
  // kContentNotFound, kContentCannotOpen (not a regular file, or a read
  // error), kContentStopped when stop became true.
  int64_t FindFirst(const char* path, CContentBuffer& buffer, const std::atomic<bool>* stop = nullptr) const;

  // Called for each match, left to right, matches never overlapping: the
  // byte range [start, end). False stops the scan.
  using MatchSink = std::function<bool(int64_t start, int64_t end)>;

  // Every match in the open regular file fd (read with pread, so the
  // caller may read it too). kind receives the encoding the file was read
  // in. Returns 0, an errno value of a failed read, or -1 when stopped by
  // stop or by the sink.
  int ForEachMatch(int fd, CContentBuffer& buffer, EncodingKind& kind, const MatchSink& sink,
                   const std::atomic<bool>* stop = nullptr) const;

  // The replacement as the bytes of a file of kind; false when the text
  // cannot be written in the code page.
  bool Encode(const Westring& replacement, EncodingKind kind, Estring& out) const;

 private:
  struct TScan;
  int ScanBytes(TScan& scan) const;
  int ScanCharacters(TScan& scan) const;

  Westring text_;
  bool caseSensitive_;
  bool wholeWord_;
  int codePage_;  // resolved: never 0
  // The text as bytes of the code page (lower-cased first without Case
  // Sensitive); empty when the code page cannot hold it.
  std::vector<uint8_t> bytePattern_;
  // Each byte as its lower-case letter of the code page, when it has one.
  uint8_t byteFold_[256];
  // Bytes that fold to the first byte of the pattern.
  bool byteStarts_[256];
  // The text as characters, lower-cased without Case Sensitive.
  std::vector<wchar_t> charPattern_;
};
