/*
 * Steps through a comma-separated list of code pages, one entry per call, with the caller's index
 * as the only state kept between calls.
 */
#include "encoding/code_page_list.h"

#include <cstdlib>

#include "encoding/code_page_text.h"

int NextTranslationCodePage(const Estring& list, int& index, bool& invalid) {
  invalid = false;
  const int length = list.Length();
  if (index < 0 || index > length) index = length;
  int end = index;
  while (end < length && list[end] != ',') ++end;
  // An empty entry, such as one between two commas, also ends the cycle, so entries after it are
  // never reached.
  if (end == index) {
    index = 0;
    return 0;
  }
  Estring entry = list.Mid(index, end - index);
  entry.Trim();
  index = end < length ? end + 1 : end;
  const int codePage = int(std::strtol(entry.c_str(), nullptr, 10));
  if (codePage == 0) return 0;
  if (!IsCodePageAvailable(codePage)) {
    invalid = true;
    return 0;
  }
  return codePage == DefaultCodePage() ? 0 : codePage;
}
