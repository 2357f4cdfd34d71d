// File-name patterns, matched without regard to case.
//
//   ?        one character (not the end of the name)
//   *        any run, the empty one included
//   [set]    one character of the set; only when a ']' follows, otherwise
//            '[' is an ordinary character. "a-z" is a range; a '-' just
//            before ']' ranges up to 255 and a '-' with no character before
//            it ranges from 0. A '^' right after '[' inverts the set; a later
//            '^' toggles the sense for the members after it, so the last
//            member that holds the character decides ("[a-z^m]": a letter
//            other than m).
//   {a,b}    one of the alternatives (each of '?', sets and plain
//            characters), then the rest of the pattern; only when a '}'
//            follows, otherwise '{' is an ordinary character. The first '}'
//            ends the list.
//   other    itself, ignoring case.
// An empty pattern matches only an empty name.
#pragma once

#include "core/estring.h"
#include "core/westring.h"

// Case folded with toupper (the C library's idea of the byte).
bool MatchWildcard(const char* pattern, const char* name);
// Case folded to upper case through the CaseTable.
bool MatchWildcard(const wchar_t* pattern, const wchar_t* name);

inline bool MatchWildcard(const Estring& pattern, const Estring& name) {
  return MatchWildcard(pattern.c_str(), name.c_str());
}
inline bool MatchWildcard(const Westring& pattern, const Westring& name) {
  return MatchWildcard(pattern.c_str(), name.c_str());
}
