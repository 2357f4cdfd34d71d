#include "console/glyph_substitution.h"

namespace {

const wchar_t kControlGlyphs[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

}  // namespace

wchar_t SubstituteFillGlyph(wchar_t ch) {
  if (ch >= 1 && ch <= 31) return kControlGlyphs[ch];
  // A byte of a file name that was not UTF-8 (U+DC80..U+DCFF) shows as the
  // Latin-1 character of that byte, the likeliest meaning of old names.
  if (ch >= 0xDCA0 && ch <= 0xDCFF) return wchar_t(ch - 0xDC00);
  if (ch >= 0xDC80 && ch <= 0xDC9F) return 0x2302;
  return ch;
}

wchar_t SubstituteTextGlyph(wchar_t ch) {
  if (ch >= 127 && ch <= 159) return 0x2302;
  return SubstituteFillGlyph(ch);
}
