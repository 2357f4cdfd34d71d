// Encoding detection: byte order marks, the UTF-8, UTF-32 and UTF-16 tests
// and their limits, on byte strings and on real files.

#include "encoding/encoding_detect.h"

#include <gtest/gtest.h>

#include <string>

#include "encoding/text_file.h"
#include "tests/encoding/encoding_test_support.h"

namespace {

// One detection case. The preset is the kind set before detection and kind is the kind expected
// after it. bomLength is the count of mark bytes expected to be skipped, 0 without a mark.
struct DetectCase {
  const char* name;
  std::string bytes;
  EncodingKind preset;
  EncodingKind kind;
  int bomLength;
};

// A named wrapper over Encode, used for the UTF-16 cases of the table.
std::string Utf16(EncodingKind kind, const wchar_t* text) { return Encode(kind, text); }

// Bytes that look like nothing: a fixed pseudo-random sequence.
std::string Noise(int count) {
  std::string s;
  uint32_t x = 12345;
  for (int i = 0; i < count; ++i) {
    x = x * 1103515245 + 12345;
    s += char(x >> 16);
  }
  return s;
}

// Shared by the Table and AtOpen tests, so detection from a buffer and detection at file open must
// agree case by case. The cases show that a mark outranks a preset, a preset other than Detect
// stays when there is no mark, an empty input is UTF-8, and UTF-32 is chosen over UTF-16 when both
// fit.
const DetectCase kDetectCases[] = {
    // Byte order marks decide, whatever was preset and whatever follows.
    {"UTF-32LE mark", Bytes({0xFF, 0xFE, 0, 0, 'A', 0, 0, 0}), EncodingKind::Detect, EncodingKind::UTF32LE, 4},
    {"UTF-32LE mark before UTF-16LE", Bytes({0xFF, 0xFE, 0, 0}), EncodingKind::Detect, EncodingKind::UTF32LE, 4},
    {"UTF-32BE mark", Bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'A'}), EncodingKind::Detect, EncodingKind::UTF32BE, 4},
    {"UTF-16LE mark", Bytes({0xFF, 0xFE, 'A', 0}), EncodingKind::Detect, EncodingKind::UTF16LE, 2},
    {"UTF-16LE mark alone", Bytes({0xFF, 0xFE}), EncodingKind::Detect, EncodingKind::UTF16LE, 2},
    {"UTF-16BE mark", Bytes({0xFE, 0xFF, 0, 'A'}), EncodingKind::Detect, EncodingKind::UTF16BE, 2},
    {"UTF-8 mark", "\xEF\xBB\xBF" "abc", EncodingKind::Detect, EncodingKind::UTF8, 3},
    {"a mark beats a preset", Bytes({0xFF, 0xFE, 'A', 0}), EncodingKind::CodePage, EncodingKind::UTF16LE, 2},
    {"half a mark is none", "\xEF\xBB", EncodingKind::Detect, EncodingKind::CodePage, 0},
    // Without a mark a preset stays.
    {"preset code page kept", "caf\xC3\xA9", EncodingKind::CodePage, EncodingKind::CodePage, 0},
    {"preset UTF-16BE kept", "plain", EncodingKind::UTF16BE, EncodingKind::UTF16BE, 0},
    // The UTF-8 test.
    {"empty", "", EncodingKind::Detect, EncodingKind::UTF8, 0},
    {"plain ASCII", "hello world\r\n", EncodingKind::Detect, EncodingKind::UTF8, 0},
    {"valid two-byte sequence", "caf\xC3\xA9\n", EncodingKind::Detect, EncodingKind::UTF8, 0},
    {"valid four-byte sequence", "x\xF0\x9F\x98\x80", EncodingKind::Detect, EncodingKind::UTF8, 0},
    {"Latin-1 letter between ASCII", "caf\xE9 au lait", EncodingKind::Detect, EncodingKind::CodePage, 0},
    {"lead byte before ASCII", "\xC3" "A", EncodingKind::Detect, EncodingKind::CodePage, 0},
    {"stray continuation byte", "\x80" "abc", EncodingKind::Detect, EncodingKind::CodePage, 0},
    {"byte 0xF8", "ab\xF8\x80\x80\x80\x80", EncodingKind::Detect, EncodingKind::CodePage, 0},
    {"sequence cut by the end of the file", "ab\xE2\x82", EncodingKind::Detect, EncodingKind::CodePage, 0},
    {"valid then invalid", "\xC3\xA9 \xE9", EncodingKind::Detect, EncodingKind::CodePage, 0},
    {"NUL byte in ASCII", std::string("ab\0cd", 5), EncodingKind::Detect, EncodingKind::CodePage, 0},
    // UTF-16 without a mark: needs a blank and a line feed and nothing
    // implausible.
    {"A, B, blank, LF in UTF-16LE", Bytes({'A', 0, 'B', 0, ' ', 0, '\n', 0}), EncodingKind::Detect,
     EncodingKind::UTF16LE, 0},
    {"the same in UTF-16BE", Bytes({0, 'A', 0, 'B', 0, ' ', 0, '\n'}), EncodingKind::Detect, EncodingKind::UTF16BE,
     0},
    {"UTF-16LE without a blank", Bytes({'A', 0, 'B', 0, '\n', 0}), EncodingKind::Detect, EncodingKind::CodePage, 0},
    {"UTF-16LE Cyrillic line", Utf16(EncodingKind::UTF16LE, L"\x0416\x0438\x0437\x043D\x044C \x0436\n"),
     EncodingKind::Detect, EncodingKind::UTF16LE, 0},
    {"UTF-16LE surrogate pair", Utf16(EncodingKind::UTF16LE, L"a \U0001F600\n"), EncodingKind::Detect,
     EncodingKind::UTF16LE, 0},
    {"UTF-16LE lone high surrogate", Bytes({'a', 0, ' ', 0, 0x3D, 0xD8, 'b', 0, '\n', 0}), EncodingKind::Detect,
     EncodingKind::CodePage, 0},
    {"UTF-16LE lone low surrogate", Bytes({'a', 0, ' ', 0, 0x00, 0xDE, '\n', 0}), EncodingKind::Detect,
     EncodingKind::CodePage, 0},
    {"UTF-16LE high surrogate at the end", Bytes({'a', 0, ' ', 0, '\n', 0, 0x3D, 0xD8}), EncodingKind::Detect,
     EncodingKind::CodePage, 0},
    {"UTF-16LE private use unit", Bytes({'a', 0, ' ', 0, 0x00, 0xE0, '\n', 0}), EncodingKind::Detect,
     EncodingKind::CodePage, 0},
    {"UTF-16LE NUL unit", Bytes({'a', 0, ' ', 0, 0, 0, '\n', 0}), EncodingKind::Detect, EncodingKind::CodePage, 0},
    {"UTF-16LE odd last byte ignored", Bytes({'A', 0, ' ', 0, '\n', 0, 'x'}), EncodingKind::Detect,
     EncodingKind::UTF16LE, 0},
    // UTF-32 without a mark: needs a blank or a line feed and no value
    // beyond Unicode.
    {"UTF-32LE", Bytes({'A', 0, 0, 0, ' ', 0, 0, 0}), EncodingKind::Detect, EncodingKind::UTF32LE, 0},
    {"UTF-32BE", Bytes({0, 0, 0, 'A', 0, 0, 0, '\n'}), EncodingKind::Detect, EncodingKind::UTF32BE, 0},
    {"UTF-32LE ruled out later", Bytes({' ', 0, 0, 0, 'A', 'B', 'C', 'D'}), EncodingKind::Detect,
     EncodingKind::CodePage, 0},
    {"UTF-32 beats UTF-16", Bytes({' ', 0, 0, 0, '\n', 0, 0, 0}), EncodingKind::Detect, EncodingKind::UTF32LE, 0},
    // Not text.
    {"noise", Noise(4096), EncodingKind::Detect, EncodingKind::CodePage, 0},
    {"zeros", std::string(100, '\0'), EncodingKind::Detect, EncodingKind::CodePage, 0},
};

TEST(DetectEncodingTest, Table) {
  for (const DetectCase& c : kDetectCases) {
    SCOPED_TRACE(c.name);
    const TDetectedEncoding found =
        DetectEncoding(reinterpret_cast<const uint8_t*>(c.bytes.data()), int(c.bytes.size()), true, c.preset);
    // Kinds are compared through KindName, so a failure prints the kind's name rather than a
    // number.
    EXPECT_EQ(KindName(found.kind), KindName(c.kind));
    EXPECT_EQ(found.bomLength, c.bomLength);
  }
}

// The same cases through a real file, as the viewer opens it.
TEST(DetectEncodingTest, AtOpen) {
  // One directory serves all the cases, and each Put rewrites file f.
  TempDir dir;
  for (const DetectCase& c : kDetectCases) {
    SCOPED_TRACE(c.name);
    TextFile file;
    // Setting the kind before Open is how a preset reaches detection at open.
    file.SetKind(c.preset);
    ASSERT_EQ(file.Open(dir.Put("f", c.bytes)), 0);
    EXPECT_EQ(KindName(file.Kind()), KindName(c.kind));
    EXPECT_EQ(file.HasBom(), c.bomLength > 0);
    // DataStart is the offset of the first byte after the mark, so it must equal the mark's
    // length, and 0 without a mark.
    EXPECT_EQ(file.DataStart(), c.bomLength);
  }
}

// Only the first 32,768 bytes are looked at.
TEST(DetectEncodingTest, Window) {
  // Bytes beyond kDetectWindow decide nothing. A UTF-8 sequence or a surrogate pair that starts
  // inside the window and ends after it still counts as valid. A Latin-1 byte at the window's last
  // position still makes the file a code page one. A UTF-16 file whose only line feed lies after
  // the window fails the UTF-16 test.
  struct Case {
    const char* name;
    std::string bytes;
    EncodingKind kind;
  } const kCases[] = {
      {"Latin-1 after the window", std::string(kDetectWindow, 'a') + "caf\xE9", EncodingKind::UTF8},
      {"Latin-1 at the last byte of the window", std::string(kDetectWindow - 1, 'a') + "\xE9" "abc",
       EncodingKind::CodePage},
      {"a sequence that crosses the window's end", std::string(kDetectWindow - 1, 'a') + "\xC3\xA9" "abc",
       EncodingKind::UTF8},
      {"a four-byte sequence that crosses it", std::string(kDetectWindow - 1, 'a') + "\xF0\x9F\x98\x80",
       EncodingKind::UTF8},
      {"NUL after the window", std::string(kDetectWindow, 'a') + std::string(1, '\0'), EncodingKind::UTF8},
      {"UTF-16 line feed only after the window",
       Encode(EncodingKind::UTF16LE, std::wstring(kDetectWindow / 2 - 1, L'a') + L" b\n"), EncodingKind::CodePage},
      {"UTF-16 high surrogate last in the window, low after it",
       Encode(EncodingKind::UTF16LE, L" \n" + std::wstring(kDetectWindow / 2 - 3, L'a') + L"\U0001F600"),
       EncodingKind::UTF16LE},
  };
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TextFile file;
    ASSERT_EQ(file.Open(dir.Put("f", c.bytes)), 0);
    EXPECT_EQ(KindName(file.Kind()), KindName(c.kind));
  }
}

// Pairs of neighbouring values pin each range's edge. NUL and the private use units from 0xE000 to
// 0xF8FF are implausible. A single surrogate unit is plausible on its own, and the detection cases
// are where lone surrogates get rejected.
TEST(DetectEncodingTest, PlausibleUtf16Units) {
  struct Case {
    uint16_t unit;
    bool plausible;
  } const kCases[] = {
      {0x0000, false}, {0x0001, true},  {0x07FA, true},  {0x07FB, false}, {0x0900, false}, {0x0901, true},
      {0x1A1F, true},  {0x1A20, false}, {0x1CFF, false}, {0x1D00, true},  {0x2B55, false}, {0x2C00, true},
      {0xA698, false}, {0xA78D, false}, {0xA7FB, true},  {0xA960, false}, {0xAA60, false}, {0xABFF, false},
      {0xAC00, true},  {0xD7A3, true},  {0xD7A4, false}, {0xD800, true},  {0xDFFF, true},  {0xE000, false},
      {0xF8FF, false}, {0xF900, true},  {0xFEFF, true},  {0xFFFF, true},
  };
  for (const Case& c : kCases) {
    // The unit is traced in hex to match how the table writes it.
    SCOPED_TRACE(testing::Message() << std::hex << c.unit);
    EXPECT_EQ(IsPlausibleUtf16Unit(c.unit), c.plausible);
  }
}

}  // namespace
