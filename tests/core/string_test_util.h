// Lets one table of ASCII cases run against both string classes.
#pragma once

#include <string>

#include "core/estring.h"
#include "core/utf8.h"
#include "core/westring.h"

// Copies Length() characters instead of stopping at the first NUL, so embedded zero bytes survive
// into the std::string.
inline std::string Text(const Estring& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }
// Goes through UTF-8 so that wide strings can be streamed into failure messages.
inline std::string Text(const Westring& s) { return Text(ToUtf8(s)); }

// Only the specialisations are defined. Make builds the string from narrow ASCII text, so one
// table of cases can feed both classes.
template <class S>
struct StringTraits;

template <>
struct StringTraits<Estring> {
  using Char = char;
  static Estring Make(const char* text) { return Estring(text); }
};

template <>
struct StringTraits<Westring> {
  using Char = wchar_t;
  static Westring Make(const char* text) { return Westring(text); }
};
