/*
 * Implements the Westring members that decode UTF-8, search for characters and substrings, replace
 * substrings and change case. The case-insensitive search compares upper-cased copies. Both
 * replace methods build the new text in a separate string and assign it in one step.
 */
#include "core/westring.h"

#include <cwchar>

#include "core/case_table.h"
#include "core/estring.h"
#include "core/utf8.h"

Westring::Westring(const char* utf8) {
  if (utf8) Utf8Decode(utf8, -1, *this);
}

Westring::Westring(const Estring& utf8) {
  Utf8Decode(utf8.c_str(), utf8.Length(), *this);
}

int Westring::FindNth(wchar_t c, int k) const noexcept {
  // A zero character or a k below 1 can never be found, so -1 is returned at once.
  if (c == 0 || k < 1) return -1;
  for (int i = 0; i < Length(); ++i) {
    // k counts down at each hit. Example: in "a/b/c" with c '/' and k 2, the second hit, at index
    // 3, is returned.
    if (c_str()[i] == c && --k == 0) return i;
  }
  return -1;
}

int Westring::Find(const Westring& what, int start) const {
  if (start < 0) start = 0;
  // start equal to Length() is allowed and searches the empty tail, where only an empty what
  // matches.
  if (start > Length()) return -1;
  const wchar_t* hit = std::wcsstr(c_str() + start, what.c_str());
  return hit ? static_cast<int>(hit - c_str()) : -1;
}

int Westring::FindNoCase(const Westring& what, int start) const {
  // Copies are needed because ToUpper changes a string in place.
  Westring text(*this);
  Westring pattern(what);
  return text.ToUpper().Find(pattern.ToUpper(), start);
}

bool Westring::ReplaceAll(const Westring& what, const Westring& with) {
  if (what.IsEmpty()) return false;
  int hit = Find(what);
  if (hit < 0) return false;
  Westring result;
  int from = 0;
  while (hit >= 0) {
    // The text between the previous match's end and this match is copied, then the replacement.
    // The search resumes in the original after the matched text, so a replacement containing what
    // is not searched again: "aaa" with "a" replaced by "ab" gives "ababab".
    result.Append(c_str() + from, hit - from);
    result.Append(with);
    from = hit + what.Length();
    hit = Find(what, from);
  }
  result.Append(c_str() + from, Length() - from);
  Assign(result.c_str(), result.Length());
  return true;
}

bool Westring::ReplaceFirst(const Westring& what, const Westring& with) {
  if (what.IsEmpty()) return false;
  int hit = Find(what);
  if (hit < 0) return false;
  Westring result(c_str(), hit);
  result.Append(with);
  // The rest of the text after the first match is appended unchanged.
  result.Append(c_str() + hit + what.Length());
  Assign(result.c_str(), result.Length());
  return true;
}

Westring& Westring::ToUpper() {
  for (int i = 0; i < Length(); ++i) Buffer()[i] = CaseTable::ToUpper(Buffer()[i]);
  return *this;
}

Westring& Westring::ToLower() {
  for (int i = 0; i < Length(); ++i) Buffer()[i] = CaseTable::ToLower(Buffer()[i]);
  return *this;
}
