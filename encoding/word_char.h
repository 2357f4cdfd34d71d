#pragma once

// Letters, digits, '_' and the other characters that make up words for word
// moves and whole-word searches. Ideographs are not word characters.
bool IsWordChar(wchar_t c);

// The same for the bytes of a code-page file searched as bytes: ASCII
// letters, digits and '_', and every byte 0x80..0xFE, since most code pages
// put their letters there.
bool IsWordByte(int b) noexcept;
