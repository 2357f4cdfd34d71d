#pragma once

// Letters, digits, '_' and the other characters that make up words for word
// moves and whole-word searches. Ideographs are not word characters.
bool IsWordChar(wchar_t c);
