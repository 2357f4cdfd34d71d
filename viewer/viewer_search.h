#pragma once
// The viewer's search through a TextFile: by decoded characters, or by
// bytes for code-page files (a skip table over the bytes, so that a search
// through a large file reads each byte about once).

#include <cstdint>
#include <functional>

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
