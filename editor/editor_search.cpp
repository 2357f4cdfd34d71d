// CEditor: search and replace.

#include <algorithm>
#include <memory>

#include "console/console.h"
#include "console/operation_state.h"
#include "editor/editor.h"
#include "editor/editor_dialogs.h"
#include "editor/viewer_shared.h"
#include "ui/message_box.h"

namespace VKEditor {

namespace {

TSearchQuery QueryFromOptions(const Westring& text, const ViewerSearchOptions& options) {
  TSearchQuery query;
  query.text = text;
  query.caseSensitive = options.caseSensitive;
  query.wholeWord = options.wholeWord;
  query.reverse = options.reverse;
  return query;
}

void NotFound() { MessageBox(Westring(L"Search"), Westring(L"String not found")); }

bool Cancelled() { return OperationCancelled() || EscapePressed(); }

}  // namespace

TTextPos CEditor::SearchStart(const TSearchQuery& query) const {
  // A match found last is marked at the cursor: going on forward starts
  // after its first character, so that it is not found again.
  if (!query.reverse && blockMarked_ && blockStart_ == cursor_ && blockEnd_.line == cursor_.line &&
      blockEnd_.ch - blockStart_.ch == query.text.Length())
    return TTextPos{cursor_.line, cursor_.ch + 1};
  return cursor_;
}

bool CEditor::Find(const TSearchQuery& query, bool quiet) {
  if (query.text.IsEmpty()) return false;
  TTextPos found;
  SearchResult result;
  {
    CProgressWin window(Westring(L""));
    window.SetText(Westring(L"Searching..."));
    OperationScope scope;
    result = SearchLines(lines_, SearchStart(query), query, found, Cancelled);
  }
  if (result != SearchResult::kFound) {
    if (result == SearchResult::kNotFound && !quiet) NotFound();
    return false;
  }
  ShowLine(found.line);
  MoveCursor(found);
  MarkBlock(found, TTextPos{found.line, found.ch + query.text.Length()}, true);
  return true;
}

void CEditor::SearchDialog(bool replace) {
  if (!AskSearch(replace, g_viewerSearchString, replacement_, g_viewerSearchOptions)) return;
  const TSearchQuery query = QueryFromOptions(g_viewerSearchString, g_viewerSearchOptions);
  if (replace) {
    ReplaceLoop(query, replacement_);
  } else {
    Find(query);
  }
}

void CEditor::RepeatSearch(bool invertReverse) {
  TSearchQuery query = QueryFromOptions(g_viewerSearchString, g_viewerSearchOptions);
  if (invertReverse) query.reverse = !query.reverse;
  Find(query);
}

void CEditor::SearchWord(bool reverse) {
  TTextPos start, end;
  if (!WordAt(cursor_, start, end)) return;
  const Westring word = lines_.GetText(start, end).text;
  g_viewerSearchString = word;
  TSearchQuery query = QueryFromOptions(word, g_viewerSearchOptions);
  query.wholeWord = true;
  query.reverse = reverse;
  // Backward from the word's start, forward from its end: the word itself
  // is not the next match.
  MoveCursor(reverse ? start : end);
  ClearBlock();
  if (!Find(query)) MoveCursor(start);
}

int CEditor::ReplaceAllFrom(TTextPos match, const TSearchQuery& query, const Westring& replacement) {
  // Every remaining match in the search's direction, as one change of whole
  // lines: one undo step takes all of them back.
  std::unique_ptr<UndoItem> item(new UndoItem);
  item->block = GetBlockState();
  item->cursorBefore = cursor_;
  item->id = NewChangeId();
  const int m = query.text.Length();
  int count = 0;
  TTextPos last = match;
  const int step = query.reverse ? -1 : 1;
  for (int line = match.line; line >= 0 && line < lines_.Count(); line += step) {
    const wchar_t* text = lines_.Text(line);
    const int length = lines_.Length(line);
    // In the match's line only the part the search has not passed yet.
    int from = 0, upTo = length;
    if (line == match.line) {
      if (query.reverse) {
        upTo = std::min(length, match.ch + m);
      } else {
        from = match.ch;
      }
    }
    Westring made(text, from);
    int replacedHere = 0, firstStart = -1, lastStart = -1;
    int pos = from;
    while (pos < length) {
      if (pos + m <= upTo && MatchesAt(text, length, pos, query)) {
        made.Append(replacement);
        lastStart = made.Length() - replacement.Length();
        if (firstStart < 0) firstStart = lastStart;
        pos += m;
        ++replacedHere;
      } else {
        made.Append(text[pos]);
        ++pos;
      }
    }
    if (replacedHere == 0) continue;
    if (made.Length() > CLineBuffer::kMaxLineLength && made.Length() > length) continue;
    Westring swapped = made;
    if (!lines_.SwapLine(line, swapped)) {
      ReportOutOfMemory();
      break;
    }
    item->lines.emplace_back(line, swapped);
    count += replacedHere;
    // The cursor ends where the search would go on: after the last
    // replacement, or (backward) at the first one of the last line done.
    last = TTextPos{line, query.reverse ? firstStart : lastStart + replacement.Length()};
  }
  if (item->lines.empty()) return 0;
  const int first = query.reverse ? item->lines.back().first : item->lines.front().first;
  item->start = TTextPos{first, 0};
  item->end = item->start;
  InvalidateSyntax(first);
  ClearBlock();
  MoveCursor(last);
  item->cursorAfter = cursor_;
  undo_.Push(item.release());
  redo_.Clear();
  return count;
}

void CEditor::ReplaceLoop(const TSearchQuery& query, const Westring& replacement) {
  if (query.text.IsEmpty()) return;
  int count = 0;
  bool any = false;
  for (;;) {
    if (!Find(query, true)) break;
    any = true;
    const TTextPos match = cursor_;
    Draw();
    // The question stands where it does not hide the match.
    const int matchRow = match.line - topLine_ + 1;
    const int answer = AskReplaceMatch(matchRow < g_console->Lines() / 2 ? g_console->Lines() - 7 : 2);
    if (answer == kReplaceCancel || answer == 0) break;
    if (answer == kReplaceSkip) {
      // Forward: past this match's first character (SearchStart sees the
      // block); backward: before it (the cursor is at its start).
      continue;
    }
    if (answer == kReplaceAll) {
      count += ReplaceAllFrom(match, query, replacement);
      break;
    }
    const TTextPos end{match.line, match.ch + query.text.Length()};
    if (!ReplaceText(match, end, TTextBlock(replacement), !query.reverse)) continue;
    ++count;
  }
  ClearBlock();
  if (!any) {
    NotFound();
    return;
  }
  MessageBox(Westring(L"Replace"), Westring(Estring::FromLong(count)) + L" replacements");
}

}  // namespace VKEditor
