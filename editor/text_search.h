#pragma once
// Searching the editor's lines, one line at a time: a match never spans a
// line break.

#include <functional>

#include "core/westring.h"
#include "editor/line_buffer.h"

namespace VKEditor {

struct TSearchQuery {
  Westring text;
  bool caseSensitive = false;
  bool wholeWord = false;  // the characters around the match are no word characters
  bool reverse = false;
};

// Whether query's text matches line (of length characters) at pos.
bool MatchesAt(const wchar_t* line, int length, int pos, const TSearchQuery& query) noexcept;

enum class SearchResult { kFound, kNotFound, kCancelled };

// Forward: the first match that starts at or after from. Reverse: the last
// match that starts before from. cancelled is asked now and then; true
// stops the search.
SearchResult SearchLines(const CLineBuffer& lines, TTextPos from, const TSearchQuery& query, TTextPos& found,
                         const std::function<bool()>& cancelled = nullptr);

}  // namespace VKEditor
