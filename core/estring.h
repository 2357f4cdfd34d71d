// Estring: 8-bit text. UTF-8 where it came from a Westring, raw bytes
// otherwise (file contents, command output, settings lines).
#pragma once

#include <cstdarg>
#include <cstdint>

#include "core/string_base.h"

class Westring;

class Estring : public TStringBase<char, Estring> {
 public:
  Estring() noexcept = default;
  // A null pointer gives "".
  Estring(const char* text) { Assign(text); }  // NOLINT: implicit by design
  Estring(const char* text, int count) { Assign(text, count); }
  // count copies of c; a negative count gives "".
  Estring(char c, int count) { AssignRepeated(c, count); }
  // UTF-8 encoding of the wide text.
  explicit Estring(const Westring& text);

  Estring(const Estring&) = default;
  Estring(Estring&&) noexcept = default;
  Estring& operator=(const Estring&) = default;
  Estring& operator=(Estring&&) noexcept = default;
  Estring& operator=(const char* text) { Assign(text); return *this; }

  // Decimal text of value.
  static Estring FromLong(long value);
  // Text of value in base 2..36 with the digits 0-9 then A-Z and a leading
  // '-' for negatives; another base gives "".
  static Estring FromInt64(int64_t value, int base);

  // printf-style text; the result is cut at 1023 bytes.
  static Estring Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static Estring VPrintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

  // Replaces each tab by blanks up to the next multiple of tabWidth output
  // columns. A width below 1 leaves the text unchanged.
  Estring& ExpandTabs(int tabWidth);
};
