#pragma once
// Looking for a text in the contents of files, as the viewer's search finds
// it: each file is opened as the viewer opens it and its encoding detected;
// files read as an 8-bit code page are searched as bytes of the code page
// of File find's CP field, Unicode text files (UTF-8, UTF-16, UTF-32) as
// decoded characters. Case Sensitive and Whole Word have the viewer's
// meaning. One object serves a whole search: the pattern, its fold tables
// and the read buffers are prepared once for thousands of files.

#include <atomic>
#include <cstdint>

#include "core/estring.h"
#include "core/westring.h"
#include "encoding/text_file.h"
#include "viewer/viewer_search.h"

// Match offsets of a found record besides the byte position of the first
// match.
constexpr int64_t kMatchStopped = -1;    // the contents search was stopped
constexpr int64_t kMatchByName = -2;     // found by name only (no contents text, or no match)
constexpr int64_t kMatchOpenError = -3;  // the file could not be opened

class CContentSearch {
 public:
  // codePage: the code page of files read as bytes; 0 is the default one.
  CContentSearch(const Westring& text, bool caseSensitive, bool wholeWord, int codePage);

  const Westring& Text() const noexcept { return text_; }

  // The offset of the first match in the file at path, kMatchByName when
  // there is none, kMatchOpenError when the file cannot be opened (a
  // directory, a FIFO or a device among them), kMatchStopped when stop
  // became true during the search.
  int64_t FindFirst(const Westring& path, const std::atomic<bool>* stop = nullptr);

  // For going from match to match: opens path (0 or the errno), then
  // FindNext gives the first match at or after start and the offset just
  // past it, or -1 when there is none.
  int Open(const Westring& path);
  int64_t FindNext(int64_t start, int64_t& end);
  TextFile& File() noexcept { return file_; }

  // text as the bytes a file of the open file's encoding holds it in; false
  // when its code page has no character for some of it.
  bool Encode(const Westring& text, Estring& out) const;

 private:
  Westring text_;
  int codePage_;
  CTextSearch search_;
  TextFile file_;
};
