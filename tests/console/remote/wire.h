#pragma once
// Frames built byte by byte, so that tests can send what CFrameWriter never
// would (short integers, bad types, lying lengths), and frames described as
// short text, so that golden tables can name what was parsed or answered.

#include <cstdint>
#include <string>
#include <vector>

#include "console/remote/frame_parser.h"

class Wire {
 public:
  Wire() = default;
  explicit Wire(const std::string& text) : bytes_(text) {}

  Wire& U16(uint16_t v) {
    bytes_ += char(v & 0xFF);
    bytes_ += char(v >> 8);
    return *this;
  }
  Wire& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_ += char((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Wire& Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  // Marker, id and parameter count of a request.
  Wire& Request(uint16_t id, uint16_t count) { return U16(CFrameParser::kRequestMarker).U16(id).U16(count); }
  Wire& Reply(uint16_t count) { return U16(CFrameParser::kRequestMarker).U16(count); }
  Wire& Event(uint16_t count) { return U16(CFrameParser::kEventMarker).U16(count); }
  // A parameter with whatever type and value bytes the test wants.
  Wire& Param(uint16_t type, const std::string& value) {
    U16(type).U16(uint16_t(value.size()));
    return Raw(value);
  }
  Wire& Int(int32_t v) {
    std::string value;
    for (int i = 0; i < 4; ++i) value += char((uint32_t(v) >> (8 * i)) & 0xFF);
    return Param(CParameter::kInteger, value);
  }
  Wire& Str(const std::string& text) { return Param(CParameter::kString, text); }
  Wire& Ustr(const std::string& utf8) { return Param(CParameter::kUnicodeString, utf8); }
  Wire& Attr(uint8_t a) { return Param(CParameter::kAttribute, std::string(1, char(a))); }
  // UTF-8 text, its 0 byte, then one attribute byte per entry of attrs.
  Wire& Cells(const std::string& utf8, const std::string& attrs) {
    return Param(CParameter::kCellString, utf8 + std::string(1, '\0') + attrs);
  }

  const std::string& Bytes() const { return bytes_; }
  operator const std::string&() const { return bytes_; }  // NOLINT: tables list Wires as byte strings

 private:
  std::string bytes_;
};

// "i:5", "s:text", "u:text" (UTF-8), "a:1f", "c:text/0f0f" (cells and their
// attributes in hex), joined by blanks.
std::string Describe(const CParameterList& params);

// What a parser handed its sink, one entry per call: "text:..." or
// "request 19 n=5 [i:0 ...]", "reply n=1 [i:1]", "event n=6 [i:6 ...]".
class RecordingSink : public FrameSink {
 public:
  void OnFrame(TFrame& frame) override;
  void OnText(const char* bytes, int count) override;
  // Adjacent text entries joined, so that how the bytes were split does not
  // show.
  std::vector<std::string> Merged() const;

  std::vector<std::string> entries;
};

// The frames in bytes an engine would read (replies and events), described.
std::vector<std::string> DescribeEngineInput(const std::string& bytes);
