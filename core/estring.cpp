/*
 * Out-of-line members of Estring: the UTF-8 conversion from wide text, integer formatting, printf
 * formatting into a fixed buffer and tab expansion.
 */
#include "core/estring.h"

#include <cstdio>

#include "core/utf8.h"
#include "core/westring.h"

Estring::Estring(const Westring& text) : Estring(Utf8Encode(text.c_str(), text.Length())) {}

Estring Estring::FromLong(long value) {
  return FromInt64(value, 10);
}

Estring Estring::FromInt64(int64_t value, int base) {
  if (base < 2 || base > 36) return Estring();
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Work in unsigned so that the most negative value has a magnitude.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char digits[66];
  // Digits are written backwards from the end of the buffer; 66 bytes hold 64 binary digits, a
  // sign and the terminator.
  int pos = sizeof(digits);
  digits[--pos] = 0;
  do {
    digits[--pos] = kDigits[magnitude % static_cast<unsigned>(base)];
    magnitude /= static_cast<unsigned>(base);
  } while (magnitude != 0);
  if (value < 0) digits[--pos] = '-';
  return Estring(digits + pos);
}

Estring Estring::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Estring result = VPrintf(format, args);
  va_end(args);
  return result;
}

Estring Estring::VPrintf(const char* format, va_list args) {
  char buffer[1024];
  // vsnprintf returns the length the whole text would need, so written may pass the buffer size;
  // the truncated buffer is used as it stands.
  int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
  if (written < 0) return Estring();
  return Estring(buffer);
}

Estring& Estring::ExpandTabs(int tabWidth) {
  if (tabWidth < 1 || FindFirst('\t') < 0) return *this;
  Estring expanded;
  for (int i = 0; i < Length(); ++i) {
    char c = c_str()[i];
    if (c == '\t') {
      int column = expanded.Length();
      // Columns count output bytes: with width 4, a tab at column 5 pads to column 8.
      int stop = (column / tabWidth + 1) * tabWidth;
      while (expanded.Length() < stop) expanded.Append(' ');
    } else {
      expanded.Append(c);
    }
  }
  // The result is built in a separate string because appending in place would shift the bytes
  // still to be read.
  Assign(expanded.c_str(), expanded.Length());
  return *this;
}
