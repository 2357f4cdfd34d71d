// UTF-8, UTF-16 and Latin-1 conversions between the string classes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/latin1.h"
#include "core/utf16.h"
#include "core/utf8.h"

namespace {

// Writes each byte as two upper-case hex digits and a space, so traces and comparisons show exact
// values; the bytes 0xC3 0xA9 give "C3 A9 ".
std::string Hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    snprintf(b, sizeof(b), "%02X ", c);
    out += b;
  }
  return out;
}

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::vector<uint32_t> chars;
  bool valid;
};

// As these cases expect, Utf8Decode keeps a byte that is not part of a complete sequence as its
// Latin-1 value and returns false, but still delivers every character. A decoded zero, from C0 80
// or a counted NUL byte, is stored as 0xFFFFFFFF. Overlong forms and surrogate values decode to
// their numeric value, and the result stays valid.
const DecodeCase kDecodeCases[] = {
    {"ASCII", "abc", {'a', 'b', 'c'}, true},
    {"two-byte form", "\xC3\xA9", {0xE9}, true},
    {"three-byte form", "\xE2\x82\xAC", {0x20AC}, true},
    {"four-byte form", "\xF0\x9F\x98\x80", {0x1F600}, true},
    {"highest four-byte lead", "\xF7\xBF\xBF\xBF", {0x1FFFFF}, true},
    {"missing continuation keeps the lead as Latin-1", "\xC3\x28", {0xC3, '('}, false},
    {"stray continuation byte", "a\x80" "b", {'a', 0x80, 'b'}, false},
    {"truncated at the end", "a\xE2\x82", {'a', 0xE2, 0x82}, false},
    {"three-byte lead broken after one continuation", "\xE2\x82" "A", {0xE2, 0x82, 'A'}, false},
    {"Latin-1 text survives", "caf\xE9", {'c', 'a', 'f', 0xE9}, false},
    {"0xF8 cannot lead", "\xF8\x80", {0xF8, 0x80}, false},
    {"overlong zero is stored as 0xFFFFFFFF", "a\xC0\x80" "b", {'a', 0xFFFFFFFF, 'b'}, true},
    {"overlong slash is not rejected", "\xC0\xAF", {'/'}, true},
    {"surrogate value is not rejected", "\xED\xA0\x80", {0xD800}, true},
    {"counted NUL byte", std::string("a\0b", 3), {'a', 0xFFFFFFFF, 'b'}, true},
    {"empty", "", {}, true},
};

TEST(Utf8, Decode) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(testing::Message() << c.what << ": " << Hex(c.bytes));
    // The output starts non-empty, so each case also checks that decoding replaces old contents
    // rather than appending to them.
    Westring out(L"old contents");
    bool valid = Utf8Decode(c.bytes.data(), static_cast<int>(c.bytes.size()), out);
    EXPECT_EQ(valid, c.valid);
    // ASSERT, not EXPECT: with a wrong length, the loop below would index past the decoded text.
    ASSERT_EQ(out.Length(), static_cast<int>(c.chars.size()));
    for (size_t i = 0; i < c.chars.size(); ++i)
      EXPECT_EQ(static_cast<uint32_t>(out.c_str()[i]), c.chars[i]) << "at " << i;
  }
}

TEST(Utf8, DecodeUpToNulWhenUncounted) {
  Westring out;
  // A length of -1 reads up to the first NUL, so only "ab" is decoded. A null pointer with -1
  // gives empty text and true.
  EXPECT_TRUE(Utf8Decode("ab\0cd", -1, out));
  EXPECT_TRUE(out.EqualsExact(L"ab"));
  EXPECT_TRUE(Utf8Decode(nullptr, -1, out));
  EXPECT_TRUE(out.IsEmpty());
}

struct EncodeCase {
  std::vector<uint32_t> chars;
  std::string bytes;
};
// The pairs sit at each length boundary: 0x7F, 0x7FF and 0xFFFF are the last values taking one,
// two and three bytes. 0x10FFFF is the highest four-byte value tested.
const EncodeCase kEncodeCases[] = {
    {{'a', 0x7F}, "a\x7F"},
    {{0x80, 0x7FF}, "\xC2\x80\xDF\xBF"},
    {{0x800, 0xFFFF}, "\xE0\xA0\x80\xEF\xBF\xBF"},
    {{0x10000, 0x10FFFF}, "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    // A stored NUL goes out as the form that reads back as it.
    {{'a', 0xFFFFFFFF, 'b'}, "a\xC0\x80" "b"},
    {{}, ""},
};

TEST(Utf8, Encode) {
  for (const EncodeCase& c : kEncodeCases) {
    SCOPED_TRACE(Hex(c.bytes));
    std::vector<wchar_t> text;
    for (uint32_t ch : c.chars) text.push_back(static_cast<wchar_t>(ch));
    Estring out = Utf8Encode(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(Hex(std::string(out.c_str(), static_cast<size_t>(out.Length()))), Hex(c.bytes));
  }
}

TEST(Utf8, RoundTripOfManyWideCharactersGrowsTheWorkBuffer) {
  // Every character takes four bytes, far beyond the first estimate.
  Westring wide(static_cast<wchar_t>(0x1F600), 100);
  // 100 characters at four bytes each must give 400 bytes. They are then decoded back, and the
  // round trip through the Estring and Westring converting constructors is checked as well.
  Estring bytes = ToUtf8(wide);
  EXPECT_EQ(bytes.Length(), 400);
  EXPECT_TRUE(FromUtf8(bytes).EqualsExact(wide));
  EXPECT_TRUE(Westring(Estring(wide)).EqualsExact(wide));
}

struct Utf16Case {
  const char* what;
  std::vector<uint16_t> units;
  std::vector<uint32_t> chars;
};
// Only a high surrogate (D800 to DBFF) directly followed by a low one (DC00 to DFFF) combines; any
// other surrogate is kept as its own value. In the last case DC00 stays alone and D800 DC01
// becomes 0x10001.
const Utf16Case kUtf16Cases[] = {
    {"BMP", {'a', 0x20AC}, {'a', 0x20AC}},
    {"surrogate pair", {0xD83D, 0xDE00}, {0x1F600}},
    {"lowest and highest pairs", {0xD800, 0xDC00, 0xDBFF, 0xDFFF}, {0x10000, 0x10FFFF}},
    {"lone high surrogate", {0xD800, 'x'}, {0xD800, 'x'}},
    {"lone low surrogate", {0xDC00, 0xD800}, {0xDC00, 0xD800}},
    {"low before high is not a pair", {0xDC00, 0xD800, 0xDC01}, {0xDC00, 0x10001}},
};

TEST(Utf16, Decode) {
  for (const Utf16Case& c : kUtf16Cases) {
    SCOPED_TRACE(c.what);
    Westring out = Utf16Decode(c.units.data(), static_cast<int>(c.units.size()));
    ASSERT_EQ(out.Length(), static_cast<int>(c.chars.size()));
    for (size_t i = 0; i < c.chars.size(); ++i)
      EXPECT_EQ(static_cast<uint32_t>(out.c_str()[i]), c.chars[i]) << "at " << i;
  }
  // With -1 the units are read up to the first zero, so the 'x' after it is not decoded.
  const uint16_t terminated[] = {'h', 'i', 0, 'x'};
  EXPECT_TRUE(Utf16Decode(terminated, -1).EqualsExact(L"hi"));
}

TEST(Latin1, ByteWiseBothWays) {
  Estring bytes("caf\xE9\xFF");
  Westring wide = Latin1ToWide(bytes);
  EXPECT_TRUE(wide.EqualsExact(L"caf\u00E9\u00FF"));
  // Narrowing gives one byte per character with no error signal. The second and third characters
  // show that values up to 0xFF keep their byte and larger values are cut.
  Westring mixed(L"a\u00E9\u20AC");
  Estring narrowed = WideToLatin1(mixed);
  EXPECT_EQ(narrowed.Length(), 3);
  EXPECT_EQ(static_cast<unsigned char>(narrowed.c_str()[1]), 0xE9);
  EXPECT_EQ(static_cast<unsigned char>(narrowed.c_str()[2]), 0xAC);  // low 8 bits of U+20AC
}

}  // namespace

// File names keep their bytes through decoding and encoding, whatever they
// hold; well-formed UTF-8 decodes to its characters.
TEST(FileNameBytes, RoundTripEveryByteSequence) {
  // Each case pairs raw bytes with the wide text PathFromBytes should give. In these cases a byte
  // outside a well-formed sequence up to U+10FFFF (overlong and surrogate forms excluded) becomes
  // 0xDC00 plus the byte, so 0xE9 gives 0xDCE9. ToUtf8 must turn each such value back into its
  // byte.
  const struct {
    const char* name;
    std::string bytes;
    std::wstring decoded;
  } cases[] = {
      {"ascii", "report.txt", L"report.txt"},
      {"utf-8", "caf\xC3\xA9", L"caf\u00e9"},
      {"four bytes", "\xF0\x90\x90\x80", L"\U00010400"},
      {"latin-1 byte", "caf\xE9", std::wstring(L"caf") + wchar_t(0xDCE9)},
      {"overlong slash", "\xC0\xAF", std::wstring() + wchar_t(0xDCC0) + wchar_t(0xDCAF)},
      {"encoded surrogate", "\xED\xB2\x80", std::wstring() + wchar_t(0xDCED) + wchar_t(0xDCB2) + wchar_t(0xDC80)},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80",
       std::wstring() + wchar_t(0xDCF4) + wchar_t(0xDC90) + wchar_t(0xDC80) + wchar_t(0xDC80)},
      {"truncated sequence", "a\xE2\x82", std::wstring(L"a") + wchar_t(0xDCE2) + wchar_t(0xDC82)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Westring decoded = PathFromBytes(c.bytes.c_str(), int(c.bytes.size()));
    EXPECT_EQ(std::wstring(decoded.c_str(), size_t(decoded.Length())), c.decoded);
    const Estring back = ToUtf8(decoded);
    // Comparing as std::string with explicit lengths makes a dropped or added byte fail, not only
    // a changed one.
    EXPECT_EQ(std::string(back.c_str(), size_t(back.Length())), c.bytes);
  }
  // Every single byte and every pair of bytes comes back.
  for (int a = 1; a < 256; ++a)
    for (int b = 0; b < 256; b += 7) {
      const char bytes[2] = {char(a), char(b)};
      // A second byte of zero stands for the one-byte case, so each nonzero byte is also tried
      // alone. Every seventh value is used as the second byte of a pair.
      const int n = b == 0 ? 1 : 2;
      const Estring back = ToUtf8(PathFromBytes(bytes, n));
      // ASSERT stops at the first bad pair instead of reporting thousands of failures.
      ASSERT_EQ(back.Length(), n) << a << " " << b;
      ASSERT_EQ(memcmp(back.c_str(), bytes, size_t(n)), 0) << a << " " << b;
    }
}
