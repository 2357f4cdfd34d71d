#include "encoding/code_page_text.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>
#include <wchar.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "settings/settings.h"

namespace {

// iconv_open's failure value.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
constexpr const char* kUnicodeName = "UCS-4LE";

// iconv_open reads the gconv configuration and allocates on every call, and
// the console converts every narrow text it writes; so each thread keeps
// its last few descriptors. A descriptor is used by one thread only.
class ConverterCache {
 public:
  ~ConverterCache() {
    for (Entry& e : entries_)
      if (e.cd != kNoConverter) iconv_close(e.cd);
  }

  // kNoConverter when iconv does not know the code page. The descriptor is
  // reset to its initial shift state.
  iconv_t Get(int codePage, bool toWide) {
    codePage = ResolveCodePage(codePage);
    for (int i = 0; i < kSize; ++i) {
      Entry& e = entries_[i];
      if (e.used && e.codePage == codePage && e.toWide == toWide) {
        e.stamp = ++clock_;
        if (e.cd != kNoConverter) iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
        return e.cd;
      }
    }
    Entry* victim = &entries_[0];
    for (Entry& e : entries_) {
      if (!e.used) {
        victim = &e;
        break;
      }
      if (e.stamp < victim->stamp) victim = &e;
    }
    if (victim->used && victim->cd != kNoConverter) iconv_close(victim->cd);
    const Estring name = CodePageName(codePage);
    victim->cd = toWide ? iconv_open(kUnicodeName, name.c_str()) : iconv_open(name.c_str(), kUnicodeName);
    victim->codePage = codePage;
    victim->toWide = toWide;
    victim->used = true;
    victim->stamp = ++clock_;
    return victim->cd;
  }

 private:
  struct Entry {
    bool used = false;
    int codePage = 0;
    bool toWide = false;
    iconv_t cd = kNoConverter;
    unsigned stamp = 0;
  };
  static constexpr int kSize = 6;
  Entry entries_[kSize];
  unsigned clock_ = 0;
};

// One per thread (t_, not g_): an iconv descriptor keeps conversion state.
thread_local ConverterCache t_converters;  // NOLINT(readability-identifier-naming)

void AppendLatin1(const char* text, int length, Westring& out) {
  wchar_t chunk[256];
  while (length > 0) {
    const int n = length < 256 ? length : 256;
    for (int i = 0; i < n; ++i) chunk[i] = wchar_t(static_cast<unsigned char>(text[i]));
    out.Append(chunk, n);
    text += n;
    length -= n;
  }
}

// Appends the UCS-4LE bytes iconv produced as characters.
void AppendUcs4(const unsigned char* bytes, size_t count, Westring& out) {
  wchar_t chunk[256];
  int n = 0;
  for (size_t i = 0; i + 4 <= count; i += 4) {
    chunk[n++] = wchar_t(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                         uint32_t(bytes[i + 3]) << 24);
    if (n == 256) {
      out.Append(chunk, n);
      n = 0;
    }
  }
  if (n > 0) out.Append(chunk, n);
}

// Converts wide text to the code page through cd. Each character the code
// page lacks either ends the conversion (replacement 0) or is written as
// replacement. Returns the number of characters that did not convert.
int FromWide(iconv_t cd, const wchar_t* text, int length, Estring& out, char replacement) {
  int failed = 0;
  unsigned char in[1024];
  char produced[1024];
  int done = 0;
  while (done < length) {
    const int n = length - done < 256 ? length - done : 256;
    for (int i = 0; i < n; ++i) {
      const uint32_t c = uint32_t(text[done + i]);
      in[4 * i] = uint8_t(c);
      in[4 * i + 1] = uint8_t(c >> 8);
      in[4 * i + 2] = uint8_t(c >> 16);
      in[4 * i + 3] = uint8_t(c >> 24);
    }
    char* inPtr = reinterpret_cast<char*>(in);
    size_t inLeft = size_t(n) * 4;
    while (inLeft > 0) {
      char* outPtr = produced;
      size_t outLeft = sizeof(produced);
      const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
      const int error = r == size_t(-1) ? errno : 0;
      out.Append(produced, int(outPtr - produced));
      if (error == 0 || error == E2BIG) continue;
      ++failed;
      if (replacement == 0) return failed;
      out.Append(replacement);
      inPtr += 4;
      inLeft -= inLeft >= 4 ? 4 : inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    done += n;
  }
  // A stateful code page may owe a shift back to its initial state.
  char* outPtr = produced;
  size_t outLeft = sizeof(produced);
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.Append(produced, int(outPtr - produced));
  return failed;
}

}  // namespace

int DefaultCodePage() { return g_settings.textCodePage != 0 ? g_settings.textCodePage : kLatin1CodePage; }

int ResolveCodePage(int codePage) { return codePage != 0 ? codePage : DefaultCodePage(); }

Estring CodePageName(int codePage) {
  codePage = ResolveCodePage(codePage);
  if (codePage == 878 || codePage == 20866) return Estring("KOI8-R");
  if (codePage == kLatin1CodePage) return Estring("ISO-8859-1");
  return Estring::Printf("CP%d", codePage);
}

bool IsCodePageAvailable(int codePage) {
  return t_converters.Get(codePage, true) != kNoConverter && t_converters.Get(codePage, false) != kNoConverter;
}

bool CodePageToWide(int codePage, const char* text, int length, Westring& out) {
  out.Clear();
  if (!text) return true;
  if (length < 0) length = int(strlen(text));
  iconv_t cd = t_converters.Get(codePage, true);
  if (cd == kNoConverter) {
    AppendLatin1(text, length, out);
    return false;
  }
  bool exact = true;
  char* in = const_cast<char*>(text);
  size_t inLeft = size_t(length);
  unsigned char produced[1024];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(produced);
    size_t outLeft = sizeof(produced);
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const int error = r == size_t(-1) ? errno : 0;
    AppendUcs4(produced, sizeof(produced) - outLeft, out);
    if (error == 0 || error == E2BIG) continue;
    // EILSEQ, or EINVAL for a multi-byte sequence cut off by the end of the
    // text: either way one byte is given up and the rest still converts.
    exact = false;
    out.Append(kUnconvertibleChar);
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return exact;
}

bool WideToCodePage(int codePage, const wchar_t* text, int length, Estring& out) {
  out.Clear();
  if (!text) return true;
  if (length < 0) length = int(wcslen(text));
  iconv_t cd = t_converters.Get(codePage, false);
  if (cd == kNoConverter) return false;
  return FromWide(cd, text, length, out, 0) == 0;
}

int WideToCodePageReplacing(int codePage, const wchar_t* text, int length, Estring& out, char replacement) {
  out.Clear();
  if (!text) return 0;
  if (length < 0) length = int(wcslen(text));
  if (replacement == 0) replacement = '?';
  iconv_t cd = t_converters.Get(codePage, false);
  if (cd != kNoConverter) return FromWide(cd, text, length, out, replacement);
  int failed = 0;
  for (int i = 0; i < length; ++i) {
    const uint32_t c = uint32_t(text[i]);
    if (c > 0xFF) ++failed;
    out.Append(c > 0xFF ? replacement : char(c));
  }
  return failed;
}

Westring RecodeText(const Westring& text, int fromCodePage, int toCodePage) {
  const Westring from = CodePageTable(fromCodePage);
  const Westring to = CodePageTable(toCodePage);
  // Characters sorted with their bytes, for a binary search per character.
  std::vector<std::pair<wchar_t, int>> bytes;
  for (int b = 1; b < 256; ++b)
    if (from[b] != kUnconvertibleChar) bytes.emplace_back(from[b], b);
  std::sort(bytes.begin(), bytes.end());
  Westring out;
  for (int i = 0; i < text.Length(); ++i) {
    const wchar_t c = text[i];
    const auto it = std::lower_bound(bytes.begin(), bytes.end(), std::make_pair(c, 0));
    out.Append(it != bytes.end() && it->first == c ? to[it->second] : c);
  }
  return out;
}

Westring CodePageTable(int codePage) {
  Westring table;
  table.Append(L'.');
  Westring one;
  for (int b = 1; b < 256; ++b) {
    const char byte = char(b);
    CodePageToWide(codePage, &byte, 1, one);
    // A lead byte of a multi-byte code page converts to nothing on its own.
    table.Append(one.Length() == 1 ? one[0] : kUnconvertibleChar);
  }
  return table;
}
