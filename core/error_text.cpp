#include "core/error_text.h"

#include <cstring>

Estring ErrorText(int errnum) {
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling buffer.
  const char* text = strerror_r(errnum, buffer, sizeof(buffer));
  Estring result(text);
  result.TrimRight();
  return result;
}
