/*
 * Encodes and decodes the typed parameters of protocol frames, and reads them back from a list by
 * index. Encode writes type and length as little-endian u16, followed by the value each subclass
 * produces; texts are cut so the length fits 16 bits. DecodeParameter builds a heap object from
 * one received value and returns null for the shapes it rejects. The Get methods succeed only when
 * the parameter at the index exists and has the asked type.
 */
#include "console/remote/parameters.h"

#include <algorithm>

#include "core/utf8.h"
#include "encoding/code_page_text.h"

void AppendU16(Estring& out, uint16_t value) {
  // Low byte first: 0x1234 is written as 0x34, 0x12.
  out.Append(char(value & 0xFF));
  out.Append(char(value >> 8));
}

void AppendU32(Estring& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.Append(char((value >> (8 * i)) & 0xFF));
}

void CParameter::Encode(Estring& out) const {
  Estring value;
  EncodeValue(value);
  AppendU16(out, GetType());
  AppendU16(out, uint16_t(value.Length()));
  out.Append(value.c_str(), value.Length());
}

// Negative numbers go as two's complement, e.g. -1 becomes FF FF FF FF.
void CIntegerParameter::EncodeValue(Estring& out) const { AppendU32(out, uint32_t(value)); }

// A value's length travels in 16 bits: longer texts are cut (whole
// characters only) rather than sent with a length that wrapped around.
void CStringParameter::EncodeValue(Estring& out) const {
  out.Append(value.c_str(), std::min(value.Length(), kMaxParameterValue));
}

namespace {

// The longest prefix of text whose UTF-8 form, plus reserve bytes per
// character, fits in a parameter value.
int CharactersThatFit(const wchar_t* text, int length, int reservePerCharacter) {
  int bytes = 0;
  for (int i = 0; i < length; ++i) {
    const unsigned c = static_cast<unsigned>(text[i]);
    // These are UTF-8 sizes: U+0041 takes 1 byte, U+00E9 2, U+20AC 3, above U+FFFF 4. The reserve
    // adds a cell string's attribute byte per character.
    const int size = (c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4) + reservePerCharacter;
    // The limit stays one byte under kMaxParameterValue, leaving room for the cell string's zero
    // byte. Example: at 3 bytes per character, 21844 characters take 65532, and one more would
    // reach 65535, so 21844 fit.
    if (bytes + size > kMaxParameterValue - 1) return i;
    bytes += size;
  }
  return length;
}

}  // namespace

void CUnicodeStringParameter::EncodeValue(Estring& out) const {
  const int n = CharactersThatFit(value.c_str(), value.Length(), 0);
  const Estring utf8 = Utf8Encode(value.c_str(), n);
  out.Append(utf8.c_str(), utf8.Length());
}

void CAttributeParameter::EncodeValue(Estring& out) const { out.Append(char(value)); }

// Layout is the UTF-8 text, a zero byte, then one attribute byte per encoded character. Characters
// past the fit are dropped together with their attributes.
void CCellStringParameter::EncodeValue(Estring& out) const {
  Westring text;
  for (int i = 0; i < value.Length(); ++i) text.Append(value[i].ch);
  const int n = CharactersThatFit(text.c_str(), text.Length(), 1);
  const Estring utf8 = Utf8Encode(text.c_str(), n);
  out.Append(utf8.c_str(), utf8.Length());
  out.Append('\0');
  for (int i = 0; i < n; ++i) out.Append(char(value[i].attr));
}

CParameter* DecodeParameter(uint16_t type, const uint8_t* value, int length) {
  switch (type) {
    case CParameter::kInteger: {
      if (length > 4) return nullptr;
      uint32_t v = 0;
      // Shorter values are zero-extended: the two bytes FF FF give 65535, not -1, and an empty
      // value gives 0.
      for (int i = 0; i < length; ++i) v |= uint32_t(value[i]) << (8 * i);
      return new CIntegerParameter(int32_t(v));
    }
    case CParameter::kString:
      return new CStringParameter(Estring(reinterpret_cast<const char*>(value), length));
    case CParameter::kUnicodeString: {
      Westring text;
      Utf8Decode(reinterpret_cast<const char*>(value), length, text);
      return new CUnicodeStringParameter(text);
    }
    case CParameter::kAttribute:
      if (length != 1) return nullptr;
      return new CAttributeParameter(Attribute(value[0]));
    case CParameter::kCellString: {
      int textLength = 0;
      while (textLength < length && value[textLength] != 0) ++textLength;
      if (length <= textLength) return nullptr;
      Westring text;
      Utf8Decode(reinterpret_cast<const char*>(value), textLength, text);
      // A cell needs its attribute byte; characters without one are dropped
      // rather than read from beyond the value.
      const int attributes = length - textLength - 1;
      CellString cells;
      // Characters and attribute bytes pair by position, so the cell count is the smaller of the
      // two counts.
      for (int i = 0; i < text.Length() && i < attributes; ++i)
        cells.Append(Cell{text.c_str()[i], Attribute(value[textLength + 1 + i])});
      return new CCellStringParameter(cells);
    }
    default:
      return nullptr;
  }
}

namespace {

template <class P>
const P* ParameterAs(const CParameterList& list, int index, CParameter::Type type) {
  const CParameter* p = list.At(index);
  return p && p->GetType() == type ? static_cast<const P*>(p) : nullptr;
}

}  // namespace

bool CParameterList::IsType(int index, CParameter::Type type) const {
  const CParameter* p = At(index);
  return p && p->GetType() == type;
}

bool CParameterList::GetInteger(int index, int32_t& value) const {
  const auto* p = ParameterAs<CIntegerParameter>(*this, index, CParameter::kInteger);
  if (p) value = p->value;
  return p != nullptr;
}

bool CParameterList::GetString(int index, Estring& value) const {
  const auto* p = ParameterAs<CStringParameter>(*this, index, CParameter::kString);
  if (p) value = p->value;
  return p != nullptr;
}

bool CParameterList::GetUnicodeString(int index, Westring& value) const {
  const auto* p = ParameterAs<CUnicodeStringParameter>(*this, index, CParameter::kUnicodeString);
  if (p) value = p->value;
  return p != nullptr;
}

bool CParameterList::GetAttribute(int index, Attribute& value) const {
  const auto* p = ParameterAs<CAttributeParameter>(*this, index, CParameter::kAttribute);
  if (p) value = p->value;
  return p != nullptr;
}

bool CParameterList::GetCellString(int index, CellString& value) const {
  const auto* p = ParameterAs<CCellStringParameter>(*this, index, CParameter::kCellString);
  if (p) value = p->value;
  return p != nullptr;
}

bool CParameterList::GetAnyString(int index, int codePage, Westring& value) const {
  Estring narrow;
  if (GetString(index, narrow)) {
    // Narrow text is converted from the caller's code page; Unicode is tried only when the
    // parameter is not narrow.
    CodePageToWide(codePage, narrow.c_str(), narrow.Length(), value);
    return true;
  }
  return GetUnicodeString(index, value);
}
