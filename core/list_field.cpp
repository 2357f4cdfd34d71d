/*
 * Reads one field of a settings list by scanning characters and tracking whether the scan is
 * inside double quotes.
 */
#include "core/list_field.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool NextListField(Estring& field, const char*& cursor) {
  field.Clear();
  if (!cursor || *cursor == 0) return false;
  const char* p = cursor;
  bool quoted = false;
  for (; *p; ++p) {
    char c = *p;
    // Line feeds are dropped inside quotes as well.
    if (c == '\n') continue;
    if (c == '"') {
      if (quoted && p[1] == '"') {
        field.Append('"');
        ++p;
      } else {
        quoted = !quoted;
      }
      continue;
    }
    if (c == ',' && !quoted) {
      ++p;
      break;
    }
    if (c == '\\') {
      if (IsDigit(p[1])) {
        int value = 0;
        int digits = 0;
        // At most three digits are read, so "\1234" gives the byte 123 followed by '4'.
        while (digits < 3 && IsDigit(p[1])) {
          value = value * 10 + (p[1] - '0');
          ++p;
          ++digits;
        }
        field.Append(static_cast<char>(value));
        continue;
      }
      if (p[1] == 0) {  // a lone backslash at the end gives nothing
        ++p;
        break;
      }
      // An escaped comma or quote is taken literally; an escaped line feed is dropped.
      c = *++p;
      if (c == '\n') continue;
    }
    field.Append(c);
  }
  cursor = p;
  return true;
}
