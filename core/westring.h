// Westring: text of 32-bit characters (UTF-32). Every path, file name and
// text shown on the console is a Westring.
#pragma once

#include "core/string_base.h"

class Estring;

class Westring : public TStringBase<wchar_t, Westring> {
 public:
  Westring() noexcept = default;
  // UTF-8 decoding (see Utf8Decode); a null pointer gives "".
  Westring(const char* utf8);  // NOLINT: implicit by design
  Westring(const wchar_t* text) { Assign(text); }  // NOLINT: implicit by design
  Westring(const wchar_t* text, int count) { Assign(text, count); }
  // count copies of c; a negative count gives "".
  Westring(wchar_t c, int count) { AssignRepeated(c, count); }
  // UTF-8 decoding of the bytes.
  explicit Westring(const Estring& utf8);

  Westring(const Westring&) = default;
  Westring(Westring&&) noexcept = default;
  Westring& operator=(const Westring&) = default;
  Westring& operator=(Westring&&) noexcept = default;
  Westring& operator=(const wchar_t* text) { Assign(text); return *this; }

  // The k-th occurrence of c, k counted from 1: index or -1.
  int FindNth(wchar_t c, int k) const noexcept;
  // Substring search from start: index or -1.
  int Find(const Westring& what, int start = 0) const;
  // The same, ignoring case through the CaseTable (upper case).
  int FindNoCase(const Westring& what, int start = 0) const;

  // Replaces every occurrence of what, left to right, resuming after each
  // inserted replacement. Returns whether anything was replaced. An empty
  // what replaces nothing.
  bool ReplaceAll(const Westring& what, const Westring& with);
  bool ReplaceFirst(const Westring& what, const Westring& with);

  // Through the CaseTable.
  Westring& ToUpper();
  Westring& ToLower();
};
