// What the viewer shows: the first screen, wrapped and unwrapped text, the
// hex dump, line ends and encodings, long lines, an empty file, the status
// line and the key bar.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/viewer/viewer_test_support.h"

namespace {

constexpr KeyCode kAlt4 = 0x1007B;

std::string NumberedLines(int count) {
  std::string text;
  char line[32];
  for (int i = 1; i <= count; ++i) {
    snprintf(line, sizeof(line), "line %02d\n", i);
    text += line;
  }
  return text;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class ViewerScreenTest : public ViewerTest {};

TEST_F(ViewerScreenTest, FirstScreenOfATextFile) {
  const Westring path = dir_.Put("lines.txt", NumberedLines(40));
  View(path, {[&] {
         const std::wstring status = Row(0);
         EXPECT_EQ(status.substr(0, 6 + size_t(path.Length())), std::wstring(L"View: ") + path.c_str());
         EXPECT_EQ(status.substr(65, 8), L"UTF-8   ");
         // The last line shown starts at 176 and ends at 184 of 320 bytes.
         EXPECT_EQ(status.substr(73), L" 57.18%");
         EXPECT_EQ(AttrAt(0, 0), Colour(kColourMenu));
         for (int row = 0; row < 23; ++row) {
           char expected[32];
           std::snprintf(expected, sizeof(expected), "line %02d", row + 1);
           EXPECT_EQ(TextRow(row), Wide(expected));
           EXPECT_EQ(AttrAt(0, row + 1), Colour(kColourFileViewer));
         }
         EXPECT_EQ(Row(24), L"1Help   2UnWrap 3       4Hex    5       6       7Search 8Home   9End    10Quit  ");
         EXPECT_EQ(console_.GetCursorSize(), 0);
         Key(KC_END);
       },
       [&] {
         EXPECT_EQ(TextRow(0), L"line 18");
         EXPECT_EQ(TextRow(22), L"line 40");
         EXPECT_EQ(Row(0).substr(73), L"100.00%");
         EXPECT_EQ(viewer_->LastLineStart(), -1);
         Key(KC_PGUP);
       },
       [&] {
         EXPECT_EQ(TextRow(0), L"line 01");
         Key(KC_PGDN);
       },
       [&] {
         // The last line of the screen became the first.
         EXPECT_EQ(TextRow(0), L"line 23");
         Key(KC_UP);
       },
       [&] {
         EXPECT_EQ(TextRow(0), L"line 22");
         // The end of the file is on the screen: Down does nothing.
         Key(KC_DOWN);
       },
       [&] {
         EXPECT_EQ(TextRow(0), L"line 22");
         Key(KC_HOME);
       },
       [&] {
         EXPECT_EQ(TextRow(0), L"line 01");
         Keys({KC_DOWN, KC_DOWN});
       },
       [&] {
         EXPECT_EQ(TextRow(0), L"line 03");
         Key(KC_ESC);
       }});
}

TEST_F(ViewerScreenTest, WrapAndUnwrap) {
  std::string longLine;
  for (int i = 0; i < 10; ++i) longLine += "0123456789";
  const Westring path = dir_.Put("wide.txt", longLine + "\nsecond\n" + NumberedLines(30));
  const std::wstring wide = Wide(longLine);
  View(path, {[&] {
         EXPECT_TRUE(g_settings.viewerWrap);
         EXPECT_EQ(TextRow(0), wide.substr(0, 80));
         EXPECT_EQ(TextRow(1), wide.substr(80));
         EXPECT_EQ(TextRow(2), L"second");
         // A row further: the screen starts inside the long line.
         Key(KC_DOWN);
       },
       [&] {
         EXPECT_EQ(TextRow(0), wide.substr(80));
         EXPECT_EQ(viewer_->TopRow(), 1);
         Key(KC_UP);
       },
       [&] {
         EXPECT_EQ(TextRow(0), wide.substr(0, 80));
         Key(KC_F2);
       },
       [&] {
         EXPECT_FALSE(g_settings.viewerWrap);
         EXPECT_EQ(Row(1), wide.substr(0, 79) + L"\x00BB");
         const Attribute more = AttrAt(79, 1);
         EXPECT_EQ(more & 0x0F, Colour(kColourTagged) & 0x0F);
         EXPECT_EQ(more & 0xF0, Colour(kColourFileViewer) & 0xF0);
         EXPECT_EQ(TextRow(1), L"second");
         EXPECT_EQ(Row(24).substr(8, 8), L"2Wrap   ");
         Key(KC_RIGHT);
       },
       [&] {
         EXPECT_EQ(Row(1), wide.substr(4, 79) + L"\x00BB");
         Key(KC_CTRL_RIGHT);
       },
       [&] {
         EXPECT_EQ(TextRow(0), wide.substr(44));
         Keys({KC_CTRL_LEFT, KC_LEFT, KC_LEFT});
       },
       [&] {
         EXPECT_EQ(viewer_->HorizontalScroll(), 0);
         Keys({KC_RIGHT, KC_F2});
       },
       [&] {
         EXPECT_TRUE(g_settings.viewerWrap);
         EXPECT_EQ(viewer_->HorizontalScroll(), 0);
         EXPECT_EQ(TextRow(0), wide.substr(0, 80));
         EXPECT_EQ(Row(24).substr(8, 8), L"2Unwrap ");
         Key(KC_ESC);
       }});
}

// The position in the status line counts the characters of the last line
// that are on the screen, not its cells: 20 lines of 8 bytes, then a line
// of 1,000 tabs and letters (2,001 bytes) of which 3 rows show: its tabs
// and letters up to column 240 are 59 characters. 219 of 2,165 bytes.
TEST_F(ViewerScreenTest, PositionCountsTheCharactersShown) {
  std::string tabs;
  for (int i = 0; i < 1000; ++i) tabs += "\tx";
  const Westring path = dir_.Put("position.txt", NumberedLines(20) + tabs + "\nend\n");
  View(path, {[&] {
         EXPECT_EQ(Row(0).substr(73), L" 10.11%");
         Key(KC_ESC);
       }});
}

TEST_F(ViewerScreenTest, HexDumpOfTwentyBytes) {
  const Westring path = dir_.Put("twenty.bin", "0123456789ABCDEFGHIJ");
  View(path, {[&] { Key(KC_F4); },
              [&] {
                EXPECT_TRUE(viewer_->IsHexMode());
                EXPECT_EQ(Row(1),
                          L"00000000 30 31 32 33 \x2502 34 35 36 37 \x2502 38 39 41 42 \x2502 43 44 45 46  "
                          L"0123456789ABCDEF");
                EXPECT_EQ(TextRow(1), L"00000010 47 48 49 4A \x2502" + std::wstring(42, L' ') + L"GHIJ");
                EXPECT_EQ(Row(2).find(L"GHIJ"), 64u);
                EXPECT_EQ(TextRow(2), L"");
                EXPECT_EQ(Row(24).substr(24, 8), L"4ASCII  ");
                EXPECT_EQ(Row(0).substr(73), L"100.00%");
                Key(KC_RIGHT);
              },
              [&] {
                // Hex lines need not start at a multiple of 16.
                EXPECT_EQ(Row(1).substr(0, 12), L"00000001 31 ");
                Key(KC_F4);
              },
              [&] {
                EXPECT_FALSE(viewer_->IsHexMode());
                EXPECT_EQ(viewer_->Top(), 0);
                EXPECT_EQ(TextRow(0), L"0123456789ABCDEFGHIJ");
                EXPECT_EQ(Row(24).substr(24, 8), L"4Hex    ");
                Key(KC_ESC);
              }});
}

TEST_F(ViewerScreenTest, HexEndShowsTheLastBytes) {
  std::string bytes(1000, 'x');
  bytes[999] = 'Z';
  const Westring path = dir_.Put("thousand.bin", bytes);
  View(path, {[&] { Keys({KC_F4, KC_END}); },
              [&] {
                // 23 rows of 16 bytes before the end: top = 1000 - 368.
                EXPECT_EQ(viewer_->Top(), 632);
                EXPECT_EQ(Row(23).substr(0, 9), L"000003D8 ");
                EXPECT_EQ(Row(23).substr(64), L"xxxxxxxxxxxxxxxZ");
                Key(KC_DOWN);
              },
              [&] {
                EXPECT_EQ(viewer_->Top(), 632);
                Key(KC_ESC);
              }});
}

TEST_F(ViewerScreenTest, LineEnds) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::wstring> rows;
  } kCases[] = {
      {"LF", "one\ntwo\n", {L"one", L"two", L""}},
      {"CR LF", "one\r\ntwo\r\n", {L"one", L"two", L""}},
      {"LF CR", "one\n\rtwo", {L"one", L"two", L""}},
      {"lone CR", "one\rtwo", {L"one", L"two", L""}},
      {"CR CR", "one\r\rtwo", {L"one", L"", L"two"}},
      {"no break at the end", "one\ntwo", {L"one", L"two", L""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Westring path = dir_.Put("ends.txt", c.bytes);
    View(path, {[&] {
           for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(TextRow(int(i)), c.rows[i]) << i;
           EXPECT_EQ(Row(0).substr(73), L"100.00%");
           Key(KC_END);
         },
         [&] {
           // The last line stays at the top: everything fits.
           EXPECT_EQ(TextRow(0), L"one");
           Key(KC_ESC);
         }});
  }
}

TEST_F(ViewerScreenTest, EndShowsTheLastLineAtTheBottom) {
  const Westring path = dir_.Put("tail.txt", NumberedLines(30) + "no break");
  View(path, {[&] { Key(KC_END); },
              [&] {
                EXPECT_EQ(TextRow(22), L"no break");
                EXPECT_EQ(TextRow(0), L"line 09");
                Key(KC_ESC);
              }});
}

TEST_F(ViewerScreenTest, Utf16WithByteOrderMark) {
  const Westring path = dir_.Put("u16.txt", std::string("\xFF\xFE", 2) + Encode(EncodingKind::UTF16LE, L"Hello\r\nW\x00f6rld \x4e2d\r\n"));
  View(path, {[&] {
         EXPECT_EQ(TextRow(0), L"Hello");
         EXPECT_EQ(TextRow(1), L"W\x00f6rld \x4e2d");
         EXPECT_EQ(Row(0).substr(65, 6), L"UTF-16");
         Keys({KC_DOWN, KC_UP});
       },
       [&] {
         EXPECT_EQ(TextRow(0), L"Hello");
         Key(KC_ESC);
       }});
}

TEST_F(ViewerScreenTest, LineLongerThanTheLimitIsSeveralDisplayLines) {
  std::string text;
  while (text.size() < 1200000) text += "abcdefghijklmnopqrstuvwxyz";
  const Westring path = dir_.Put("oneline.txt", text + "\nafter\n" + NumberedLines(30));
  const int64_t cut = CViewerLines::kPieceBytes;
  View(path, {[&] { Key(KC_F2); },
              [&] {
                EXPECT_EQ(TextRow(0).substr(0, 5), L"abcde");
                // Each piece is a row of its own.
                EXPECT_EQ(TextRow(1).substr(0, 5), Wide(text.substr(size_t(cut), 5)));
                EXPECT_EQ(TextRow(3), L"after");
                Key(KC_DOWN);
              },
              [&] {
                EXPECT_EQ(viewer_->Top(), cut);
                Key(KC_UP);
              },
              [&] {
                EXPECT_EQ(viewer_->Top(), 0);
                Key(KC_END);
              },
              [&] {
                EXPECT_EQ(TextRow(22), L"line 30");
                Keys({KC_F2, KC_PGUP, KC_PGUP});
              },
              [&] {
                // Wrapped, the pieces take thousands of rows: two pages up
                // from the end the screen starts inside the last piece.
                EXPECT_EQ(viewer_->Top(), 2 * cut);
                EXPECT_GT(viewer_->TopRow(), 0);
                Key(KC_ESC);
              }});
}

TEST_F(ViewerScreenTest, EmptyFile) {
  const Westring path = dir_.Put("empty.txt", "");
  View(path, {[&] {
                EXPECT_EQ(Row(0).substr(73), L"100.00%");
                for (int row = 0; row < 23; ++row) EXPECT_EQ(TextRow(row), L"");
                Keys({KC_DOWN, KC_PGDN, KC_END, KC_UP, KC_PGUP, KC_RIGHT, KC_F4, KC_END, KC_LEFT, KC_F4});
              },
              [&] {
                EXPECT_EQ(viewer_->Top(), 0);
                EXPECT_EQ(TextRow(0), L"");
                Key(KC_ESC);
              }});
}

TEST_F(ViewerScreenTest, TabsAndControlCharacters) {
  const Westring path = dir_.Put("tabs.txt", std::string("a\tb\x07" "c\x08" "d\0e\n", 10));
  View(path, {[&] {
                // 7, 8 and NUL are blanks.
                EXPECT_EQ(TextRow(0), L"a       b c d e");
                Key(kAlt4);
              },
              [&] {
                EXPECT_EQ(g_settings.tabWidth, 4);
                EXPECT_EQ(TextRow(0), L"a   b c d e");
                Key(KC_ESC);
              }});
}

TEST_F(ViewerScreenTest, BinaryFile) {
  std::string bytes;
  uint32_t seed = 7;
  for (int i = 0; i < 100000; ++i) {
    seed = seed * 1664525 + 1013904223;
    bytes += char(seed >> 24);
  }
  const Westring path = dir_.Put("random.bin", bytes);
  View(path, {[&] { Keys({KC_PGDN, KC_PGDN, KC_END, KC_PGUP, KC_UP, KC_F2, KC_RIGHT, KC_F4, KC_PGDN, KC_F4}); },
              [&] {
                EXPECT_EQ(Row(0).substr(0, 6), L"View: ");
                Key(KC_ESC);
              }});
}

// What cannot be viewed is reported with the system's text and the name,
// and no viewer comes up. A FIFO or a device would keep the viewer waiting
// for ever, so they are refused too.
TEST_F(ViewerScreenTest, WhatCannotBeViewed) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir_ / "directory").c_str(), 0755), 0);
  const struct {
    const char* name;
    Westring path;
    const wchar_t* message;
  } kCases[] = {
      {"missing", dir_.Wide("missing.txt"), L"No such file or directory"},
      {"directory", dir_.Wide("directory"), L"Is a directory"},
      {"FIFO", dir_.Wide("fifo"), L"Not a regular file"},
      {"device", Westring(L"/dev/zero"), L"Not a regular file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ViewThroughEntry(c.path, {[&] {
                                 EXPECT_TRUE(OnScreen(c.message)) << Screen();
                                 EXPECT_TRUE(OnScreen(c.path.c_str())) << Screen();
                                 EXPECT_FALSE(OnScreen(L"View: "));
                                 Key(KC_ESC);
                               }}),
              KeyCode(KC_ESC));
  }
}

// A file its user may not read, viewed by a user other than root (root
// reads everything): in a child process that gives up root.
TEST_F(ViewerScreenTest, UnreadableFile) {
  const Westring path = dir_.Put("secret.txt", "hidden\n");
  ASSERT_EQ(chmod((dir_ / "secret.txt").c_str(), 0), 0);
  ASSERT_EQ(chmod((dir_ / "").c_str(), 0755), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    bool told = false, viewed = false;
    Script({[&] {
      told = OnScreen(L"Permission denied") && OnScreen(path.c_str());
      viewed = OnScreen(L"View: ");
      Key(KC_ESC);
    }});
    ViewFile(path);
    _exit(told && !viewed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the message was not shown, or the viewer came up; 2: cannot change user";
}

// Malformed sequences are shown as characters of their own and every key
// still works; the text around them stays readable.
TEST_F(ViewerScreenTest, MalformedUnicode) {
  const struct {
    const char* name;
    std::string bytes;
    std::wstring first;  // the start of the first row
  } kCases[] = {
      {"UTF-8 with stray bytes", "\xEF\xBB\xBF" "ab\xFF\xC3(cd\xE2\x82\n" "next\n", L"ab"},
      {"UTF-8 cut in the middle of a character", "\xEF\xBB\xBF" "abc\xE2\x82", L"abc"},
      {"UTF-16 with lone surrogates and an odd byte", "\xFF\xFE" + Encode(EncodingKind::UTF16LE, L"ab") +
                                                          std::string("\x00\xD8" "c\x00\x00\xDC" "\n\x00z", 9),
       L"ab"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A file of its own: the encoding of a file viewed before is remembered.
    const Westring path = dir_.Put(std::string(c.name) + ".txt", c.bytes);
    View(path, {[&] {
                  EXPECT_EQ(TextRow(0).substr(0, c.first.size()), c.first);
                  Keys({KC_END, KC_F4, KC_END, KC_LEFT, KC_F4, KC_UP, KC_F2, KC_RIGHT, KC_HOME});
                },
                [&] {
                  EXPECT_EQ(TextRow(0).substr(0, c.first.size()), c.first);
                  g_viewerSearchString = Westring(L"c");
                  Keys({0x3005A, 0x3005A});  // Shift+F7 twice
                },
                [&] {
                  // Found, or a message about it.
                  EXPECT_EQ(Row(0).substr(0, 6), L"View: ");
                  Key(KC_ESC);
                },
                [&] { Key(KC_ESC); }});
  }
}

TEST_F(ViewerScreenTest, ScreenIsPutBackAfterViewing) {
  FillPattern();
  const std::vector<Cell> before = Snapshot();
  const Westring path = dir_.Put("a.txt", "text\n");
  EXPECT_EQ(ViewThroughEntry(path, {[&] { Key(KC_F10); }}), KeyCode(KC_ESC));
  EXPECT_TRUE(Snapshot() == before);
}

}  // namespace
