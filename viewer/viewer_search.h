#pragma once
// The viewer's search through a TextFile: by decoded characters, or by
// bytes for code-page files (a skip table over the bytes, so that a search
// through a large file reads each byte about once).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/estring.h"
#include "core/westring.h"
#include "editor/viewer_shared.h"
#include "encoding/text_file.h"

constexpr int64_t kSearchNotFound = -1;
// The character search decodes this many characters at a time; a backward
// chunk starts this many bytes before its end.
constexpr int kSearchChunkChars = 65536;
constexpr int64_t kSearchCancelled = -2;

// Asked now and then during a long search; true stops it.
using SearchCancelled = std::function<bool()>;

// Forward: the first match that starts at or after start. Reverse: the
// last match that ends at or before the character at start. Case and
// whole words by options. Returns the offset of the match, or one of the
// two results above.
int64_t SearchCharacters(TextFile& file, int64_t start, const Westring& text, const ViewerSearchOptions& options,
                         const SearchCancelled& cancelled = nullptr);
// The same over the bytes of a code-page file: text is converted to
// codePage, and without Case Sensitive every byte and the text are
// compared as the lower-case letters of that code page.
int64_t SearchBytes(TextFile& file, int64_t start, const Westring& text, const ViewerSearchOptions& options,
                    int codePage, const SearchCancelled& cancelled = nullptr);
// SearchBytes for CodePage files, SearchCharacters for the others (after
// detection, for a file whose encoding is still unknown).
int64_t SearchFile(TextFile& file, int64_t start, const Westring& text, const ViewerSearchOptions& options,
                   const SearchCancelled& cancelled = nullptr);

// The same searches prepared once for many runs: through many files (File
// find) or from match to match through one file (multi-file replace). The
// patterns, the fold tables of the code page and the read buffers are made
// once, not per run.
class CTextSearch {
 public:
  CTextSearch(const Westring& text, const ViewerSearchOptions& options);
  ~CTextSearch();
  CTextSearch(const CTextSearch&) = delete;
  CTextSearch& operator=(const CTextSearch&) = delete;

  // Runs on file from now on (open, its encoding detected or set); what
  // was read from the file before is forgotten.
  void Begin(TextFile& file);
  // As SearchCharacters, SearchBytes and SearchFile on the file of Begin,
  // with the options of the constructor; CodePage files are searched in
  // codePage (0: the default code page). end, when given, receives the
  // offset just past a match.
  int64_t Characters(int64_t start, const SearchCancelled& cancelled = nullptr, int64_t* end = nullptr);
  int64_t Bytes(int64_t start, int codePage, const SearchCancelled& cancelled = nullptr, int64_t* end = nullptr);
  int64_t Find(int64_t start, int codePage, const SearchCancelled& cancelled = nullptr, int64_t* end = nullptr);

 private:
  class CScanWindow;
  class CDecodedChunk;
  int64_t ChunkSearch(int64_t start, const SearchCancelled& cancelled, int64_t* end);
  // The byte pattern and fold map for codePage; false when the code page
  // cannot hold the text.
  bool PrepareBytes(int codePage);

  Westring text_;
  ViewerSearchOptions options_;
  TextFile* file_ = nullptr;
  std::unique_ptr<CScanWindow> window_;
  std::unique_ptr<CDecodedChunk> chunk_;
  // The text folded as characters, and as UTF-8 bytes when every folded
  // character but ASCII letters has no case (utf8Bytes_ empty otherwise).
  std::vector<int> pattern_;
  Estring utf8Bytes_;
  // The text in the code page bytesFor_ (-1: none prepared), and each byte
  // of that code page as its lower-case letter.
  int bytesFor_ = -1;
  bool bytesValid_ = false;
  Estring codePageBytes_;
  uint8_t map_[256];
};
