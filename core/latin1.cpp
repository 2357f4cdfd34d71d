/*
 * Both conversions size the result first and then set each position, so lengths match one for one.
 */
#include "core/latin1.h"

Westring Latin1ToWide(const Estring& bytes) {
  Westring out(L' ', bytes.Length());
  for (int i = 0; i < bytes.Length(); ++i)
    out.SetAt(i, static_cast<wchar_t>(static_cast<unsigned char>(bytes.c_str()[i])));
  return out;
}

Estring WideToLatin1(const Westring& text) {
  Estring out(' ', text.Length());
  for (int i = 0; i < text.Length(); ++i)
    out.SetAt(i, static_cast<char>(static_cast<uint32_t>(text.c_str()[i]) & 0xFF));
  return out;
}
