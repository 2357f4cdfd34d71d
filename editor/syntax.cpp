/*
 * Colours text one line at a time, carrying the open elements from line to line in a
 * CContextStack. ColourFrom does the work. At each position it first tries to end the innermost
 * open element, then to start an element or apply a state change, and otherwise reads one word or
 * one symbol and takes its colour from the rules whose state sets apply in the innermost element.
 * After the last character it pops the elements that end at the line's end. CSyntaxStateSet
 * decides where a rule applies, and TWordList finds words by binary search. CVisibleCells then
 * turns the coloured characters into screen cells, expanding tabs and keeping only the requested
 * columns.
 */
#include "editor/syntax.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "editor/syntax_rules.h"
#include "encoding/word_char.h"
#include "settings/settings.h"

namespace {

// This one ordering serves both the sorted insert in Parse and the binary_search in Contains, so
// the two always agree.
bool LessNoCase(const Westring& a, const Westring& b) { return a.CompareNoCase(b.c_str()) < 0; }

}  // namespace

// Splits at every comma and keeps the pieces before the first and after the last, so "a," yields
// "a" plus an empty name, which switches top level on.
void CSyntaxStateSet::Parse(const Westring& list) {
  names_.clear();
  topLevel_ = false;
  everywhere_ = false;
  int start = 0;
  const int length = list.Length();
  bool any = false;
  // The loop runs while start <= length, so an empty list still passes once with an empty name.
  while (start <= length) {
    int end = start;
    while (end < length && list[end] != L',') ++end;
    Westring name = list.Mid(start, end - start);
    if (end == start) name.Clear();
    name.Trim();
    if (name.IsEmpty()) {
      topLevel_ = true;
    } else if (name.EqualsExact(L"*")) {
      everywhere_ = true;
    } else {
      // Inserting at the lower bound keeps names_ sorted for Contains; a name already present is
      // not inserted again.
      auto at = std::lower_bound(names_.begin(), names_.end(), name, LessNoCase);
      if (at == names_.end() || *at != name) names_.insert(at, name);
    }
    any = true;
    start = end + 1;
  }
  if (!any) topLevel_ = true;
}

bool CSyntaxStateSet::Contains(const Westring& name) const noexcept {
  return std::binary_search(names_.begin(), names_.end(), name, LessNoCase);
}

// "*" wins everywhere. At top level only the empty name counts, so a list of names alone never
// applies outside every element.
bool CSyntaxStateSet::AppliesIn(const CSyntaxElement* innermost) const noexcept {
  if (everywhere_) return true;
  if (!innermost) return topLevel_;
  return Contains(innermost->Name());
}

// The length bounds turn most words away before any lowering or searching.
bool CSyntaxContext::TWordList::Contains(const wchar_t* word, int length) const {
  if (length < minLength || length > maxLength) return false;
  // Words are compared as the list requires: exactly, or lower-cased. The
  // lowered word is made without a string: this runs for every word of
  // every line shown.
  constexpr int kShort = 64;
  // Words of up to 64 characters are lowered on the stack; longer ones go into the std::wstring.
  wchar_t lowered[kShort];
  std::wstring longer;
  const wchar_t* key = word;
  if (!caseSensitive) {
    wchar_t* to = lowered;
    if (length > kShort) {
      longer.resize(size_t(length));
      to = &longer[0];
    }
    for (int i = 0; i < length; ++i) to[i] = CaseToLower(word[i]);
    key = to;
  }
  // The order of CompareExact: by character, a prefix first.
  auto compare = [&](const Westring& w) {
    // Gives the sign of the list entry against the key. "if" against "int" gives -1 ('f' < 'n'),
    // and "in" against "int" also gives -1 because it is a prefix; either way the search moves
    // right.
    const int n = w.Length();
    const wchar_t* s = w.c_str();
    for (int i = 0; i < n && i < length; ++i)
      if (s[i] != key[i]) return s[i] < key[i] ? -1 : 1;
    return n < length ? -1 : n > length ? 1 : 0;
  };
  // The search finds a word only if words is sorted in the order of compare.
  size_t low = 0, high = words.size();
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const int c = compare(words[middle]);
    if (c == 0) return true;
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return false;
}

// Clear leaves exactly one default word-character table, so wordChars_[0] exists before any Load.
CSyntaxContext::CSyntaxContext() : defaultColour_(Colour(kColourFileViewer)) { Clear(); }

CSyntaxContext::~CSyntaxContext() = default;

void CSyntaxContext::Clear() {
  loaded_ = false;
  sectionNames_.Clear();
  wordChars_.clear();
  // WordCharsFor falls back to wordChars_[0] without checking, so this default table must always
  // be there.
  wordChars_.push_back(std::make_unique<TWordChars>());
  wordLists_.clear();
  symbolLists_.clear();
  numbers_.clear();
  elements_.clear();
  stateChanges_.clear();
  std::memset(startChars_, 0, sizeof(startChars_));
}

// Inside an element the first table in order whose state set applies wins; at top level, or when
// no table applies, the default table is used.
const CSyntaxContext::TWordChars& CSyntaxContext::WordCharsFor(const CSyntaxElement* innermost) const noexcept {
  if (innermost) {
    for (const auto& table : wordChars_)
      if (table->states.AppliesIn(innermost)) return *table;
  }
  return *wordChars_[0];
}

bool CSyntaxContext::IsWordChar(const TWordChars& table, wchar_t c) const noexcept {
  // Characters below 256 index the 8-bit table directly.
  if (unsigned(c) < 256) return table.table[c];
  // The tables cover 8-bit text; letters of other scripts make words too, so
  // that an identifier in them is one word and never a run of symbols.
  return table.wide.Contains(c) || ::IsWordChar(c);
}

// Characters above 255 have no slot in startChars_, so they always go through the rule loops.
bool CSyntaxContext::MayStart(wchar_t c) const noexcept { return unsigned(c) >= 256 || startChars_[c]; }

// kSwitch replaces the innermost element. At top level the pop does nothing, so it acts as a push.
// With no resolved target, a push does nothing and a switch only pops.
void CSyntaxContext::ApplyStateChange(const TStateChange& change, CContextStack& state) const {
  switch (change.action) {
    case TStateChange::kPop:
      state.Pop();
      break;
    case TStateChange::kPush:
      if (change.target) state.Push(change.target);
      break;
    case TStateChange::kSwitch:
      state.Pop();
      if (change.target) state.Push(change.target);
      break;
  }
}

void CSyntaxContext::ColourCharacters(const wchar_t* text, int count, CContextStack& state, Attribute* colours) const {
  ColourFrom(text, count, 0, state, colours, 0, nullptr);
}

void CSyntaxContext::ColourFrom(const wchar_t* text, int count, int from, CContextStack& state, Attribute* colours,
                                int every, const Checkpoint& checkpoint) const {
  int i = from;
  // INT_MAX turns checkpoints off. With every = 100, the first checkpoint falls at the first step
  // boundary at or past position 100, so it can be later when one step paints a long run.
  int nextCheckpoint = every > 0 && checkpoint ? from + every : INT_MAX;
  auto paint = [&](int n, Attribute colour) {
    // paint advances i and stops at count, so a start or end text is never painted past the line.
    for (int k = 0; k < n && i < count; ++k) colours[i++] = colour;
  };
  while (i < count) {
    // Between two steps the position and the state are all there is: the
    // colouring can be resumed here.
    if (i >= nextCheckpoint) {
      checkpoint(i, state);
      nextCheckpoint = i + every;
    }
    const CSyntaxElement* open = state.Innermost();
    const wchar_t* at = text + i;
    const int left = count - i;
    int length = 0;

    // Ending comes before starting, so an open element's end text wins over any rule that could
    // start at the same place.
    if (open && open->EndsAt(at, left, length)) {
      paint(length, open->Colour());
      state.Pop();
      continue;
    }

    if (MayStart(*at)) {
      const CSyntaxElement* started = nullptr;
      // Elements are tried in the order they were read, and the first that starts wins.
      for (const auto& element : elements_) {
        if (element->StartsAt(at, left, open, length)) {
          started = element.get();
          break;
        }
      }
      if (started) {
        paint(length, started->Colour());
        state.Push(started);
        continue;
      }
      const TStateChange* changed = nullptr;
      for (const auto& change : stateChanges_) {
        if (change->states.AppliesIn(open) && syntax_detail::TextAt(at, left, change->trigger, change->noCase)) {
          changed = change.get();
          break;
        }
      }
      if (changed) {
        paint(changed->trigger.Length(), changed->colour);
        ApplyStateChange(*changed, state);
        continue;
      }
    }

    // A run of word characters is taken whole, so with x and F as word characters "0x1F" is one
    // word and one number.
    const TWordChars& wordChars = WordCharsFor(open);
    Attribute colour = open ? open->Colour() : defaultColour_;
    if (IsWordChar(wordChars, *at)) {
      int n = 1;
      while (n < left && IsWordChar(wordChars, at[n])) ++n;
      if (*at >= L'0' && *at <= L'9') {
        // There is no break here, so the last number rule that applies decides the colour. For
        // word lists, by contrast, the first matching list wins.
        for (const auto& number : numbers_)
          if (number->states.AppliesIn(open)) colour = number->colour;
      } else {
        for (const auto& list : wordLists_) {
          if (list->states.AppliesIn(open) && list->Contains(at, n)) {
            colour = list->colour;
            break;
          }
        }
      }
      paint(n, colour);
      continue;
    }

    if (open && open->EndsAtNonWord()) {
      // The character that ends the element is no part of it: it is looked
      // at again in the enclosing state, where it may end a string or start
      // something of its own.
      state.Pop();
      continue;
    }
    // As with numbers, the last applicable symbol list that holds the character decides.
    for (const auto& list : symbolLists_)
      if (list->states.AppliesIn(open) && list->Contains(*at)) colour = list->colour;
    // Inside a string the escape character and the character after it are painted as one step, so
    // an escaped close character cannot end the string. A lone escape at the line's end takes only
    // itself.
    if (open && open->GetKind() == CSyntaxElement::kString && open->Escape() != 0 && *at == open->Escape() &&
        left > 1) {
      paint(2, colour);
    } else {
      paint(1, colour);
    }
  }
  // Elements that end at the line's end or at a non-word character close with the line. Popping
  // stops at the first element that carries over, so the elements beneath it stay open as well.
  while (!state.IsEmpty()) {
    const CSyntaxElement* open = state.Innermost();
    if (!open->EndsAtLineEnd() && !open->EndsAtNonWord()) break;
    state.Pop();
  }
}

void CSyntaxContext::ColourLine(const wchar_t* text, int count, CContextStack& state, CellString& out,
                                int tabWidth) const {
  // An empty line still runs the colouring, so that the end-of-line pops happen.
  if (count <= 0) {
    ColourCharacters(text, 0, state, nullptr);
    return;
  }
  std::vector<Attribute> colours(static_cast<size_t>(count));
  ColourCharacters(text, count, state, colours.data());
  // A fresh CVisibleCells starts at column 0, and INT_MAX keeps every cell, so tabs count from
  // this call's first cell.
  CVisibleCells cells;
  cells.Begin(0, INT_MAX);
  cells.Add(text, count, colours.data(), defaultColour_, tabWidth);
  out.Append(cells.Visible().Data(), cells.Visible().Length());
}

void CVisibleCells::Begin(int from, int to) noexcept {
  from_ = from;
  to_ = to;
  column_ = 0;
  chars_ = charsBefore_ = 0;
  cells_.Clear();
}

void CVisibleCells::Add(const wchar_t* text, int count, const Attribute* colours, Attribute colour, int tabWidth) {
  // A width below 1 is raised to 1, which keeps the modulo below from dividing by zero.
  if (tabWidth < 1) tabWidth = 1;
  chars_ += count;
  for (int i = 0; i < count; ++i) {
    const wchar_t c = text[i];
    // column_ carries over between Add calls, so tabs are measured from the line's start. With
    // tabWidth 4 and column_ 6, the tab is 4 - 2 = 2 cells wide and the next column is 8.
    const int width = c == L'\t' ? tabWidth - column_ % tabWidth : 1;
    if (column_ < to_) ++charsBefore_;
    // A tab that straddles from_ keeps only its cells from from_ on. With from_ 5 and a tab at
    // column 3 with tabWidth 8 (5 cells wide), columns 5, 6 and 7 are kept.
    if (column_ + width > from_ && column_ < to_) {
      // Characters 7 and 8 would move the cursor of a terminal; here they
      // are blanks, as a NUL is.
      const Cell cell{c == L'\t' || c == 7 || c == 8 || c == 0 ? L' ' : c, colours ? colours[i] : colour};
      for (int k = std::max(column_, from_); k < column_ + width && k < to_; ++k) cells_.Append(cell);
    }
    column_ += width;
  }
}
