#include "core/wildcard.h"

#include <cctype>

#include "core/case_table.h"

namespace {

uint32_t Fold(char c) {
  return static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(c)));
}
uint32_t Fold(wchar_t c) {
  return static_cast<uint32_t>(CaseTable::ToUpper(c));
}

template <class Ch>
const Ch* FindChar(const Ch* from, Ch c) {
  for (; *from; ++from)
    if (*from == c) return from;
  return nullptr;
}

// Whether c is in the set between open ('[') and close (']'), both excluded.
template <class Ch>
bool InSet(const Ch* open, const Ch* close, Ch c) {
  const Ch* p = open + 1;
  bool sense = true;
  if (p < close && *p == '^') {
    sense = false;
    ++p;
  }
  bool result = !sense;
  uint32_t folded = Fold(c);
  while (p < close) {
    if (*p == '^') {
      sense = !sense;
      ++p;
      continue;
    }
    uint32_t low, high;
    if (*p == '-') {
      // No character before the '-': the range starts at 0.
      low = 0;
      high = p + 1 < close ? Fold(p[1]) : 255;
      p += p + 1 < close ? 2 : 1;
    } else if (p + 1 < close && p[1] == '-') {
      low = Fold(*p);
      // A '-' right before ']' ranges up to 255.
      high = p + 2 < close ? Fold(p[2]) : 255;
      p += p + 2 < close ? 3 : 2;
    } else {
      low = high = Fold(*p);
      ++p;
    }
    if (folded >= low && folded <= high) result = sense;
  }
  return result;
}

// The end of a set that opens at p, or null when no ']' follows.
template <class Ch>
const Ch* SetEnd(const Ch* p) {
  return FindChar(p + 1, Ch(']'));
}

// Matches one pattern element at *p against c; advances p past it. The
// element is a '?', a set or a plain character (an alternative of a brace
// list holds nothing else). A set must close before end (null: anywhere).
template <class Ch>
bool MatchOne(const Ch*& p, const Ch* end, Ch c) {
  if (*p == '?') {
    ++p;
    return c != 0;
  }
  if (*p == '[') {
    const Ch* close = SetEnd(p);
    if (close && (!end || close < end)) {
      bool in = c != 0 && InSet(p, close, c);
      p = close + 1;
      return in;
    }
  }
  bool same = c != 0 && Fold(*p) == Fold(c);
  ++p;
  return same;
}

// Matches the alternative [from, to) against the start of name; on success
// returns the rest of the name.
template <class Ch>
const Ch* MatchAlternative(const Ch* from, const Ch* to, const Ch* name) {
  while (from < to) {
    if (!MatchOne(from, to, *name)) return nullptr;
    ++name;
  }
  return name;
}

template <class Ch>
bool Match(const Ch* p, const Ch* name) {
  for (;;) {
    switch (*p) {
      case 0:
        return *name == 0;
      case '*': {
        while (*p == '*') ++p;
        if (*p == 0) return true;
        for (;; ++name) {
          if (Match(p, name)) return true;
          if (*name == 0) return false;
        }
      }
      case '{': {
        const Ch* close = FindChar(p + 1, Ch('}'));
        if (!close) break;
        const Ch* from = p + 1;
        for (;;) {
          const Ch* comma = from;
          while (comma < close && *comma != ',') ++comma;
          const Ch* rest = MatchAlternative(from, comma, name);
          if (rest && Match(close + 1, rest)) return true;
          if (comma == close) return false;
          from = comma + 1;
        }
      }
      default:
        break;
    }
    // A plain character, '?', a set, or an unclosed '[' or '{'.
    if (!MatchOne(p, static_cast<const Ch*>(nullptr), *name)) return false;
    ++name;
  }
}

}  // namespace

bool MatchWildcard(const char* pattern, const char* name) {
  return Match(pattern ? pattern : "", name ? name : "");
}

bool MatchWildcard(const wchar_t* pattern, const wchar_t* name) {
  return Match(pattern ? pattern : L"", name ? name : L"");
}
