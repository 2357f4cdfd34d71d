/*
 * Wraps a viewer-style text search so File find can test file after file with one prepared object.
 * Open detects each file's encoding into the shared TextFile and binds the CTextSearch to it.
 * FindFirst runs one whole search with an optional stop flag and then closes the file, while
 * FindNext continues in a file left open by Open. Encode renders a text in the byte form of the
 * open file's encoding.
 */
#include "find/content_search.h"

#include "core/utf8.h"
#include "encoding/code_page_text.h"

namespace {

ViewerSearchOptions Options(bool caseSensitive, bool wholeWord) {
  ViewerSearchOptions options;
  options.caseSensitive = caseSensitive;
  options.wholeWord = wholeWord;
  return options;
}

// Writes one 16-bit unit as two bytes in the requested order; bits above the low 16 are dropped.
void AppendUnit16(Estring& out, uint32_t unit, bool bigEndian) {
  const char high = char((unit >> 8) & 0xFF), low = char(unit & 0xFF);
  out.Append(bigEndian ? high : low);
  out.Append(bigEndian ? low : high);
}

}  // namespace

CContentSearch::CContentSearch(const Westring& text, bool caseSensitive, bool wholeWord, int codePage)
    : text_(text), codePage_(codePage), search_(text, Options(caseSensitive, wholeWord)) {
  // The viewer shows NUL bytes as blanks; a search reads them the same way.
  file_.SetKeepNul(false);
}

int CContentSearch::Open(const Westring& path) {
  // Detection is requested anew for every file rather than reusing the kind found for the previous
  // one.
  file_.SetKind(EncodingKind::Detect);
  const int error = file_.Open(path);
  if (error != 0) return error;
  search_.Begin(file_);
  return 0;
}

int64_t CContentSearch::FindFirst(const Westring& path, const std::atomic<bool>* stop) {
  if (Open(path) != 0) return kMatchOpenError;
  int64_t end = 0;
  const int64_t found =
      search_.Find(0, codePage_, [stop] { return stop && stop->load(std::memory_order_relaxed); }, &end);
  file_.Close();
  if (found >= 0) return found;
  // Every negative result other than cancellation, no match included, is reported as found by name
  // only.
  return found == kSearchCancelled ? kMatchStopped : kMatchByName;
}

int64_t CContentSearch::FindNext(int64_t start, int64_t& end) {
  const int64_t found = search_.Find(start, codePage_, nullptr, &end);
  return found >= 0 ? found : -1;
}

bool CContentSearch::Encode(const Westring& text, Estring& out) const {
  out.Clear();
  const EncodingKind kind = file_.Kind();
  switch (kind) {
    case EncodingKind::CodePage:
    case EncodingKind::Detect:
      // Detect falls here too, so a file whose kind was not settled is encoded in the resolved
      // code page; an empty text always succeeds.
      return text.IsEmpty() || WideToCodePage(ResolveCodePage(codePage_), text.c_str(), text.Length(), out);
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE:
      for (int i = 0; i < text.Length(); ++i) {
        const uint32_t c = uint32_t(text[i]);
        // Characters beyond U+FFFF become a surrogate pair: U+1F600 gives v = 0xF600, high 0xD800
        // + 0x3D = 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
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
      for (int i = 0; i < text.Length(); ++i) {
        const uint32_t c = uint32_t(text[i]);
        // b holds the code point big-endian; the little-endian form writes the same bytes
        // reversed.
        const char b[4] = {char(c >> 24), char((c >> 16) & 0xFF), char((c >> 8) & 0xFF), char(c & 0xFF)};
        for (int k = 0; k < 4; ++k) out.Append(kind == EncodingKind::UTF32BE ? b[k] : b[3 - k]);
      }
      return true;
    case EncodingKind::UTF8:
      out = ToUtf8(text);
      return true;
  }
  // Reached only for a kind outside the listed cases, leaving out empty.
  return false;
}
