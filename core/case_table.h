// Unicode simple case mapping for wide characters, independent of the
// process locale (names must sort and match the same way in every locale).
#pragma once

class CaseTable {
 public:
  // Characters without a mapping, and everything past U+104FF, map to
  // themselves. The first call builds the table; it is safe from any thread.
  static wchar_t ToUpper(wchar_t c) noexcept;
  static wchar_t ToLower(wchar_t c) noexcept;
};

inline wchar_t CaseToUpper(wchar_t c) noexcept { return CaseTable::ToUpper(c); }
inline wchar_t CaseToLower(wchar_t c) noexcept { return CaseTable::ToLower(c); }
