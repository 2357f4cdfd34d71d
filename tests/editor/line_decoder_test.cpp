// The loader's decoder: bytes in, lines and their breaks out, the same
// whether the bytes come at once, in two pieces cut anywhere, or one by
// one.

#include "editor/line_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/text_file.h"

namespace {

using VKEditor::CLineBuffer;
using VKEditor::CLineDecoder;
using VKEditor::kBreakOfStyle;

// A code page whose ASCII letters are not themselves (as in EBCDIC), and
// whose byte 0xFF is undefined (kept as an escape).
std::vector<wchar_t> OddTable() {
  // Bytes below 0x80 map to themselves and the rest to 0x400 plus their distance from 0x80, so
  // 0x80 becomes U+0400 as the code-page row expects; the two entries set below then override
  // single bytes.
  std::vector<wchar_t> table(256);
  for (int b = 0; b < 256; ++b) table[size_t(b)] = wchar_t(b < 0x80 ? b : 0x400 + b - 0x80);
  table['a'] = L'\u03b1';
  // 0xDCFF has the same form the UTF-8 rows give a byte they cannot decode: 0xDC00 plus the byte.
  table[0xFF] = wchar_t(0xDCFF);
  return table;
}

// One row of the table: bytes in one encoding, the lines expected from them, the line-end style
// the decoder should report, and how many lines hold undecodable input.
struct DecodeCase {
  const char* name;
  EncodingKind kind;
  std::string bytes;
  // Each line with the characters of the break after it ("" for the last).
  std::vector<std::pair<std::wstring, std::wstring>> lines;
  int lineEnd;
  // Counts lines, not bad sequences: BrokenUtf8KeepsEveryByte has two bad bytes in its second line
  // and one in its third, yet expects 2.
  int invalidLines;
};

std::string U16(const std::u16string& text, bool bigEndian) {
  std::string out;
  for (char16_t u : text) {
    // Each 16-bit unit is split into its high and low byte and written in the order the endianness
    // asks, so 'a' (0x0061) gives 00 61 big-endian and 61 00 little-endian; a character above
    // U+FFFF already sits in the u16string as two surrogate units.
    const char high = char(u >> 8), low = char(u & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

std::string U32le(const std::vector<uint32_t>& units) {
  std::string out;
  // Four bytes per unit, lowest first: 0x110000 becomes 00 00 11 00.
  for (uint32_t u : units)
    for (int i = 0; i < 4; ++i) out += char(u >> (8 * i));
  return out;
}

// A long line with a tab and DEL among the letters, so control bytes that are not breaks must stay
// in the line text.
const std::string kLongAscii = "0123456789abcdefghijklmnopqrstuvwxyz ~\x7f\t!";

// A final break leaves an empty last line; bytes UTF-8 cannot decode come out as 0xDC00 plus the
// byte, while bad UTF-16 and UTF-32 units either keep the lone surrogate or give U+FFFD.
const DecodeCase kCases[] = {
    {"LfLinesEndingWithABreak", EncodingKind::UTF8, "ab\ncd\n", {{L"ab", L"\n"}, {L"cd", L"\n"}, {L"", L""}},
     kLineEndLf, 0},
    {"CrLfWithoutFinalBreak", EncodingKind::UTF8, "a\r\nb", {{L"a", L"\r\n"}, {L"b", L""}}, kLineEndCrLf, 0},
    {"OddBreaksEachEndOneLine", EncodingKind::UTF8, std::string("a\n\rb\rc\0d", 8),
     {{L"a", L"\n\r"}, {L"b", L"\r"}, {L"c", std::wstring(1, L'\0')}, {L"d", L""}}, kLineEndCrLf, 0},
    {"RepeatedCarriageReturns", EncodingKind::UTF8, "x\r\r\ny",
     {{L"x", L"\r"}, {L"", L"\r\n"}, {L"y", L""}}, kLineEndCrLf, 0},
    {"ALoneCarriageReturn", EncodingKind::UTF8, "\r", {{L"", L"\r"}, {L"", L""}}, kLineEndUnknown, 0},
    {"EmptyFile", EncodingKind::UTF8, "", {{L"", L""}}, kLineEndUnknown, 0},
    {"LongAsciiLines", EncodingKind::UTF8, kLongAscii + "\n" + kLongAscii + kLongAscii,
     {{L"0123456789abcdefghijklmnopqrstuvwxyz ~\x7f\t!", L"\n"},
      {L"0123456789abcdefghijklmnopqrstuvwxyz ~\x7f\t!0123456789abcdefghijklmnopqrstuvwxyz ~\x7f\t!", L""}},
     kLineEndLf, 0},
    {"ValidUtf8OfEveryLength", EncodingKind::UTF8, "\xc3\xa4\xd0\xb6 \xe2\x82\xac\xf0\x9f\x98\x80\n",
     {{L"\u00e4\u0436 \u20ac\U0001F600", L"\n"}, {L"", L""}}, kLineEndLf, 0},
    {"BrokenUtf8KeepsEveryByte", EncodingKind::UTF8, "ok\na\xff" "b\x80\n\xc3",
     {{L"ok", L"\n"}, {L"a\xdcff" L"b\xdc80", L"\n"}, {L"\xdcc3", L""}}, kLineEndLf, 2},
    {"OverlongSurrogateAndTooLargeFormsAreBytes", EncodingKind::UTF8, "\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80",
     {{L"\xdcc0\xdcaf\xdced\xdca0\xdc80\xdcf4\xdc90\xdc80\xdc80", L""}}, kLineEndUnknown, 1},
    {"ALeadByteBeforeABreak", EncodingKind::UTF8, "\xe2\x82\n", {{L"\xdce2\xdc82", L"\n"}, {L"", L""}},
     kLineEndLf, 1},
    {"CodePageThroughItsTable", EncodingKind::CodePage, "ab\x80\xff\r\n",
     {{L"\u03b1" L"b\u0400\xdcff", L"\r\n"}, {L"", L""}}, kLineEndCrLf, 0},
    {"Utf16LittleEndian", EncodingKind::UTF16LE, U16(u"ab\r\n\U0001F600\xd800x\n", false),
     {{L"ab", L"\r\n"}, {L"\U0001F600\xd800x", L"\n"}, {L"", L""}}, kLineEndCrLf, 1},
    {"Utf16BigEndianWithAnOddLastByte", EncodingKind::UTF16BE, U16(u"z\n\xdc00", true) + "q",
     {{L"z", L"\n"}, {L"\xdc00\xfffd", L""}}, kLineEndLf, 1},
    {"Utf32WithAValueTooLargeAndAShortUnit", EncodingKind::UTF32LE,
     U32le({'a', 0x110000, '\n', 0x1F600}) + std::string("\x41\x00", 2),
     {{L"a\xfffd", L"\n"}, {L"\U0001F600\xfffd", L""}}, kLineEndLf, 2},
};

// Feeds the row's bytes to a fresh decoder in pieces ending at each offset in cuts (no cuts means
// all at once), then rebuilds every line with its break characters so the result compares whole
// with the row.
std::vector<std::pair<std::wstring, std::wstring>> Decode(const DecodeCase& c, const std::vector<size_t>& cuts,
                                                          int& lineEnd, int& invalidLines) {
  const std::vector<wchar_t> table = OddTable();
  CLineBuffer lines;
  lines.Reset();
  CLineDecoder decoder(c.kind, table.data(), lines);
  const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
  // Bytes the decoder leaves unused, such as the start of a split multi-byte sequence, are kept
  // and offered again in front of the next piece.
  std::string pending;
  size_t from = 0;
  for (size_t k = 0; k <= cuts.size(); ++k) {
    const size_t to = k < cuts.size() ? cuts[k] : c.bytes.size();
    pending.append(reinterpret_cast<const char*>(data + from), to - from);
    from = to;
    const bool last = k == cuts.size();
    // Feed returns how many bytes it used; last says no more will come, and then every byte must
    // be used.
    const size_t used = decoder.Feed(reinterpret_cast<const uint8_t*>(pending.data()), pending.size(), last);
    EXPECT_FALSE(decoder.Failed());
    if (last) {
      EXPECT_EQ(used, pending.size());
    }
    pending.erase(0, used);
  }
  std::vector<std::pair<std::wstring, std::wstring>> out;
  // A break marked kBreakOfStyle carries no characters of its own; it is written back in the
  // detected style, CR LF, or else LF.
  const wchar_t* style = decoder.LineEnd() == kLineEndCrLf ? L"\r\n" : L"\n";
  for (int i = 0; i < lines.Count(); ++i) {
    std::wstring brk;
    // The last line has nothing after it, so its break stays empty.
    if (i + 1 < lines.Count()) {
      if (lines.Break(i) == kBreakOfStyle) {
        brk = style;
      } else {
        // BreakCharacters writes the break's characters into this three-character buffer and
        // returns how many it wrote.
        wchar_t chars[3];
        brk.assign(chars, size_t(VKEditor::BreakCharacters(lines.Break(i), chars)));
      }
    }
    out.emplace_back(std::wstring(lines.Text(i), size_t(lines.Length(i))), brk);
  }
  lineEnd = decoder.LineEnd();
  invalidLines = decoder.InvalidLines();
  return out;
}

class LineDecoderTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(LineDecoderTable, GivesTheLinesWhereverThePiecesAreCut) {
  const DecodeCase& c = GetParam();
  int lineEnd = 0, invalid = 0;
  EXPECT_EQ(Decode(c, {}, lineEnd, invalid), c.lines);
  EXPECT_EQ(lineEnd, c.lineEnd);
  EXPECT_EQ(invalid, c.invalidLines);
  // Every single cut, including 0 and the full length where one piece is empty, must give the same
  // lines and invalid count.
  for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    EXPECT_EQ(Decode(c, {cut}, lineEnd, invalid), c.lines);
    EXPECT_EQ(invalid, c.invalidLines);
  }
  std::vector<size_t> everyByte;
  // Cuts after every byte, so each multi-byte sequence and each CR LF pair arrives split.
  for (size_t cut = 1; cut < c.bytes.size(); ++cut) everyByte.push_back(cut);
  EXPECT_EQ(Decode(c, everyByte, lineEnd, invalid), c.lines) << "byte by byte";
  EXPECT_EQ(lineEnd, c.lineEnd);
}

// Each row's name becomes its test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, LineDecoderTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& row) { return std::string(row.param.name); });

}  // namespace
