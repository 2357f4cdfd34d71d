// Byte-wise conversions between the string classes, for text known to be
// Latin-1 (or raw bytes that must pass through a Westring unchanged).
#pragma once

#include "core/estring.h"
#include "core/westring.h"

// Each byte becomes the character of its value.
Westring Latin1ToWide(const Estring& bytes);
// Each character keeps its low 8 bits.
Estring WideToLatin1(const Westring& text);
