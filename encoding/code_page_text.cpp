#include "encoding/code_page_text.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>
#include <wchar.h>

#include <vector>

namespace {

// An iconv descriptor that closes itself; invalid when the code page is unknown.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (IsValid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool IsValid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return cd_; }

 private:
  iconv_t cd_;
};

Estring CodePageName(int codePage) { return Estring::Printf("CP%d", codePage); }

}  // namespace

bool CodePageToWide(int codePage, const char* text, int length, Westring& out) {
  out = Westring();
  if (!text) return true;
  if (length < 0) length = int(strlen(text));
  Converter conv("WCHAR_T", CodePageName(codePage).c_str());
  if (codePage == 0 || !conv.IsValid()) {
    for (int i = 0; i < length; ++i) out.Append(wchar_t(static_cast<unsigned char>(text[i])));
    return codePage == 0;
  }
  bool exact = true;
  char* in = const_cast<char*>(text);
  size_t inLeft = size_t(length);
  wchar_t buffer[256];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof(buffer);
    size_t r = iconv(conv.Get(), &in, &inLeft, &outPtr, &outLeft);
    int produced = int((sizeof(buffer) - outLeft) / sizeof(wchar_t));
    for (int i = 0; i < produced; ++i) out.Append(buffer[i]);
    if (r == size_t(-1) && errno != E2BIG) {
      // An unconvertible or truncated byte: keep it as Latin-1 and go on.
      exact = false;
      out.Append(wchar_t(static_cast<unsigned char>(*in)));
      ++in;
      --inLeft;
    }
  }
  return exact;
}

bool WideToCodePage(int codePage, const wchar_t* text, int length, Estring& out) {
  out = Estring();
  if (!text) return true;
  if (length < 0) length = int(wcslen(text));
  Converter conv(CodePageName(codePage).c_str(), "WCHAR_T");
  if (codePage == 0 || !conv.IsValid()) {
    for (int i = 0; i < length; ++i) out.Append(char(text[i] & 0xFF));
    return codePage == 0;
  }
  bool exact = true;
  char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text));
  size_t inLeft = size_t(length) * sizeof(wchar_t);
  char buffer[512];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    size_t r = iconv(conv.Get(), &in, &inLeft, &outPtr, &outLeft);
    for (char* p = buffer; p < outPtr; ++p) out.Append(*p);
    if (r == size_t(-1) && errno != E2BIG) {
      exact = false;
      out.Append('?');
      in += sizeof(wchar_t);
      inLeft = inLeft >= sizeof(wchar_t) ? inLeft - sizeof(wchar_t) : 0;
    }
  }
  return exact;
}
