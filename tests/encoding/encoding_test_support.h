#pragma once
// Temporary files and an independent encoder (iconv itself) for the
// encoding tests.

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "core/utf8.h"
#include "core/westring.h"
#include "encoding/encoding_kind.h"
#include "tests/support/temp_dir.h"

// The iconv name of a kind; CodePage files in the tests are CP1252.
inline const char* IconvName(EncodingKind kind) {
  switch (kind) {
    case EncodingKind::UTF32LE:
      return "UTF-32LE";
    case EncodingKind::UTF32BE:
      return "UTF-32BE";
    case EncodingKind::UTF16LE:
      return "UTF-16LE";
    case EncodingKind::UTF16BE:
      return "UTF-16BE";
    case EncodingKind::UTF8:
      return "UTF-8";
    default:
      return "CP1252";
  }
}

// The text in kind's encoding, by iconv, without a byte order mark.
inline std::string Encode(EncodingKind kind, const std::wstring& text) {
  iconv_t cd = iconv_open(IconvName(kind), "WCHAR_T");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));  // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
  std::string out;
  char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.data()));
  size_t inLeft = text.size() * sizeof(wchar_t);
  char buffer[4096];
  while (inLeft > 0) {
    char* o = buffer;
    size_t oLeft = sizeof(buffer);
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buffer, size_t(o - buffer));
    if (r == size_t(-1) && errno != E2BIG) {
      ADD_FAILURE() << "iconv cannot encode the test text as " << IconvName(kind);
      break;
    }
  }
  iconv_close(cd);
  return out;
}

inline std::string KindName(EncodingKind kind) {
  static const char* const kNames[] = {"UTF32LE", "UTF32BE", "UTF16LE", "UTF16BE", "UTF8", "CodePage", "Detect"};
  const int i = int(kind);
  return i >= 0 && i < 7 ? kNames[i] : "?";
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

inline std::string Hex(const std::string& bytes) {
  std::string s;
  char b[4];
  for (unsigned char c : bytes) {
    snprintf(b, sizeof(b), "%02X ", c);
    s += b;
  }
  return s;
}
