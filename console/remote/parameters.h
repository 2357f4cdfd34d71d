#pragma once
// The parameters that travel in frames of the remote console protocol, and
// their byte encoding: type (u16), length (u16), value, all little-endian.

#include <cstdint>

#include "console/cell.h"
#include "core/estring.h"
#include "core/object_store.h"
#include "core/westring.h"

// A value's length travels as 16 bits.
constexpr int kMaxParameterValue = 65535;

class CParameter {
 public:
  enum Type : uint16_t { kInteger = 0, kString = 1, kUnicodeString = 2, kAttribute = 3, kCellString = 4 };
  virtual ~CParameter() = default;
  virtual Type GetType() const = 0;
  // Appends type, length and value to out.
  void Encode(Estring& out) const;

 protected:
  virtual void EncodeValue(Estring& out) const = 0;
};

class CIntegerParameter : public CParameter {
 public:
  explicit CIntegerParameter(int32_t number) : value(number) {}
  Type GetType() const override { return kInteger; }
  int32_t value;

 protected:
  void EncodeValue(Estring& out) const override;
};

class CStringParameter : public CParameter {
 public:
  explicit CStringParameter(const Estring& text) : value(text) {}
  Type GetType() const override { return kString; }
  Estring value;

 protected:
  void EncodeValue(Estring& out) const override;
};

class CUnicodeStringParameter : public CParameter {
 public:
  explicit CUnicodeStringParameter(const Westring& text) : value(text) {}
  Type GetType() const override { return kUnicodeString; }
  Westring value;

 protected:
  void EncodeValue(Estring& out) const override;
};

class CAttributeParameter : public CParameter {
 public:
  explicit CAttributeParameter(Attribute attribute) : value(attribute) {}
  Type GetType() const override { return kAttribute; }
  Attribute value;

 protected:
  void EncodeValue(Estring& out) const override;
};

class CCellStringParameter : public CParameter {
 public:
  explicit CCellStringParameter(const CellString& cells) : value(cells) {}
  Type GetType() const override { return kCellString; }
  CellString value;

 protected:
  void EncodeValue(Estring& out) const override;
};

class CParameterList : public TObjectStore<CParameter> {
 public:
  void AddInteger(int32_t value) { Append(new CIntegerParameter(value)); }
  void AddString(const Estring& value) { Append(new CStringParameter(value)); }
  void AddUnicodeString(const Westring& value) { Append(new CUnicodeStringParameter(value)); }
  void AddAttribute(Attribute value) { Append(new CAttributeParameter(value)); }
  void AddCellString(const CellString& value) { Append(new CCellStringParameter(value)); }

  // False when there is no parameter at index or it has another type.
  bool GetInteger(int index, int32_t& value) const;
  bool GetString(int index, Estring& value) const;
  bool GetUnicodeString(int index, Westring& value) const;
  bool GetAttribute(int index, Attribute& value) const;
  bool GetCellString(int index, CellString& value) const;
  bool IsType(int index, CParameter::Type type) const;
  // A string parameter of either kind: narrow text in codePage, or Unicode.
  bool GetAnyString(int index, int codePage, Westring& value) const;
};

// Decodes one parameter value. Returns null for a value the protocol says to
// skip (an integer longer than 4 bytes, an attribute not of 1 byte, a cell
// string without room for its attributes).
CParameter* DecodeParameter(uint16_t type, const uint8_t* value, int length);

// Little-endian helpers.
inline uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void AppendU16(Estring& out, uint16_t value);
void AppendU32(Estring& out, uint32_t value);
