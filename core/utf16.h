// UTF-16 to wide text (names in ZIP and 7z archives, UTF-16 text files).
#pragma once

#include <cstdint>

#include "core/westring.h"

// A high surrogate (0xD800..0xDBFF) followed by a low one (0xDC00..0xDFFF)
// becomes one character; every other unit, a lone surrogate included, is
// copied unchanged. count -1 means up to a 0 unit.
Westring Utf16Decode(const uint16_t* units, int count);
