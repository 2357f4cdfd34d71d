// The viewer's line model: line starts found forward and backward agree,
// for every kind of line break, long lines cut into pieces, and every
// encoding.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/encoding/encoding_test_support.h"
#include "viewer/viewer_lines.h"

namespace {

// Every display line start from the beginning, found forward.
std::vector<int64_t> ForwardStarts(TextFile& file, CViewerLines& lines) {
  std::vector<int64_t> starts;
  int64_t p = file.DataStart();
  for (;;) {
    int count = 0;
    int64_t next = p;
    if (!lines.Read(p, count, next)) break;
    starts.push_back(p);
    if (next <= p) break;
    p = next;
  }
  return starts;
}

// Forward and backward agree: the start before each start is the one
// found before it, and every offset inside a line leads to that line.
void ExpectConsistent(TextFile& file, CViewerLines& lines, int step = 1) {
  const std::vector<int64_t> starts = ForwardStarts(file, lines);
  for (size_t i = 1; i < starts.size(); ++i) {
    ASSERT_EQ(lines.LineStart(starts[i]), starts[i - 1]) << "before line " << i;
  }
  for (size_t i = 0; i < starts.size(); ++i) {
    const int64_t end = i + 1 < starts.size() ? starts[i + 1] : file.Size();
    for (int64_t x = starts[i]; x < end; x += step) {
      const int64_t at = lines.AlignToChar(x);
      ASSERT_EQ(lines.LineContaining(at), starts[i]) << "offset " << x;
    }
  }
  if (!starts.empty() && file.Size() > file.DataStart()) {
    EXPECT_EQ(lines.LineStart(file.Size()), starts.back());
  }
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // as read, in UTF-8
};

class ViewerLinesTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(ViewerLinesTest, LineBreaks) {
  const Case kCases[] = {
      {"LF", "ab\ncd\n", {"ab", "cd"}},
      {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"LF CR is one break", "ab\n\rcd", {"ab", "cd"}},
      {"lone CR", "ab\rcd", {"ab", "cd"}},
      {"CR CR makes an empty line", "ab\r\rcd", {"ab", "", "cd"}},
      {"LF LF makes an empty line", "ab\n\ncd", {"ab", "", "cd"}},
      {"CR LF CR LF makes an empty line", "ab\r\n\r\ncd", {"ab", "", "cd"}},
      {"no final break", "ab\ncd", {"ab", "cd"}},
      {"only breaks", "\n\n\n", {"", "", ""}},
      {"LF CR then LF", "a\n\r\nb", {"a", "", "b"}},
      {"CR LF then CR", "a\r\n\rb", {"a", "", "b"}},
      {"breaks pair from the start of their run", "\n\r\n\r\n\rx", {"", "", "", "x"}},
      {"a NUL reads as a blank", std::string("a\0b\n", 4), {"a b"}},
      {"one character", "x", {"x"}},
      {"empty", "", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TextFile file;
    file.SetKeepNul(false);
    ASSERT_EQ(file.Open(dir_.Put("f.txt", c.bytes)), 0);
    CViewerLines lines(file);
    std::vector<std::string> read;
    for (int64_t start : ForwardStarts(file, lines)) {
      int count = 0;
      int64_t next = 0;
      const wchar_t* text = lines.Read(start, count, next);
      read.push_back(ToUtf8(Westring(text, count)).c_str());
    }
    EXPECT_EQ(read, c.lines);
    ExpectConsistent(file, lines);
    file.Close();
  }
}

TEST_F(ViewerLinesTest, LongLinesAreCutAtFixedOffsets) {
  const int64_t k = CViewerLines::kPieceBytes;
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"one line of three pieces", std::string(size_t(k * 2 + 1000), 'a')},
      {"a short line, then a long one", "abc\n" + std::string(size_t(k * 2), 'b') + "\nend\n"},
      {"a break right at a cut", std::string(size_t(k), 'c') + "\n" + std::string(size_t(k), 'd')},
      {"a break just after a cut", std::string(size_t(k), 'c') + "x\r\n" + std::string(10, 'd')},
      {"a line just shorter than a piece", std::string(size_t(k - 10), 'e') + "\n" + std::string(size_t(k), 'f')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TextFile file;
    file.SetKeepNul(false);
    ASSERT_EQ(file.Open(dir_.Put("long.txt", c.bytes)), 0);
    CViewerLines lines(file);
    const std::vector<int64_t> starts = ForwardStarts(file, lines);
    for (size_t i = 0; i + 1 < starts.size(); ++i) EXPECT_LE(starts[i + 1] - starts[i], 2 * k);
    ExpectConsistent(file, lines, 4093);
    file.Close();
  }
  // No display line holds more than the limit.
  TextFile file;
  ASSERT_EQ(file.Open(dir_.Put("long.txt", std::string(size_t(3 * k), 'z'))), 0);
  CViewerLines lines(file);
  int count = 0;
  int64_t next = 0;
  lines.Read(0, count, next);
  EXPECT_LE(count, CViewerLines::kMaxLineChars);
  EXPECT_GT(count, 0);
}

TEST_F(ViewerLinesTest, LongLinesOfWideCharactersInEveryEncoding) {
  const int64_t k = CViewerLines::kPieceBytes;
  // Characters of one to four bytes, and a surrogate pair in UTF-16, so
  // that cuts fall inside characters.
  std::wstring text;
  while (int64_t(text.size()) * 2 < 2 * k + 5000) text += L"a\x00e9\x4e2d\x1F600";
  text += L"\nlast";
  const struct {
    EncodingKind kind;
    std::string bom;
  } kCases[] = {
      {EncodingKind::UTF8, ""},
      {EncodingKind::UTF16LE, "\xFF\xFE"},
      {EncodingKind::UTF16BE, "\xFE\xFF"},
      {EncodingKind::UTF32LE, std::string("\xFF\xFE\0\0", 4)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(KindName(c.kind));
    const std::string bytes = c.bom + Encode(c.kind, text);
    TextFile file;
    ASSERT_EQ(file.Open(dir_.Put("wide.txt", bytes)), 0);
    ASSERT_EQ(file.Kind(), c.kind);
    CViewerLines lines(file);
    ExpectConsistent(file, lines, 7919);
    // Reading the pieces gives back every character.
    std::wstring read;
    for (int64_t start : ForwardStarts(file, lines)) {
      int count = 0;
      int64_t next = 0;
      const wchar_t* piece = lines.Read(start, count, next);
      read.append(piece, size_t(count));
    }
    std::wstring expected = text;
    expected.erase(expected.find(L'\n'), 1);
    EXPECT_TRUE(read == expected);
    file.Close();
  }
}

TEST_F(ViewerLinesTest, BackwardStepsThroughAHugeLineAreBounded) {
  // A line much longer than a piece: each step back looks at no more than
  // two pieces, and steps after the first use the stretch already known.
  const int64_t k = CViewerLines::kPieceBytes;
  TextFile file;
  ASSERT_EQ(file.Open(dir_.Put("huge.txt", "start\n" + std::string(size_t(40 * k), 'h'))), 0);
  CViewerLines lines(file);
  int64_t x = file.Size();
  std::vector<int64_t> backward;
  const CachedFile::TStats before = file.Stats();
  while (x > 6) {
    x = lines.LineStart(x);
    backward.push_back(x);
  }
  const CachedFile::TStats after = file.Stats();
  // Walking back over the whole file reads it about once, not once a step.
  EXPECT_LT(after.ownReads + after.readAheadReads - before.ownReads - before.readAheadReads,
            3 * (file.Size() / CachedFile::kBlockSize));
  EXPECT_EQ(backward.back(), 6);
  std::vector<int64_t> forward = ForwardStarts(file, lines);
  forward.erase(forward.begin());  // "start"
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, forward);
}

TEST_F(ViewerLinesTest, AlignToChar) {
  TextFile file;
  ASSERT_EQ(file.Open(dir_.Put("u.txt", "a\xc3\xa9z\xe4\xb8\xad!")), 0);  // a é z 中 !
  CViewerLines lines(file);
  const int64_t kExpected[] = {0, 1, 1, 3, 4, 4, 4, 7};
  for (int64_t x = 0; x < 8; ++x) EXPECT_EQ(lines.AlignToChar(x), kExpected[x]) << x;
  file.Close();
  ASSERT_EQ(file.Open(dir_.Put("s.txt", std::string("\xFF\xFE" "a\0b\0", 6))), 0);
  EXPECT_EQ(lines.AlignToChar(3), 2);
  EXPECT_EQ(lines.AlignToChar(5), 4);
  EXPECT_EQ(lines.AlignToChar(1), 2);  // inside the byte order mark
}

}  // namespace
