#include "viewer/viewer_search.h"

#include <vector>

#include "core/case_table.h"
#include "encoding/code_page_text.h"
#include "encoding/word_char.h"

namespace {

// How many steps pass between two questions whether to stop.
constexpr int kCancelInterval = 65536;

inline int Fold(int c, bool caseSensitive) { return caseSensitive || c < 0 ? c : int(CaseToLower(wchar_t(c))); }

bool WordAround(TextFile& file, int64_t matchStart, int64_t matchEnd) {
  file.Seek(matchStart);
  const int before = file.PrevChar();
  if (before >= 0 && IsWordChar(wchar_t(before))) return true;
  file.Seek(matchEnd);
  const int after = file.NextChar();
  return after >= 0 && IsWordChar(wchar_t(after));
}

}  // namespace

int64_t SearchCharacters(TextFile& file, int64_t start, const Westring& text, const ViewerSearchOptions& options,
                         const SearchCancelled& cancelled) {
  const int length = text.Length();
  if (length == 0) return kSearchNotFound;
  std::vector<int> pattern(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) pattern[size_t(i)] = Fold(text[i], options.caseSensitive);
  int steps = 0;
  if (!options.reverse) {
    int64_t attempt = start < 0 ? 0 : start;
    for (;;) {
      if (++steps % kCancelInterval == 0 && cancelled && cancelled()) return kSearchCancelled;
      file.Seek(attempt);
      int k = 0;
      int c = 0;
      while (k < length) {
        c = Fold(file.NextChar(), options.caseSensitive);
        if (c != pattern[size_t(k)]) break;
        ++k;
      }
      if (k == length) {
        const int64_t end = file.Position();
        if (!options.wholeWord || !WordAround(file, attempt, end)) return attempt;
      } else if (c < 0) {
        return kSearchNotFound;
      }
      file.Seek(attempt);
      if (file.NextChar() < 0) return kSearchNotFound;
      attempt = file.Position();
    }
  }
  // Backward: the text read from its end, starting after the character at
  // start so that a match may end with it.
  file.Seek(start < 0 ? 0 : start);
  file.NextChar();
  int64_t attempt = file.Position();
  for (;;) {
    if (++steps % kCancelInterval == 0 && cancelled && cancelled()) return kSearchCancelled;
    file.Seek(attempt);
    int k = 0;
    int c = 0;
    while (k < length) {
      c = Fold(file.PrevChar(), options.caseSensitive);
      if (c != pattern[size_t(length - 1 - k)]) break;
      ++k;
    }
    if (k == length) {
      const int64_t matchStart = file.Position();
      if (!options.wholeWord || !WordAround(file, matchStart, attempt)) return matchStart;
    } else if (c < 0) {
      return kSearchNotFound;
    }
    file.Seek(attempt);
    if (file.PrevChar() < 0) return kSearchNotFound;
    attempt = file.Position();
  }
}

int64_t SearchBytes(TextFile& file, int64_t start, const Westring& text, const ViewerSearchOptions& options,
                    int codePage, const SearchCancelled& cancelled) {
  Westring folded = text;
  if (!options.caseSensitive) folded.ToLower();
  Estring bytes;
  // A character the code page cannot hold cannot be in the file.
  if (folded.IsEmpty() || !WideToCodePage(codePage, folded.c_str(), folded.Length(), bytes)) return kSearchNotFound;
  const int length = bytes.Length();
  const uint8_t* pattern = reinterpret_cast<const uint8_t*>(bytes.c_str());

  // Each byte as its lower-case letter of the code page, when it has one.
  uint8_t map[256];
  for (int b = 0; b < 256; ++b) map[b] = uint8_t(b);
  if (!options.caseSensitive) {
    const Westring table = CodePageTable(codePage);
    for (int b = 1; b < 256; ++b) {
      const wchar_t lower = CaseToLower(table[b]);
      if (lower == table[b]) continue;
      Estring back;
      if (WideToCodePage(codePage, &lower, 1, back) && back.Length() == 1) map[b] = uint8_t(back.c_str()[0]);
    }
  }

  const int d = options.reverse ? -1 : 1;
  int index[256];
  for (int& i : index) i = -1;
  if (d > 0) {
    for (int i = 0; i < length; ++i) index[pattern[i]] = i;
  } else {
    for (int i = length - 1; i >= 0; --i) index[pattern[i]] = i;
  }

  int64_t probe = start + int64_t(length - 1) * d;
  int steps = 0;
  for (;;) {
    if (++steps % kCancelInterval == 0 && cancelled && cancelled()) return kSearchCancelled;
    if (probe < 0) return kSearchNotFound;
    const int b = file.ByteAt(probe);
    if (b < 0) return kSearchNotFound;
    const int i = index[map[b]];
    if (i < 0) {
      probe += int64_t(length) * d;
      continue;
    }
    const int64_t candidate = probe - i;
    bool match = candidate >= 0;
    for (int j = 0; match && j < length; ++j) {
      const int c = file.ByteAt(candidate + j);
      match = c >= 0 && map[c] == pattern[j];
    }
    if (match && options.wholeWord) {
      if (candidate > 0 && IsWordByte(file.ByteAt(candidate - 1))) match = false;
      const int after = file.ByteAt(candidate + length);
      if (after >= 0 && IsWordByte(after)) match = false;
    }
    if (match) return candidate;
    probe = d > 0 ? candidate + length : candidate - 1;
  }
}

int64_t SearchFile(TextFile& file, int64_t start, const Westring& text, const ViewerSearchOptions& options,
                   const SearchCancelled& cancelled) {
  if (file.Kind() == EncodingKind::Detect) {
    file.DetectEncoding();
    if (file.Kind() == EncodingKind::Detect) return kSearchNotFound;
  }
  if (file.Kind() == EncodingKind::CodePage)
    return SearchBytes(file, start, text, options, ResolveCodePage(file.CodePage()), cancelled);
  return SearchCharacters(file, start, text, options, cancelled);
}
