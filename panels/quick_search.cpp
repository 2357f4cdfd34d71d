/*
 * Quick search over a panel's names. FindNameBeginning scans round the list from a start index.
 * QuickSearchAdd lengthens the text and moves the cursor to the match. QuickSearchComplete extends
 * the text to CommonNameBeginning. QuickSearchRemoveLast shortens the text.
 */
#include "panels/quick_search.h"

#include <cwchar>

#include "core/case_table.h"
#include "panels/cursor_motion.h"
#include "panels/panel.h"
#include "panels/status_line.h"

namespace {

bool BeginsWith(const wchar_t* name, const Westring& text) {
  for (int i = 0; i < text.Length(); ++i, ++name) {
    // A name shorter than text fails at its terminator before reading past it.
    if (*name == L'\0' || CaseToUpper(*name) != CaseToUpper(text[i])) return false;
  }
  return true;
}

}  // namespace

int FindNameBeginning(const Panel& panel, const Westring& text, int from) {
  const int count = panel.entries.Count();
  if (count == 0) return -1;
  // An out-of-range start, such as -1 with no cursor, scans from the top.
  if (from < 0 || from >= count) from = 0;
  for (int n = 0; n < count; ++n) {
    const int index = (from + n) % count;
    if (BeginsWith(panel.entries.At(index)->name, text)) return index;
  }
  return -1;
}

Westring CommonNameBeginning(const Panel& panel, const Westring& text) {
  const int first = FindNameBeginning(panel, text, panel.CurrentIndex());
  if (first < 0) return text;
  const wchar_t* model = panel.entries.At(first)->name;
  // common starts at the model's whole length and shrinks with each matching name. The loop stops
  // once common is no longer than the text. With "rea", "README" and "readme.txt" it stays at 6,
  // giving "README".
  int common = static_cast<int>(std::wcslen(model));
  for (int i = 0; i < panel.entries.Count() && common > text.Length(); ++i) {
    const wchar_t* name = panel.entries.At(i)->name;
    if (!BeginsWith(name, text)) continue;
    int same = text.Length();
    while (same < common && name[same] != L'\0' && CaseToUpper(name[same]) == CaseToUpper(model[same])) ++same;
    common = same;
  }
  return Westring(model, common);
}

bool QuickSearchAdd(Panel& panel, wchar_t c) {
  if (c == L'\0') return false;
  const entry* current = panel.Current();
  // The old text is kept only while the entry under the cursor still begins with it. Otherwise the
  // cursor was moved, and the search starts over.
  Westring text = current != nullptr && BeginsWith(current->name, panel.quickSearch) ? panel.quickSearch : Westring();
  text += c;
  // The search starts at the cursor, so an entry under the cursor that still matches keeps it
  // there.
  const int match = FindNameBeginning(panel, text, panel.CurrentIndex());
  if (match < 0) return false;
  panel.quickSearch = text;
  SetPanelCursor(panel, match);
  return true;
}

bool QuickSearchComplete(Panel& panel) {
  if (panel.quickSearch.IsEmpty()) return false;
  const Westring longer = CommonNameBeginning(panel, panel.quickSearch);
  if (longer.Length() > panel.quickSearch.Length()) {
    panel.quickSearch = longer;
    // The first match from the cursor gave the spelling, so the cursor goes
    // there if it was not on it already.
    SetPanelCursor(panel, FindNameBeginning(panel, longer, panel.CurrentIndex()));
  }
  return true;
}

bool QuickSearchRemoveLast(Panel& panel) {
  if (panel.quickSearch.IsEmpty()) return false;
  panel.quickSearch.Truncate(panel.quickSearch.Length() - 1);
  // Only the status line is redrawn; the cursor does not move.
  DrawStatusLine(panel);
  return true;
}
