// TextFile: characters forward and backward in every kind, malformed
// sequences, lines and their breaks, line starts across block boundaries,
// code-page translation, and writing.

#include "encoding/text_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "encoding/code_page_text.h"
#include "settings/settings.h"
#include "tests/encoding/encoding_test_support.h"

namespace {

// Block size of the file cache; the tests size their data in multiples of it, such as more than 3
// or 5 blocks, so that reads must cross block boundaries.
constexpr int kBlock = CachedFile::kBlockSize;

// Every concrete kind but Detect; Encode writes the CodePage kind as CP1252, which is why OpenAs
// defaults to code page 1252.
const EncodingKind kAllKinds[] = {EncodingKind::UTF8,    EncodingKind::UTF16LE, EncodingKind::UTF16BE,
                                  EncodingKind::UTF32LE, EncodingKind::UTF32BE, EncodingKind::CodePage};

// Settings are reset before and after each test because some tests change g_settings.textCodePage,
// and TextFile reads it when its own code page is 0.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override { g_settings.SetDefaults(); }
  void TearDown() override { g_settings.SetDefaults(); }

  // Opens bytes as a file of kind (forced after detection).
  void OpenAs(TextFile& file, const std::string& bytes, EncodingKind kind, int codePage = 1252) {
    // Open detects the kind; SetKind and SetCodePage come after it, so the forced kind replaces
    // whatever detection chose.
    ASSERT_EQ(file.Open(dir_.Put("f", bytes)), 0);
    file.SetKind(kind);
    file.SetCodePage(codePage);
  }

  TempDir dir_;
};

// ReadLine returns the line's characters and sets count, or returns null at the end; limit 0 reads
// whole lines; the 100000 cap ends the loop if ReadLine never returns null.
std::vector<std::wstring> ReadAllLines(TextFile& file, int limit = 0) {
  std::vector<std::wstring> lines;
  int count = 0;
  while (const wchar_t* line = file.ReadLine(limit, count)) {
    // Each returned line must be NUL-terminated just past its count characters.
    EXPECT_EQ(line[count], L'\0');
    lines.emplace_back(line, size_t(count));
    if (lines.size() > 100000) break;
  }
  return lines;
}

// Reads every character forward, then backward from the end, and checks
// that backward reading meets the same characters at the same positions.
void CheckBothWays(TextFile& file, const std::vector<int>& expected) {
  // starts holds the position before each NextChar, including the final failing call at the end.
  std::vector<int> forward;
  std::vector<int64_t> starts;
  file.Seek(0);
  for (;;) {
    starts.push_back(file.Position());
    const int c = file.NextChar();
    if (c < 0) break;
    forward.push_back(c);
    // Stops a reader that never returns -1 from looping forever.
    if (forward.size() > expected.size() + 10) break;
  }
  // Drops the end position so that starts[i] is the byte offset of forward[i].
  starts.pop_back();
  EXPECT_EQ(forward, expected);
  const int64_t end = file.Position();
  // At the end NextChar returns -1 and must not move the position.
  EXPECT_EQ(file.NextChar(), -1);
  EXPECT_EQ(file.Position(), end);
  std::vector<int> backward;
  std::vector<int64_t> backStarts;
  // PrevChar leaves the position at the start of the character it returned, so after reversal
  // backStarts must equal the forward starts.
  for (;;) {
    const int c = file.PrevChar();
    if (c < 0) break;
    backward.push_back(c);
    backStarts.push_back(file.Position());
    if (backward.size() > expected.size() + 10) break;
  }
  std::reverse(backward.begin(), backward.end());
  std::reverse(backStarts.begin(), backStarts.end());
  EXPECT_EQ(backward, forward);
  EXPECT_EQ(backStarts, starts);
  // Backward reading stops at offset 0, not before it.
  EXPECT_EQ(file.Position(), 0);
}

// invalid is the malformed-sequence count after one forward pass; keepNul false means a NUL reads
// as a blank.
struct CharCase {
  const char* name;
  EncodingKind kind;
  std::string bytes;
  std::vector<int> chars;
  int invalid;
  bool keepNul;
};

// A malformed UTF-8 byte reads as 0xDC00 plus the byte, e.g. a stray 0x80 gives 0xDC80. A lead
// byte such as C3 followed by ASCII 'A' yields 0xDCC3 and keeps 'A'. The overlong NUL C0 80
// decodes to 0 without counting. Lone UTF-16 surrogates come through as their unit values, an odd
// last byte or a UTF-32 value above 0x10FFFF gives 0xFFFD, and CodePage and Detect return the raw
// bytes.
const CharCase kCharCases[] = {
    {"UTF-8 one to four bytes", EncodingKind::UTF8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
     {'a', 0xE9, 0x20AC, 0x1F600}, 0, true},
    {"UTF-8 stray continuation byte", EncodingKind::UTF8, "a\x80" "b", {'a', 0xDC80, 'b'}, 1, true},
    {"UTF-8 lead byte before ASCII keeps the ASCII", EncodingKind::UTF8, "\xC3" "A", {0xDCC3, 'A'}, 1, true},
    {"UTF-8 lead byte before a line feed keeps the break", EncodingKind::UTF8, "\xE9\nx", {0xDCE9, '\n', 'x'}, 1,
     true},
    {"UTF-8 bytes F8 to FF", EncodingKind::UTF8, "\xF8\xFF", {0xDCF8, 0xDCFF}, 2, true},
    {"UTF-8 sequence cut off by the end", EncodingKind::UTF8, "ab\xE2\x82", {'a', 'b', 0xDCE2, 0xDC82}, 2, true},
    {"UTF-8 four-byte lead cut off", EncodingKind::UTF8, "\xF0\x9F\x98", {0xDCF0, 0xDC9F, 0xDC98}, 3, true},
    {"UTF-8 continuation bytes beyond the sequence", EncodingKind::UTF8, "\xC3\xA9\xA9\xA9", {0xE9, 0xDCA9, 0xDCA9},
     2, true},
    {"UTF-8 five continuation bytes", EncodingKind::UTF8, "a\x80\x80\x80\x80\x80",
     {'a', 0xDC80, 0xDC80, 0xDC80, 0xDC80, 0xDC80}, 5, true},
    {"UTF-8 Latin-1 text", EncodingKind::UTF8, "caf\xE9 cr\xE8me",
     {'c', 'a', 'f', 0xDCE9, ' ', 'c', 'r', 0xDCE8, 'm', 'e'}, 2, true},
    {"UTF-8 overlong NUL", EncodingKind::UTF8, "\xC0\x80", {0}, 0, true},
    {"UTF-8 NUL kept", EncodingKind::UTF8, std::string("a\0b", 3), {'a', 0, 'b'}, 0, true},
    {"UTF-8 NUL as a blank", EncodingKind::UTF8, std::string("a\0b", 3), {'a', ' ', 'b'}, 0, false},
    {"UTF-16LE letters and a pair", EncodingKind::UTF16LE, Encode(EncodingKind::UTF16LE, L"A\x20AC\U0001F600"),
     {'A', 0x20AC, 0x1F600}, 0, true},
    {"UTF-16LE lone high surrogate before a letter", EncodingKind::UTF16LE, Bytes({0x3D, 0xD8, 'A', 0}),
     {0xD83D, 'A'}, 1, true},
    {"UTF-16LE lone high surrogate at the end", EncodingKind::UTF16LE, Bytes({'A', 0, 0x3D, 0xD8}), {'A', 0xD83D}, 1,
     true},
    {"UTF-16LE two highs then a low", EncodingKind::UTF16LE, Bytes({0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE}),
     {0xD83D, 0x1F600}, 1, true},
    {"UTF-16LE lone low surrogate", EncodingKind::UTF16LE, Bytes({0x00, 0xDE, 'A', 0}), {0xDE00, 'A'}, 1, true},
    {"UTF-16LE odd last byte", EncodingKind::UTF16LE, Bytes({'A', 0, 'B'}), {'A', 0xFFFD}, 1, true},
    {"UTF-16LE NUL as a blank", EncodingKind::UTF16LE, Bytes({'A', 0, 0, 0}), {'A', ' '}, 0, false},
    {"UTF-16BE letters and a pair", EncodingKind::UTF16BE, Encode(EncodingKind::UTF16BE, L"x\U0001F600y"),
     {'x', 0x1F600, 'y'}, 0, true},
    {"UTF-16BE lone high surrogate at the end", EncodingKind::UTF16BE, Bytes({0, 'A', 0xD8, 0x3D}), {'A', 0xD83D}, 1,
     true},
    {"UTF-32LE", EncodingKind::UTF32LE, Encode(EncodingKind::UTF32LE, L"A\U0001F600"), {'A', 0x1F600}, 0, true},
    {"UTF-32BE", EncodingKind::UTF32BE, Encode(EncodingKind::UTF32BE, L"\x20AC" L"b"), {0x20AC, 'b'}, 0, true},
    {"UTF-32LE beyond Unicode", EncodingKind::UTF32LE, Bytes({0, 0, 0x11, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'z', 0, 0, 0}),
     {0xFFFD, 0xFFFD, 'z'}, 2, true},
    {"UTF-32LE incomplete last unit", EncodingKind::UTF32LE, Bytes({'A', 0, 0, 0, 'B', 0}), {'A', 0xFFFD}, 1, true},
    {"UTF-32BE NUL as a blank", EncodingKind::UTF32BE, Bytes({0, 0, 0, 0}), {' '}, 0, false},
    {"code page bytes untranslated", EncodingKind::CodePage, "caf\xE9\x80", {'c', 'a', 'f', 0xE9, 0x80}, 0, true},
    {"code page NUL as a blank", EncodingKind::CodePage, std::string("\0x", 2), {' ', 'x'}, 0, false},
    {"undetected bytes as they are", EncodingKind::Detect, Bytes({0xFF, 0}), {0xFF, 0}, 0, true},
};

TEST_F(TextFileTest, CharactersForwardAndBackward) {
  for (const CharCase& c : kCharCases) {
    SCOPED_TRACE(c.name);
    TextFile file;
    OpenAs(file, c.bytes, c.kind);
    file.SetKeepNul(c.keepNul);
    CheckBothWays(file, c.chars);
    // The forward pass counted; the backward pass may count again.
    EXPECT_GE(file.InvalidSequences(), c.invalid);
    // A second file read forward only gives the exact count.
    TextFile once;
    OpenAs(once, c.bytes, c.kind);
    once.SetKeepNul(c.keepNul);
    while (once.NextChar() >= 0) {
    }
    EXPECT_EQ(once.InvalidSequences(), c.invalid);
  }
}

TEST_F(TextFileTest, EdgesOfTheFile) {
  TextFile file;
  OpenAs(file, Encode(EncodingKind::UTF16LE, L"ab"), EncodingKind::UTF16LE);
  // Before anything is read at offset 0 there is no previous character.
  EXPECT_EQ(file.PrevChar(), -1);
  EXPECT_EQ(file.Position(), 0);
  // Offset 1 is inside the first UTF-16 unit, so no whole unit lies before it.
  file.Seek(1);
  EXPECT_EQ(file.PrevChar(), -1);
  // Offset 4 is the end of the two-unit text.
  file.Seek(4);
  EXPECT_EQ(file.NextChar(), -1);
  EXPECT_EQ(file.Position(), 4);
  // A seek past the size reads nothing, and ReadLine then returns null with count 0.
  file.Seek(100);
  EXPECT_EQ(file.NextChar(), -1);
  int count = 0;
  EXPECT_EQ(file.ReadLine(0, count), nullptr);
  EXPECT_EQ(count, 0);
}

// A long text whose multi-byte characters keep crossing block boundaries,
// read one character at a time both ways, in every kind.
TEST_F(TextFileTest, CharactersAcrossBlockBoundaries) {
  // The pieces take one to four UTF-8 bytes and include a surrogate pair in UTF-16, so characters
  // keep straddling blocks.
  const wchar_t kPieces[] = {L'a', 0xE9, 0x20AC, L'\n', 0x1F600, L'z', 0x0416};
  for (EncodingKind kind : kAllKinds) {
    SCOPED_TRACE(KindName(kind));
    std::wstring text;
    uint32_t x = 7;
    while (text.size() < 60000) {
      // A fixed-seed linear congruential step, so every run builds the same text; bits 16 and up
      // pick a piece.
      x = x * 1103515245 + 12345;
      wchar_t c = kPieces[(x >> 16) % 7];
      // CP1252 has neither 0x1F600 nor 0x0416, so they become 'q' before encoding.
      if (kind == EncodingKind::CodePage && (c == 0x1F600 || c == 0x0416)) c = L'q';
      text += c;
    }
    const std::string bytes = Encode(kind, text);
    std::vector<int> expected;
    // NextChar does not translate code-page bytes, so the expected values are the bytes
    // themselves.
    if (kind == EncodingKind::CodePage) {
      for (unsigned char b : bytes) expected.push_back(b);
    } else {
      for (wchar_t c : text) expected.push_back(int(c));
    }
    // Guarantees that at least three block boundaries are crossed.
    ASSERT_GT(bytes.size(), size_t(3 * kBlock));
    TextFile file;
    OpenAs(file, bytes, kind);
    CheckBothWays(file, expected);
    EXPECT_EQ(file.InvalidSequences(), 0);
    // A full pass both ways must keep no more than 5 blocks held at once.
    EXPECT_LE(file.BuffersHeld(), 5);
  }
}

// lineEnd is what LineEnd() reports once every line has been read; lastBreak is whether the final
// line ended in a break.
struct LineCase {
  const char* name;
  std::wstring text;
  int limit;
  bool keepNul;
  std::vector<std::wstring> lines;
  int lineEnd;  // after reading to the end
  bool lastBreak;
};

// The first CR LF (LF CR counts as one) sets kLineEndCrLf; lone CRs set nothing, and reading to
// the end then reports kLineEndLf. With limit 4, "abcdef" splits into "abcd" and "ef". A line
// exactly as long as the limit is followed by an empty line, because its break is read separately.
const LineCase kLineCases[] = {
    {"LF", L"one\ntwo\n", 0, true, {L"one", L"two"}, kLineEndLf, true},
    {"CR LF", L"one\r\ntwo", 0, true, {L"one", L"two"}, kLineEndCrLf, false},
    {"LF CR is one break", L"a\n\rb", 0, true, {L"a", L"b"}, kLineEndCrLf, false},
    {"CR CR is an empty line", L"a\r\rb", 0, true, {L"a", L"", L"b"}, kLineEndLf, false},
    {"LF LF is an empty line", L"a\n\nb", 0, true, {L"a", L"", L"b"}, kLineEndLf, false},
    {"CR LF LF", L"a\r\n\nb", 0, true, {L"a", L"", L"b"}, kLineEndCrLf, false},
    {"lone CR breaks learn nothing", L"a\rb\r", 0, true, {L"a", L"b"}, kLineEndLf, true},
    {"NUL ends a line", std::wstring(L"a\0b", 3), 0, true, {L"a", L"b"}, kLineEndLf, false},
    {"CR NUL LF is one break", std::wstring(L"a\r\0\nb", 5), 0, true, {L"a", L"b"}, kLineEndCrLf, false},
    {"NUL is a blank without KeepNul", std::wstring(L"a\0b\n", 4), 0, false, {L"a b"}, kLineEndLf, true},
    {"the limit cuts a line", L"abcdef\nx", 4, true, {L"abcd", L"ef", L"x"}, kLineEndLf, false},
    {"a line as long as the limit", L"abc\nd", 3, true, {L"abc", L"", L"d"}, kLineEndLf, false},
    {"empty file", L"", 0, true, {}, kLineEndLf, false},
    {"only a break", L"\r\n", 0, true, {L""}, kLineEndCrLf, true},
    {"letters beyond ASCII", L"caf\xE9 \x20AC\n", 0, true, {L"caf\xE9 \x20AC"}, kLineEndLf, true},
};

// Each line case runs through every kind via Encode; under CP1252 the code-page reader translates
// é and € back to the same characters.
TEST_F(TextFileTest, LinesInEveryKind) {
  for (EncodingKind kind : kAllKinds) {
    for (const LineCase& c : kLineCases) {
      SCOPED_TRACE(KindName(kind) + ": " + c.name);
      TextFile file;
      OpenAs(file, Encode(kind, c.text), kind);
      file.SetKeepNul(c.keepNul);
      EXPECT_EQ(ReadAllLines(file, c.limit), c.lines);
      EXPECT_EQ(file.LineEnd(), c.lineEnd);
      EXPECT_EQ(file.LastLineHadBreak(), c.lastBreak);
    }
  }
}

// Lines see malformed and overlong sequences as the character reader does:
// an overlong line feed still ends a line, a bad byte never swallows one.
TEST_F(TextFileTest, LinesDecodeLikeCharacters) {
  struct Case {
    const char* name;
    EncodingKind kind;
    std::string bytes;
    std::vector<std::wstring> lines;
  } const kCases[] = {
      {"three-byte overlong line feed", EncodingKind::UTF8, "a\xE0\x80\x8A" "b", {L"a", L"b"}},
      {"two-byte overlong line feed", EncodingKind::UTF8, "x\xC0\x8Ay", {L"x", L"y"}},
      {"encoded surrogate", EncodingKind::UTF8, "\xED\xA0\x80z\n", {L"\xD800z"}},
      {"lead byte before ASCII", EncodingKind::UTF8, "\xE2\x82\xAC\xC3" "A\n", {L"\x20AC\xDCC3" L"A"}},
      {"lead byte before the break", EncodingKind::UTF8, "ab\xE2\n\x82", {L"ab\xDCE2", L"\xDC82"}},
      {"extra continuation byte", EncodingKind::UTF8, "\xC3\xA9\xA9\n", {L"\xE9\xDCA9"}},
      {"UTF-16 lone surrogates", EncodingKind::UTF16LE, Bytes({0x3D, 0xD8, 'a', 0, '\n', 0, 0x00, 0xDE}),
       {L"\xD83D" L"a", L"\xDE00"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TextFile file;
    OpenAs(file, c.bytes, c.kind);
    EXPECT_EQ(ReadAllLines(file), c.lines);
  }
}

// The flag describes only the line just read: true after "a\n", false after "b" at the end.
TEST_F(TextFileTest, LastLineBreakFlagFollowsEachLine) {
  TextFile file;
  OpenAs(file, "a\nb", EncodingKind::UTF8);
  int count = 0;
  ASSERT_NE(file.ReadLine(0, count), nullptr);
  EXPECT_TRUE(file.LastLineHadBreak());
  ASSERT_NE(file.ReadLine(0, count), nullptr);
  EXPECT_FALSE(file.LastLineHadBreak());
  EXPECT_EQ(file.LineEnd(), kLineEndLf);
}

// Open alone, with no forced kind, must detect each kind from its mark, and DataStart must equal
// the mark's length.
TEST_F(TextFileTest, ByteOrderMarkIsSkippedByLines) {
  struct Case {
    EncodingKind kind;
    int bomLength;
  } const kCases[] = {{EncodingKind::UTF8, 3},    {EncodingKind::UTF16LE, 2}, {EncodingKind::UTF16BE, 2},
                      {EncodingKind::UTF32LE, 4}, {EncodingKind::UTF32BE, 4}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(KindName(c.kind));
    // Supplies the mark bytes and their length for the kind.
    const TByteOrderMark bom = ByteOrderMark(c.kind);
    const std::string bytes =
        std::string(reinterpret_cast<const char*>(bom.bytes), size_t(bom.length)) + Encode(c.kind, L"x\xE9\ny");
    TextFile file;
    ASSERT_EQ(file.Open(dir_.Put("f", bytes)), 0);
    EXPECT_EQ(KindName(file.Kind()), KindName(c.kind));
    EXPECT_TRUE(file.HasBom());
    EXPECT_EQ(file.DataStart(), c.bomLength);
    EXPECT_EQ(ReadAllLines(file), (std::vector<std::wstring>{L"x\xE9", L"y"}));
    // Read from a position inside the mark too.
    file.Seek(1);
    int count = 0;
    const wchar_t* line = file.ReadLine(0, count);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::wstring(line, size_t(count)), L"x\xE9");
  }
}

// Lines of every length, some with CR LF, crossing block boundaries; the
// positions after ReadLine are the line starts, and the viewer's backward
// scan (PrevChar to the previous break) finds the same starts.
TEST_F(TextFileTest, LineStartsAcrossBlockBoundaries) {
  for (EncodingKind kind : kAllKinds) {
    for (bool withBom : {false, true}) {
      // A code page has no byte order mark.
      if (withBom && kind == EncodingKind::CodePage) continue;
      SCOPED_TRACE(KindName(kind) + (withBom ? " with a mark" : ""));
      std::vector<std::wstring> lines;
      std::string bytes;
      if (withBom) {
        const TByteOrderMark bom = ByteOrderMark(kind);
        bytes.assign(reinterpret_cast<const char*>(bom.bytes), size_t(bom.length));
      }
      std::vector<int64_t> starts;
      uint32_t x = 3;
      while (bytes.size() < 5 * size_t(kBlock)) {
        x = x * 1103515245 + 12345;
        // Never empty: LF followed by an empty CR LF line reads as one break.
        const int length = 1 + int((x >> 16) % 700);
        std::wstring line;
        for (int i = 0; i < length; ++i)
          line += (i % 5 == 4 && kind != EncodingKind::CodePage) ? wchar_t(0x0416) : wchar_t(L'a' + i % 26);
        // A line's start is its byte offset before it is encoded, so with a mark the first start
        // is the mark's length.
        starts.push_back(int64_t(bytes.size()));
        lines.push_back(line);
        // Bit 8 of the generator picks CR LF or LF for each line.
        bytes += Encode(kind, line + ((x >> 8) % 2 ? L"\r\n" : L"\n"));
      }
      TextFile file;
      ASSERT_EQ(file.Open(dir_.Put("f", bytes)), 0);
      file.SetKind(kind);
      file.SetCodePage(1252);
      if (withBom) {
        // With a mark, the data begins right after it, which is where the first line starts.
        ASSERT_EQ(file.DataStart(), starts[0]);
      } else {
        ASSERT_EQ(file.DataStart(), 0);
      }
      std::vector<std::wstring> read;
      std::vector<int64_t> readStarts;
      int count = 0;
      for (;;) {
        // The position is 0 before the first read, but the first line starts at DataStart, after
        // any mark.
        const int64_t at = std::max<int64_t>(file.Position(), file.DataStart());
        const wchar_t* line = file.ReadLine(0, count);
        if (!line) break;
        readStarts.push_back(at);
        read.emplace_back(line, size_t(count));
      }
      EXPECT_EQ(read, lines);
      EXPECT_EQ(readStarts, starts);
      // Mismatches are counted rather than asserted one by one, so a fault yields one failure and
      // not thousands.
      int mismatches = 0;
      // For each line, start at the next line's start and step back over the break. If the
      // character before LF is not CR, return to just before the LF. Then walk back to the
      // previous break or to DataStart and compare with that line's recorded start.
      for (size_t k = 1; k < starts.size(); ++k) {
        // Over the break of the previous line, then back to its start.
        file.Seek(starts[k]);
        int c = file.PrevChar();
        if (c == '\n') {
          const int64_t afterLf = file.Position();
          if (file.PrevChar() != '\r') file.Seek(afterLf);
        }
        for (;;) {
          const int64_t here = file.Position();
          // Stops at DataStart so the mark is never read as text.
          if (here <= file.DataStart()) break;
          c = file.PrevChar();
          if (c == '\n' || c == '\r' || c < 0) {
            // PrevChar went one character past the start, onto the break, so step forward again.
            file.Seek(here);
            break;
          }
        }
        if (file.Position() != starts[k - 1]) ++mismatches;
      }
      EXPECT_EQ(mismatches, 0);
    }
  }
}

TEST_F(TextFileTest, CodePageTranslation) {
  struct Case {
    const char* name;
    int textCodePage;
    int codePage;
    std::wstring line;
  } const kCases[] = {
      {"1251", 0, 1251, L"\x0416\x0438\x0437\x043D\x044C \x2302"},
      {"866", 0, 866, L"\x255E\x0448\x0447\x044D\x2116 \x0428"},
      {"KOI8-R", 0, 20866, L"\x0444\x0425\x0413\x041C\x042D \x2264"},
      {"the default is Latin-1", 0, 0, L"\xC6\xE8\xE7\xED\xFC \x98"},
      {"the default from TextCodePage", 1251, 0, L"\x0416\x0438\x0437\x043D\x044C \x2302"},
  };
  // The same bytes are read under each case's code page, through one open file.
  const std::string bytes = "\xC6\xE8\xE7\xED\xFC \x98\n";
  TextFile file;
  OpenAs(file, bytes, EncodingKind::CodePage);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // With the file's code page at 0, the setting chooses the table; with both at 0 the result is
    // Latin-1.
    g_settings.textCodePage = c.textCodePage;
    // The same open file, its code page changed between reads.
    file.SetCodePage(c.codePage);
    file.Seek(0);
    int count = 0;
    const wchar_t* line = file.ReadLine(0, count);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::wstring(line, size_t(count)), c.line);
    // Byte 0 maps to '.' under every code page tried.
    EXPECT_EQ(file.TranslationTable()[0], L'.');
  }
}

// SetKind keeps the position: after 'a' and 'b' the read goes on at byte 2 and decodes the rest as
// UTF-16LE.
TEST_F(TextFileTest, KindChangedMidFileReadsOnFromThePosition) {
  TextFile file;
  OpenAs(file, std::string("ab") + Encode(EncodingKind::UTF16LE, L"\x0416\n"), EncodingKind::UTF8);
  EXPECT_EQ(file.NextChar(), 'a');
  EXPECT_EQ(file.NextChar(), 'b');
  file.SetKind(EncodingKind::UTF16LE);
  int count = 0;
  const wchar_t* line = file.ReadLine(0, count);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(std::wstring(line, size_t(count)), L"\x0416");
}

// What the editor reports: the count grows on the lines that hold
// malformed sequences.
TEST_F(TextFileTest, InvalidSequencesPerLine) {
  // Line "bad \xE9 \xE8" has two malformed bytes, "fine" has a valid é, and "\xFF" has one.
  TextFile file;
  OpenAs(file, "ok\nbad \xE9 \xE8\nfine \xC3\xA9\n\xFF\n", EncodingKind::UTF8);
  std::vector<int> growth;
  int count = 0;
  int before = 0;
  while (file.ReadLine(0, count)) {
    growth.push_back(file.InvalidSequences() - before);
    before = file.InvalidSequences();
  }
  EXPECT_EQ(growth, (std::vector<int>{0, 2, 0, 1}));
  // Reopening the file resets the count to 0.
  ASSERT_EQ(file.Open(dir_.Wide("f")), 0);
  EXPECT_EQ(file.InvalidSequences(), 0);
}

TEST_F(TextFileTest, LongLineGrowsTheBuffer) {
  // Three times the initial capacity plus 5, so the line buffer must grow more than once.
  const std::wstring longLine(3 * TextFile::kInitialLineCapacity + 5, L'x');
  TextFile file;
  OpenAs(file, Encode(EncodingKind::UTF16BE, longLine + L"\nend"), EncodingKind::UTF16BE);
  EXPECT_EQ(ReadAllLines(file), (std::vector<std::wstring>{longLine, L"end"}));
}

// pwrite at an offset above 4 GiB makes a sparse file, which checks that positions are 64-bit
// throughout.
TEST_F(TextFileTest, LineFarBeyondFourGiB) {
  const std::string path = dir_ / "sparse";
  const int64_t at = (int64_t(4) << 30) + 5;
  {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "hello\nworld", 11, at), 11);
    close(fd);
  }
  TextFile file;
  ASSERT_EQ(file.Open(dir_.Wide("sparse")), 0);
  file.SetKind(EncodingKind::UTF8);
  file.Seek(at);
  EXPECT_EQ(ReadAllLines(file), (std::vector<std::wstring>{L"hello", L"world"}));
  // ReadAllLines leaves the position at the end of the data, 11 bytes past at.
  EXPECT_EQ(file.Position(), at + 11);
  // Offset at + 6 lies just after the LF, so going back yields '\n', then 'o', and the position
  // ends at at + 4.
  file.Seek(at + 6);
  EXPECT_EQ(file.PrevChar(), '\n');
  EXPECT_EQ(file.PrevChar(), 'o');
  EXPECT_EQ(file.Position(), at + 4);
}

// Each line but the last is written with a break; unconverted is how many characters the code page
// could not encode.
struct WriteCase {
  const char* name;
  EncodingKind kind;
  int codePage;
  bool hasBom;
  int lineEnd;
  std::vector<std::wstring> lines;  // every line but the last gets a break
  std::string bytes;
  int unconverted;
};

// 0x110000 is written in UTF-16 as FFFD. An escape such as 0xDCE9 is written back as byte E9. A
// code page is written without a mark even when one is asked for. Characters CP1252 lacks become
// '?' and are counted. kLineEndUnknown writes CR LF. No lines with a mark writes only the mark.
const WriteCase kWriteCases[] = {
    {"UTF-16LE with a mark, CR LF, a pair", EncodingKind::UTF16LE, 0, true, kLineEndCrLf, {L"a\U0001F600", L""},
     Bytes({0xFF, 0xFE, 'a', 0, 0x3D, 0xD8, 0x00, 0xDE, '\r', 0, '\n', 0}), 0},
    {"UTF-16BE, LF", EncodingKind::UTF16BE, 0, false, kLineEndLf, {L"ab", L""}, Bytes({0, 'a', 0, 'b', 0, '\n'}), 0},
    {"UTF-16 beyond Unicode", EncodingKind::UTF16LE, 0, false, kLineEndLf, {std::wstring(1, wchar_t(0x110000))},
     Bytes({0xFD, 0xFF}), 0},
    {"UTF-32LE with a mark", EncodingKind::UTF32LE, 0, true, kLineEndLf, {L"A", L""},
     Bytes({0xFF, 0xFE, 0, 0, 'A', 0, 0, 0, '\n', 0, 0, 0}), 0},
    {"UTF-32BE", EncodingKind::UTF32BE, 0, false, kLineEndLf, {L"\U0001F600"}, Bytes({0, 1, 0xF6, 0}), 0},
    {"UTF-8 with a mark", EncodingKind::UTF8, 0, true, kLineEndCrLf, {L"\xE9", L""}, "\xEF\xBB\xBF\xC3\xA9\r\n", 0},
    {"UTF-8 escaped bytes go back as bytes", EncodingKind::UTF8, 0, false, kLineEndLf, {L"a\xDCE9" L"b"}, "a\xE9" "b",
     0},
    {"code page", EncodingKind::CodePage, 1251, false, kLineEndLf, {L"\x0416x", L"y"}, "\xC6x\ny", 0},
    {"a code page has no mark", EncodingKind::CodePage, 1251, true, kLineEndLf, {L"x"}, "x", 0},
    {"a character the code page lacks", EncodingKind::CodePage, 1252, false, kLineEndLf, {L"a\x2192" L"b\x0416", L""},
     "a?b?\n", 2},
    {"unknown line ends are written CR LF", EncodingKind::UTF8, 0, false, kLineEndUnknown, {L"a", L"b"}, "a\r\nb", 0},
    {"nothing", EncodingKind::UTF8, 0, true, kLineEndLf, {}, "\xEF\xBB\xBF", 0},
};

TEST_F(TextFileTest, Writing) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    TextFile file;
    // The old contents are longer than any case's output, so an exact byte match proves the old
    // tail is cut off.
    ASSERT_EQ(file.Open(dir_.Put("out", "old contents that are longer than the new ones"),
                        StdFile::kRead | StdFile::kWrite),
              0);
    file.SetKind(c.kind);
    file.SetCodePage(c.codePage);
    file.SetHasBom(c.hasBom);
    file.SetLineEnd(c.lineEnd);
    // The format setters come first, then StartWriting, one WriteLine per line, and FinishWriting
    // last.
    ASSERT_EQ(file.StartWriting(), 0);
    for (size_t i = 0; i < c.lines.size(); ++i)
      ASSERT_EQ(file.WriteLine(Westring(c.lines[i].c_str()), i + 1 < c.lines.size()), 0);
    ASSERT_EQ(file.FinishWriting(), 0);
    EXPECT_EQ(file.UnconvertedChars(), c.unconverted);
    EXPECT_EQ(Hex(dir_.Get("out")), Hex(c.bytes));
    // Size() must report the new length right after writing.
    EXPECT_EQ(file.Size(), int64_t(c.bytes.size()));
  }
}

// Writing twice through one open file: the second, shorter text replaces
// the first completely, and reading afterwards sees the new bytes.
TEST_F(TextFileTest, RewritingCutsTheOldTail) {
  TextFile file;
  ASSERT_EQ(file.Open(dir_.Put("out", ""), StdFile::kRead | StdFile::kWrite), 0);
  file.SetKind(EncodingKind::UTF8);
  file.SetLineEnd(kLineEndLf);
  ASSERT_EQ(file.StartWriting(), 0);
  // Three blocks of 'x', so the file is cached as several blocks before it is rewritten.
  ASSERT_EQ(file.WriteLine(Westring(std::wstring(3 * kBlock, L'x').c_str()), true), 0);
  ASSERT_EQ(file.FinishWriting(), 0);
  // ByteAt reads the just-written bytes through the same open file.
  EXPECT_EQ(file.ByteAt(2 * kBlock), 'x');
  ASSERT_EQ(file.StartWriting(), 0);
  ASSERT_EQ(file.WriteLine(Westring(L"short"), true), 0);
  ASSERT_EQ(file.FinishWriting(), 0);
  EXPECT_EQ(dir_.Get("out"), "short\n");
  // ByteAt returns -1 past the new end, so no stale block of the old text is served.
  EXPECT_EQ(file.ByteAt(2 * kBlock), -1);
  EXPECT_EQ(ReadAllLines(file), (std::vector<std::wstring>{L"short"}));
}

// A file size limit makes writing past 10 bytes fail with EFBIG, as a
// full disk would with ENOSPC.
TEST_F(TextFileTest, WriteErrorIsReturned) {
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, writing past the limit makes the write fail with EFBIG instead of
  // killing the process.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  int error = 0;
  {
    TextFile file;
    ASSERT_EQ(file.Open(dir_.Put("out", ""), StdFile::kWrite), 0);
    file.SetKind(EncodingKind::UTF8);
    // The limit is lowered only after Open, so creating the file is unaffected.
    struct rlimit small = old;
    small.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    error = file.StartWriting();
    // Each step runs only if the previous one succeeded, so error holds the first failure.
    if (error == 0) error = file.WriteLine(Westring(std::wstring(100, L'x').c_str()), true);
    if (error == 0) error = file.FinishWriting();
    // The limit is restored at once so that later file work in the test, such as closing, is not
    // cut off.
    setrlimit(RLIMIT_FSIZE, &old);
  }
  // Puts back whatever handler was there before.
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(error, EFBIG);
}

// Read as the editor reads and written back in the same format, a file
// keeps its bytes: marks, byte order, line ends, a final break, and the
// bytes of malformed UTF-8.
TEST_F(TextFileTest, ReadAndWriteBackKeepsTheBytes) {
  // Cases cover no mark and LF, CR LF without a final break, a UTF-8 mark with an empty last line,
  // malformed UTF-8, and UTF-16LE, UTF-16BE and UTF-32BE with marks, plus an empty file.
  const std::string kFiles[] = {
      "plain\nlines\n",
      "no final break\r\nhere",
      "\xEF\xBB\xBF" "marked\r\n\r\n",  // NOLINT(bugprone-suspicious-missing-comma): the mark, then the text
      "bad \xE9 bytes \xC3 and \x80\nend\n",
      Bytes({0xFF, 0xFE}) + Encode(EncodingKind::UTF16LE, L"\x0416\U0001F600\r\nx\r\n"),
      Bytes({0xFE, 0xFF}) + Encode(EncodingKind::UTF16BE, L"big\nendian"),
      Bytes({0, 0, 0xFE, 0xFF}) + Encode(EncodingKind::UTF32BE, L"\x20AC\n"),
      "",
  };
  for (const std::string& original : kFiles) {
    SCOPED_TRACE(Hex(original));
    std::vector<Westring> lines;
    TextFile in;
    ASSERT_EQ(in.Open(dir_.Put("f", original)), 0);
    int count = 0;
    while (const wchar_t* line = in.ReadLine(0, count)) lines.emplace_back(line, count);
    // WriteLine breaks every line but the last, so a final break needs an empty last line; e.g.
    // "plain\nlines\n" reads two lines, gains "", and writes "plain\n", "lines\n", "". An empty
    // file gets one empty line, written with no break.
    if (lines.empty() || in.LastLineHadBreak()) lines.emplace_back();
    TextFile out;
    ASSERT_EQ(out.Open(dir_.Wide("f"), StdFile::kWrite), 0);
    // The writer copies kind, code page, mark and line end from what the reader found.
    out.SetKind(in.Kind());
    out.SetCodePage(in.CodePage());
    out.SetHasBom(in.HasBom());
    out.SetLineEnd(in.LineEnd());
    ASSERT_EQ(out.StartWriting(), 0);
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(out.WriteLine(lines[i], i + 1 < lines.size()), 0);
    ASSERT_EQ(out.FinishWriting(), 0);
    // Closed before reading back, so the comparison sees the file as finally written.
    out.Close();
    EXPECT_EQ(Hex(dir_.Get("f")), Hex(original));
  }
}

TEST_F(TextFileTest, EncodingNameFollowsTheKind) {
  TextFile file;
  // A new file starts as Detect with KeepNul on, an unknown line end and an empty encoding name.
  EXPECT_EQ(KindName(file.Kind()), "Detect");
  EXPECT_TRUE(file.KeepNul());
  EXPECT_EQ(file.LineEnd(), kLineEndUnknown);
  EXPECT_EQ(std::wstring(file.EncodingName().c_str()), L"");
  file.SetKind(EncodingKind::CodePage);
  // With its own code page and the setting both 0, the name is CP819.
  EXPECT_EQ(std::wstring(file.EncodingName().c_str()), L"CP819");
  g_settings.textCodePage = 866;
  // The name follows the setting when it is read, without another SetCodePage.
  EXPECT_EQ(std::wstring(file.EncodingName().c_str()), L"CP866");
  file.SetCodePage(1252);
  // The file's own code page takes priority over the setting.
  EXPECT_EQ(std::wstring(file.EncodingName().c_str()), L"CP1252");
  file.SetKind(EncodingKind::UTF32BE);
  // UTF32BE is named "UTF-32", with no byte order in the name.
  EXPECT_EQ(std::wstring(file.EncodingName().c_str()), L"UTF-32");
}

}  // namespace
