#pragma once
// Positions in the editor's text and the text of a range, as the buffer,
// the undo stacks, the search and the editor pass them around.

#include <cstdint>
#include <vector>

#include "core/westring.h"

namespace VKEditor {

// A line index and a character index in that line.
struct TTextPos {
  int32_t line = 0;
  int32_t ch = 0;
};

inline bool operator==(const TTextPos& a, const TTextPos& b) noexcept { return a.line == b.line && a.ch == b.ch; }
inline bool operator!=(const TTextPos& a, const TTextPos& b) noexcept { return !(a == b); }
inline bool operator<(const TTextPos& a, const TTextPos& b) noexcept {
  return a.line < b.line || (a.line == b.line && a.ch < b.ch);
}
inline bool operator<=(const TTextPos& a, const TTextPos& b) noexcept { return !(b < a); }

// How a line ended in the file, when that differs from the file's line-end
// style: the break symbols in file order, two bits each (1 CR, 2 LF, 3
// NUL), the first in the low bits. 0 means "the file's style", so that a
// file with mixed or unusual breaks (a lone CR, LF CR, a NUL byte) is
// written back with the very bytes it was read with.
using LineBreak = uint8_t;
constexpr LineBreak kBreakOfStyle = 0;
constexpr int kBreakCr = 1, kBreakLf = 2, kBreakNul = 3;

// The break's characters (at most three); returns their count.
int BreakCharacters(LineBreak brk, wchar_t out[3]) noexcept;
// The break made of count characters, each CR, LF or NUL.
LineBreak MakeBreak(const wchar_t* chars, int count) noexcept;

// Text spanning lines: the lines joined by '\n' (a line never holds one),
// and the breaks that ended each of the lines but the last; breaks is empty
// when every one of them is the file's style.
struct TTextBlock {
  Westring text;
  std::vector<LineBreak> breaks;

  TTextBlock() = default;
  explicit TTextBlock(const Westring& t) : text(t) {}
  int LineBreaks() const noexcept;
  LineBreak BreakAt(int index) const noexcept {
    return index >= 0 && index < int(breaks.size()) ? breaks[size_t(index)] : kBreakOfStyle;
  }
};

}  // namespace VKEditor
