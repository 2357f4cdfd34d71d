#pragma once
// Sample text for the benchmarks that read large files, and the files made
// of it.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

// Prose-like lines of 0 to 24 words of 1 to 10 letters, as in a log or a
// source file, one line in sixteen indented by a tab. With cyrillic, one
// line in six is in Cyrillic (two bytes a letter in UTF-8); without, the
// text is all ASCII. The same every run.
inline std::wstring SampleText(size_t characters = 1 << 20, bool cyrillic = true) {
  std::wstring text;
  uint32_t x = 1;
  auto next = [&x]() {
    x = x * 1103515245 + 12345;
    return x >> 16;
  };
  while (text.size() < characters) {
    const bool other = next() % 6 == 0 && cyrillic;
    if (next() % 16 == 0) text += L'\t';
    const int words = int(next() % 25);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += L' ';
      const int letters = 1 + int(next() % 10);
      for (int i = 0; i < letters; ++i)
        text += other ? wchar_t(0x0430 + next() % 32) : wchar_t(L'a' + next() % 26);
    }
    text += next() % 4 == 0 ? L".\n" : L"\n";
  }
  return text;
}

// A file of size bytes made of chunk repeated, unless it is there from an
// earlier run already; false when it cannot be written.
inline bool MakeFile(const std::string& path, const std::string& chunk, int64_t size) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && st.st_size == size) return true;
  printf("writing %s (%lld MiB)...\n", path.c_str(), (long long)(size >> 20));
  fflush(stdout);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  int64_t written = 0;
  while (written < size) {
    const size_t n = size_t(std::min<int64_t>(int64_t(chunk.size()), size - written));
    if (write(fd, chunk.data(), n) != ssize_t(n)) {
      close(fd);
      return false;
    }
    written += int64_t(n);
  }
  close(fd);
  return true;
}
