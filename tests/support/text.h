#pragma once
// Wide and UTF-8 text for expectations and failure messages.

#include <string>

#include "core/utf8.h"
#include "core/westring.h"

inline std::wstring Wide(const Westring& text) { return std::wstring(text.c_str(), size_t(text.Length())); }

inline std::string Utf8(const Westring& text) {
  const Estring bytes = ToUtf8(text);
  return std::string(bytes.c_str(), size_t(bytes.Length()));
}
inline std::string Utf8(const std::wstring& text) { return Utf8(Westring(text.c_str(), int(text.size()))); }
inline std::string Utf8(const wchar_t* text) { return Utf8(Westring(text)); }

// File-name bytes as the program holds them (bytes that are not UTF-8
// survive the round trip).
inline Westring WideOf(const std::string& bytes) { return PathFromBytes(bytes.c_str(), int(bytes.size())); }
