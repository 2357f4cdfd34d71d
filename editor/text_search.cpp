/*
 * Finds a query's text in the editor's lines, one line at a time, comparing characters folded to
 * lower case unless the query is case sensitive. The pattern is folded once per call, and each
 * candidate position is screened by its first character before MatchesFolded compares the rest and
 * applies the whole-word test. A forward search walks down from from, a reverse one walks up, and
 * the optional cancelled callback is polled every 4096 lines.
 */
#include "editor/text_search.h"

#include <algorithm>

#include "core/case_table.h"
#include "encoding/word_char.h"

namespace VKEditor {

namespace {

// Lines searched between two questions whether to stop.
constexpr int kLinesBetweenChecks = 4096;

inline wchar_t Fold(wchar_t c, bool caseSensitive) { return caseSensitive ? c : CaseToLower(c); }

// The pattern as it is compared: folded once, not at every position.
Westring FoldedPattern(const TSearchQuery& query) {
  Westring pattern = query.text;
  if (!query.caseSensitive) pattern.ToLower();
  return pattern;
}

// pattern must already be folded. An empty pattern or a match running past length never matches.
// With wholeWord, a word character just before pos or just after the match rejects it, so "cat"
// does not match inside "cats".
bool MatchesFolded(const wchar_t* line, int length, int pos, const Westring& pattern, const TSearchQuery& query) {
  const int m = pattern.Length();
  if (m == 0 || pos < 0 || pos + m > length) return false;
  const wchar_t* p = pattern.c_str();
  for (int i = 0; i < m; ++i)
    if (Fold(line[pos + i], query.caseSensitive) != p[i]) return false;
  if (query.wholeWord) {
    if (pos > 0 && IsWordChar(line[pos - 1])) return false;
    if (pos + m < length && IsWordChar(line[pos + m])) return false;
  }
  return true;
}

}  // namespace

bool MatchesAt(const wchar_t* line, int length, int pos, const TSearchQuery& query) noexcept {
  return MatchesFolded(line, length, pos, FoldedPattern(query), query);
}

SearchResult SearchLines(const CLineBuffer& lines, TTextPos from, const TSearchQuery& query, TTextPos& found,
                         const std::function<bool()>& cancelled) {
  const Westring pattern = FoldedPattern(query);
  const int m = pattern.Length();
  if (m == 0) return SearchResult::kNotFound;
  from = lines.Clamp(from);
  const wchar_t first = pattern[0];
  int checked = 0;
  if (!query.reverse) {
    for (int line = from.line; line < lines.Count(); ++line) {
      if (cancelled && ++checked % kLinesBetweenChecks == 0 && cancelled()) return SearchResult::kCancelled;
      const wchar_t* text = lines.Text(line);
      const int length = lines.Length(line);
      // Only the first line starts at from.ch; the loop stops once fewer than m characters remain.
      for (int pos = line == from.line ? from.ch : 0; pos + m <= length; ++pos) {
        if (Fold(text[pos], query.caseSensitive) != first) continue;
        if (MatchesFolded(text, length, pos, pattern, query)) {
          found = TTextPos{line, pos};
          return SearchResult::kFound;
        }
      }
    }
    return SearchResult::kNotFound;
  }
  for (int line = from.line; line >= 0; --line) {
    if (cancelled && ++checked % kLinesBetweenChecks == 0 && cancelled()) return SearchResult::kCancelled;
    const wchar_t* text = lines.Text(line);
    const int length = lines.Length(line);
    // A match must start before from.ch, and it must fit. For example, length 10, m 3, from.ch 9
    // gives min(8, 7) = 7. A negative last, from from.ch 0 or a line shorter than m, skips the
    // line.
    const int last = line == from.line ? std::min(from.ch - 1, length - m) : length - m;
    for (int pos = last; pos >= 0; --pos) {
      if (Fold(text[pos], query.caseSensitive) != first) continue;
      if (MatchesFolded(text, length, pos, pattern, query)) {
        found = TTextPos{line, pos};
        return SearchResult::kFound;
      }
    }
  }
  return SearchResult::kNotFound;
}

}  // namespace VKEditor
