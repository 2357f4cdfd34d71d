#pragma once

// Control characters cannot be shown as such; like the PC text screen, the
// console shows them as the code page 437 graphic glyphs.

// For text writes: 1..31 become their graphic glyphs, 127..159 become U+2302.
wchar_t SubstituteTextGlyph(wchar_t ch);

// For fills: only 1..31 are replaced; 127..159 pass unchanged. Both show a
// file name's escaped non-UTF-8 byte (U+DC80..U+DCFF) as a character.
wchar_t SubstituteFillGlyph(wchar_t ch);
