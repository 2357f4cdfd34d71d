/*
 * Turns UTF-16 code units into a Westring, joining each valid surrogate pair into one character
 * and copying every other unit as it is.
 */
#include "core/utf16.h"

#include <cstddef>
#include <vector>

namespace {

bool IsHighSurrogate(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

Westring Utf16Decode(const uint16_t* units, int count) {
  if (!units) return Westring();
  if (count < 0) {
    count = 0;
    while (units[count] != 0) ++count;
  }
  // Each unit yields at most one character, so count + 1 slots are always enough.
  std::vector<wchar_t> work(static_cast<size_t>(count) + 1);
  int produced = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t c = units[i];
    if (IsHighSurrogate(units[i]) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
      // Example: D83D DE00 gives ((0x3D << 10) | 0x200) + 0x10000 = 0x1F600.
      c = (((c & 0x3FF) << 10) | (units[i + 1] & 0x3FFu)) + 0x10000;
      ++i;
    }
    work[static_cast<size_t>(produced++)] = static_cast<wchar_t>(c);
  }
  return Westring(work.data(), produced);
}
