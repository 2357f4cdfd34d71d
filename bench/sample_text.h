#pragma once
// Text for the benchmarks that read files: prose-like lines of 0 to 24
// words of 1 to 10 letters, as in a log or a source file: five of six lines
// in ASCII, the sixth in Cyrillic (two bytes a letter in UTF-8), and one
// line in sixteen indented by a tab. The same every run.

#include <cstdint>
#include <string>

inline std::wstring SampleText(size_t characters = 1 << 20) {
  std::wstring text;
  uint32_t x = 1;
  auto next = [&x]() {
    x = x * 1103515245 + 12345;
    return x >> 16;
  };
  while (text.size() < characters) {
    const bool cyrillic = next() % 6 == 0;
    if (next() % 16 == 0) text += L'\t';
    const int words = int(next() % 25);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += L' ';
      const int letters = 1 + int(next() % 10);
      for (int i = 0; i < letters; ++i)
        text += cyrillic ? wchar_t(0x0430 + next() % 32) : wchar_t(L'a' + next() % 26);
    }
    text += next() % 4 == 0 ? L".\n" : L"\n";
  }
  return text;
}
