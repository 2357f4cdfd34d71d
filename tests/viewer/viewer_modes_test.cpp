// The viewer's modes and memory: code-page translation, the encoding
// dialog, follow mode, highlighting, the per-file memory, the mouse, the
// editor seam, and files that are huge, sparse or change while viewed.

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/viewer/viewer_test_support.h"

namespace {

// Alt and Shift key codes; each name gives the combination it is sent as.
constexpr KeyCode kAltO = 0x10018, kAltC = 0x1002E, kAltT = 0x10014, kAltE = 0x10012, kAltF = 0x10021, kAltH = 0x10023,
                  kAltL = 0x10026, kAltF4 = 0x1006B, kShiftF4 = 0x30057, kAltUp = 0x10098, kAltDown = 0x100A0;

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// Adds nothing to ViewerTest; it only groups these cases.
class ViewerModesTest : public ViewerTest {};

// "Привет, мир" in CP866.
const char kCp866[] = "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0\n";

TEST_F(ViewerModesTest, CodePageTranslation) {
  const Westring path = dir_.Put("cp866.txt", kCp866);
  // Starts from a list other than the one typed later, so the saved value can only come from the
  // dialog.
  g_settings.translateCP = "1251";
  View(path, {[&] {
                // Detected as an 8-bit code page, shown in the default one.
                EXPECT_EQ(viewer_->File().Kind(), EncodingKind::CodePage);
                // Shown in the default code page, the first six characters are not yet the letters
                // expected after translation.
                EXPECT_NE(TextRow(0).substr(0, 6), L"\x041f\x0440\x0438\x0432\x0435\x0442");
                Key(kAltC);
              },
              [&] {
                EXPECT_TRUE(OnScreen(L" Code Page Translation "));
                EXPECT_TRUE(OnScreen(L"Code Page List:"));
                Type(L"866,1251");
                Key(KC_ENTER);
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"\x041f\x0440\x0438\x0432\x0435\x0442, \x043c\x0438\x0440");
                // Columns 65 onward of the top status row name the encoding or code page in use.
                EXPECT_EQ(Row(0).substr(65, 5), L"CP866");
                EXPECT_EQ(g_translationCodePage, 866);
                // Alt+T steps through the list: 866, then 1251, then past its end to the default
                // (g_translationCodePage 0, shown as CP819), then back to 866.
                Key(kAltT);
              },
              [&] {
                EXPECT_EQ(Row(0).substr(65, 6), L"CP1251");
                Key(kAltT);
              },
              [&] {
                // The end of the list: the default code page.
                EXPECT_EQ(g_translationCodePage, 0);
                EXPECT_EQ(Row(0).substr(65, 5), L"CP819");
                Key(kAltT);
              },
              [&] {
                EXPECT_EQ(Row(0).substr(65, 5), L"CP866");
                Key(KC_ESC);
              }});
  // The list typed in the dialog replaces the setting.
  EXPECT_EQ(std::string(g_settings.translateCP.c_str()), "866,1251");
}

TEST_F(ViewerModesTest, TranslationOfAnEmptyListAndOfABadCodePage) {
  const Westring path = dir_.Put("cp866.txt", kCp866);
  g_translationCodePage = 866;
  g_settings.translateCP = "";
  View(path, {[&] {
                EXPECT_EQ(Row(0).substr(65, 5), L"CP866");
                // With an empty list, Alt+T goes straight from 866 to the default.
                Key(kAltT);
              },
              [&] {
                EXPECT_EQ(Row(0).substr(65, 5), L"CP819");
                // The list is changed while viewing, so the next Alt+T reads "99999". It is
                // rejected with a message, and the code page stays at 0.
                g_settings.translateCP = "99999";
                Key(kAltT);
              },
              [&] {
                EXPECT_TRUE(OnScreen(L"Invalid code page"));
                Key(KC_ENTER);
              },
              [&] {
                EXPECT_EQ(g_translationCodePage, 0);
                Key(KC_ESC);
              }});
}

TEST_F(ViewerModesTest, AltTDoesNothingForUnicodeFiles) {
  const Westring path = dir_.Put("utf8.txt", "plain\n");
  g_settings.translateCP = "866";
  // A UTF-8 file ignores Alt+T: the encoding stays UTF-8 and the list index stays at 0.
  View(path, {[&] { Key(kAltT); },
              [&] {
                EXPECT_EQ(Row(0).substr(65, 5), L"UTF-8");
                EXPECT_EQ(g_translationIndex, 0);
                Key(KC_ESC);
              }});
}

TEST_F(ViewerModesTest, EncodingDialog) {
  const Westring path =
      dir_.Put("u16.txt", "\xFF\xFE" + Encode(EncodingKind::UTF16LE, L"Hello\r\nworld\r\n"));
  View(path, {[&] {
                EXPECT_EQ(Row(0).substr(65, 6), L"UTF-16");
                Key(kAltE);
              },
              [&] {
                EXPECT_TRUE(OnScreen(L"Select File Encoding"));
                // Up to UTF-8, Enter.
                Keys({KC_UP, KC_ENTER});
              },
              [&] {
                EXPECT_EQ(Row(0).substr(65, 5), L"UTF-8");
                // Each UTF-16LE character is an ASCII byte then a NUL. Read as UTF-8, the NUL
                // shows as a blank between letters.
                EXPECT_EQ(TextRow(0).substr(0, 5), L"H e l");  // the NUL bytes read as blanks
                Key(KC_ESC);
              }});
}

TEST_F(ViewerModesTest, FollowModePicksUpAppendedLines) {
  const std::string name = "growing.log";
  const Westring path = dir_.Put(name, Lines(1, 30));
  View(path, {[&] { Key(kAltF); },
              [&] {
                EXPECT_TRUE(viewer_->IsFollowing());
                // Text rows are 0 to 22, so row 22 is the last of the 23 text lines; follow mode
                // puts the file's last line there.
                EXPECT_EQ(TextRow(22), L"line 30");
                EXPECT_NE(Row(24).find(L"Follow Mode ON - ESC to cancel"), std::wstring::npos);
                EXPECT_EQ(AttrAt(40, 24), Colour(kColourErrors));
                // Appended after the screen is checked, so only a later time-out can show the new
                // lines.
                dir_.Append(name, Lines(31, 35));
              },
              [&] {
                // The next time-out showed the new end.
                EXPECT_EQ(TextRow(22), L"line 35");
                Key(KC_UP);
              },
              [&] {
                // Keys keep working; the next time-out goes to the end again.
                Key(KC_ESC);
              },
              [&] {
                EXPECT_FALSE(viewer_->IsFollowing());
                EXPECT_EQ(Row(24).find(L"Follow Mode"), std::wstring::npos);
                EXPECT_EQ(Row(24).substr(0, 5), L"1Help");
                Key(KC_ESC);
              }});
}

TEST_F(ViewerModesTest, FileThatShrinksAndGrowsWhileViewed) {
  const std::string name = "changing.txt";
  const Westring path = dir_.Put(name, Lines(1, 100));
  View(path, {[&] { Key(KC_END); },
              [&] {
                EXPECT_EQ(TextRow(22), L"line 100");
                // Cut short in place, as a rotated log is.
                ASSERT_EQ(truncate((dir_ / name).c_str(), 0), 0);
                dir_.Append(name, Lines(1, 5));
                Key(KC_END);
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"line 1");
                EXPECT_EQ(TextRow(4), L"line 5");
                EXPECT_EQ(TextRow(5), L"");
                dir_.Append(name, Lines(6, 40));
                Key(KC_END);
              },
              [&] {
                EXPECT_EQ(TextRow(22), L"line 40");
                Keys({KC_PGUP, KC_PGUP, KC_HOME, KC_F4, KC_END});
              },
              [&] {
                ASSERT_EQ(truncate((dir_ / name).c_str(), 10), 0);
                Keys({KC_UP, KC_PGUP, KC_DOWN, KC_F4, KC_END, KC_PGUP, KC_PGDN});
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"line 1");
                Key(KC_ESC);
              }});
}

// A file emptied while viewed shows nothing from the next move on; one
// removed while viewed is still read through the open file.
TEST_F(ViewerModesTest, FileThatIsEmptiedOrRemovedWhileViewed) {
  const Westring path = dir_.Put("emptied.txt", Lines(1, 100));
  View(path, {[&] { Keys({KC_PGDN, KC_PGDN}); },
              [&] {
                ASSERT_EQ(truncate((dir_ / "emptied.txt").c_str(), 0), 0);
                Keys({KC_UP, KC_PGDN, KC_END});
              },
              [&] {
                // Every row is empty after the file was emptied, and the position reads 100.00%.
                for (int row = 0; row < 23; ++row) EXPECT_EQ(TextRow(row), L"") << row;
                EXPECT_EQ(Row(0).substr(73), L"100.00%");
                Keys({KC_HOME, KC_F4, KC_END, KC_PGUP, KC_F4, KC_PGDN});
              },
              [&] {
                // The mix of moves and F4 presses over an empty file leaves the top at offset 0.
                EXPECT_EQ(viewer_->Top(), 0);
                Key(KC_ESC);
              }});
  const Westring gone = dir_.Put("gone.txt", Lines(1, 100));
  View(gone, {[&] {
                // Removed only after the viewer has opened it.
                ASSERT_EQ(unlink((dir_ / "gone.txt").c_str()), 0);
                Key(KC_END);
              },
              [&] {
                EXPECT_EQ(TextRow(22), L"line 100");
                Key(KC_ESC);
              }});
}

TEST_F(ViewerModesTest, RemembersPositionAndEncodingForTheRun) {
  const Westring path = dir_.Put("remember.txt", Lines(1, 100));
  View(path, {[&] { Keys({KC_PGDN, KC_DOWN}); },
              [&] {
                EXPECT_EQ(TextRow(0), L"line 24");
                Key(kAltC);
                Type(L"1251");
                Key(KC_ENTER);
              },
              [&] { Key(KC_ESC); }});
  // The record is looked up by the exact path given to View.
  const HISTREC* record = FileStatuses().Find(path);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, EncodingKind::CodePage);
  EXPECT_EQ(record->codePage, 1251);
  // Reset so that the CP1251 shown on the second viewing can only come from the record.
  g_translationCodePage = 0;
  View(path, {[&] {
         EXPECT_EQ(TextRow(0), L"line 24");
         EXPECT_EQ(Row(0).substr(65, 6), L"CP1251");
         Key(KC_ESC);
       }});
  // Another file is a record of its own; names differing in case too.
  const Westring other = dir_.Put("Remember.txt", Lines(1, 100));
  View(other, {[&] {
         EXPECT_EQ(TextRow(0), L"line 1");
         Key(KC_ESC);
       }});
}

TEST_F(ViewerModesTest, RemembersTheEditorsTopLine) {
  const Westring path = dir_.Put("edited.txt", Lines(1, 100));
  FileStatuses().Obtain(path).editorTopLine = 9;
  View(path, {[&] {
         EXPECT_EQ(TextRow(0), L"line 10");
         Key(KC_ESC);
       }});
}

TEST_F(ViewerModesTest, RememberedTopOfAFileThatChangedGoesToALineStart) {
  const Westring path = dir_.Put("changed.txt", Lines(1, 100));
  FileStatuses().Obtain(path).viewerTop = 16;  // inside "line 3"
  View(path, {[&] {
         EXPECT_EQ(viewer_->Top(), 14);
         EXPECT_EQ(TextRow(0), L"line 3");
         Key(KC_ESC);
       }});
}

const char kSyntax[] =
    "[Colour Classes]\n"
    "Comment:7\n"
    "[C:*.c]\n"
    "blockcomment:Comment:/*:*/\n"
    "words:15:int\n";

TEST_F(ViewerModesTest, HighlightingCarriesStatesThroughTheFile) {
  dir_.Put("syntax.ini", kSyntax);
  std::string text = "int a;\n/* a comment\n";
  for (int i = 0; i < 4000; ++i) text += "still in the comment " + std::to_string(i) + "\n";
  text += "end */ int b;\n" + Lines(1, 50);
  const Westring path = dir_.Put("long.c", text);
  // Background from the viewer's colour (high nibble) with the class's foreground in the low
  // nibble.
  const Attribute comment = Attribute((Colour(kColourFileViewer) & 0xF0) | 7);
  const Attribute keyword = Attribute((Colour(kColourFileViewer) & 0xF0) | 15);
  View(path, {[&] {
                EXPECT_TRUE(viewer_->IsHighlighting());
                // Screen row 0 is the status line, so text row 0 is screen row 1. int is a
                // keyword, and column 4 ("a") keeps the plain viewer colour.
                EXPECT_EQ(AttrAt(0, 1), keyword);
                EXPECT_EQ(AttrAt(4, 1), Colour(kColourFileViewer));
                EXPECT_EQ(AttrAt(0, 2), comment);
                // Into the middle of the comment.
                Key(kAltL);
                Type(L"2000");
                Key(KC_ENTER);
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"still in the comment 1997");
                EXPECT_EQ(AttrAt(0, 1), comment);
                // Jumping into the middle makes the viewer keep colouring states along the way,
                // more than the initial ones.
                EXPECT_GT(viewer_->SyntaxStates().Count(), 2);
                Key(KC_END);
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"line 28");
                Keys({KC_PGUP, KC_PGUP, KC_UP});
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"still in the comment 3983");
                EXPECT_EQ(AttrAt(0, 1), comment);
                // Alt+H turns highlighting off, and the next Alt+H turns it back on.
                Key(kAltH);
              },
              [&] {
                EXPECT_FALSE(viewer_->IsHighlighting());
                EXPECT_EQ(AttrAt(0, 1), Colour(kColourFileViewer));
                Key(kAltH);
              },
              [&] {
                EXPECT_TRUE(viewer_->IsHighlighting());
                EXPECT_EQ(AttrAt(0, 1), comment);
                Key(KC_ESC);
              }});
}

// A coloured line of 200,000 characters shown from its middle: colouring
// resumes inside the line instead of at its start, and every cell on the
// screen has the colour that colouring the whole line gives it.
TEST_F(ViewerModesTest, ColoursInsideALongLineAreThoseOfTheWholeLine) {
  dir_.Put("syntax.ini", kSyntax);
  // A comment from about 10 to 120,000, then code.
  std::wstring line = L"int a; /* ";
  while (line.size() < 120000) line += L"int in a comment ";
  line += L"*/ ";
  while (line.size() < 200000) line += L"int x; y = int; ";
  const Westring path = dir_.Put("long.c", ToUtf8(Westring(line.c_str())).c_str() + std::string("\nint\n"));
  CSyntaxContext whole;
  ASSERT_TRUE(whole.Load(dir_.Wide("syntax.ini"), path));
  // The line is coloured once from its start with a fresh state, giving the colour every character
  // should show.
  std::vector<Attribute> expected(line.size());
  CContextStack state;
  whole.ColourCharacters(line.c_str(), int(line.size()), state, expected.data());
  auto check = [&] {
    // Wrapped at 80 columns, and the line is ASCII, so byte offsets equal character indexes. The
    // top row times 80 is the index of the top-left cell.
    const int64_t first = int64_t(viewer_->TopRow()) * 80;
    int wrong = 0;
    for (int row = 0; row < 23; ++row)
      for (int column = 0; column < 80; ++column)
        if (AttrAt(column, row + 1) != expected[size_t(first + row * 80 + column)] &&
            AttrAt(column, row + 1) != Colour(kColourHighlight))  // the character Alt+O went to
          ++wrong;
    EXPECT_EQ(wrong, 0) << "top row " << viewer_->TopRow();
  };
  View(path, {[&] {
                check();
                Key(kAltO);
                Type(L"186A0");  // 100,000: inside the comment
                Key(KC_ENTER);
              },
              [&] {
                // Alt+O takes a hex offset; 100,000 / 80 puts the top at row 1250.
                EXPECT_EQ(viewer_->TopRow(), 100000 / 80);
                check();
                Keys({KC_PGUP, KC_PGUP});
              },
              [&] {
                check();
                Key(kAltO);
                // Jumping to the comment's end checks the colouring across the point where the
                // comment closes.
                Type(L"1D4C0");  // 120,000: where the comment ends
                Key(KC_ENTER);
              },
              [&] {
                check();
                Keys({KC_PGDN, KC_PGDN, KC_PGDN, KC_DOWN});
              },
              [&] {
                check();
                // Unwrapped, the line is the first row, from column 40.
                Keys({KC_HOME, KC_F2, KC_CTRL_RIGHT});
              },
              [&] {
                int wrong = 0;
                for (int column = 0; column < 79; ++column)
                  if (AttrAt(column, 1) != expected[40 + size_t(column)]) ++wrong;
                EXPECT_EQ(wrong, 0);
                Key(KC_ESC);
              }});
}

TEST_F(ViewerModesTest, NoHighlightingForFilesNoSectionMatches) {
  dir_.Put("syntax.ini", kSyntax);
  const Westring path = dir_.Put("notes.txt", "int a; /* x */\n");
  View(path, {[&] {
                // *.txt matches no section, so highlighting starts off and Alt+H cannot turn it
                // on.
                EXPECT_FALSE(viewer_->IsHighlighting());
                Key(kAltH);
              },
              [&] {
                EXPECT_FALSE(viewer_->IsHighlighting());
                EXPECT_EQ(AttrAt(0, 1), Colour(kColourFileViewer));
                Key(KC_ESC);
              }});
}

TEST_F(ViewerModesTest, DamagedSyntaxFileIsReportedOnceWithItsLine) {
  dir_.Put("syntax.ini", "[C:*.c]\nwords:Nowhere:int\n");
  const Westring path = dir_.Put("a.c", "int a;\n");
  View(path, {[&] {
                EXPECT_TRUE(OnScreen(L"Unknown colour class or colour number: Nowhere"));
                EXPECT_TRUE(OnScreen(L"syntax.ini, line 2"));
                Key(KC_ENTER);
              },
              [&] {
                // After the message, highlighting still runs with the rest of the file.
                EXPECT_TRUE(viewer_->IsHighlighting());
                Key(KC_ESC);
              }});
  // Viewing again does not repeat the same message.
  View(path, {[&] {
         EXPECT_FALSE(OnScreen(L"Nowhere"));
         Key(KC_ESC);
       }});
}

TEST_F(ViewerModesTest, Mouse) {
  const Westring path = dir_.Put("mouse.txt", Lines(1, 100));
  // No scroll delay, so holding a button scrolls without waiting.
  g_settings.scrollDelay = 0;
  View(path, {[&] {
                // A press in the bottom third scrolls until the next event
                // (here the release at once).
                Mouse(TConsoleEvent::kButtonPress, 1, 40, 22);
                Mouse(TConsoleEvent::kButtonRelease, 1, 40, 22);
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"line 2");
                Mouse(TConsoleEvent::kWheel, -1, 0, 0);
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"line 5");
                Mouse(TConsoleEvent::kWheel, 1, 0, 0);
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"line 2");
                // The secondary button moves by pages.
                Mouse(TConsoleEvent::kButtonPress, 2, 40, 22);
                Mouse(TConsoleEvent::kButtonRelease, 2, 40, 22);
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"line 24");
                // A click on "9End" in the key bar.
                Mouse(TConsoleEvent::kButtonPress, 1, 66, 24);
                Mouse(TConsoleEvent::kButtonRelease, 1, 66, 24);
              },
              [&] {
                EXPECT_EQ(TextRow(22), L"line 100");
                // The centre does nothing; "10Quit" ends viewing.
                Mouse(TConsoleEvent::kButtonPress, 1, 40, 12);
                Mouse(TConsoleEvent::kButtonRelease, 1, 40, 12);
                // The press on "10Quit" ends viewing, so no step follows it.
                Mouse(TConsoleEvent::kButtonPress, 1, 75, 24);
              }});
}

TEST_F(ViewerModesTest, EditorSeam) {
  const Westring path = dir_.Put("edit.txt", Lines(1, 100));
  // Without an editor the keys do nothing.
  View(path, {[&] { Key(kAltF4); },
              [&] {
                EXPECT_EQ(TextRow(0), L"line 1");
                Key(KC_PGDN);
              },
              [&] { Key(KC_ESC); }});
  Westring edited;
  int64_t offset = -1;
  g_viewerEditHook = [&](const Westring& name, int64_t at) {
    edited = name;
    offset = at;
  };
  // With a hook set, Shift+F4 hands the file and its top offset to the hook, and viewing ends with
  // KC_ESC.
  EXPECT_EQ(View(path, {[&] { Key(kShiftF4); }}), KeyCode(KC_ESC));
  EXPECT_TRUE(edited.EqualsExact(path));
  // The top remembered from the first viewing: "line 23" (lines 1-9 take
  // 7 bytes, the others 8).
  EXPECT_EQ(offset, 9 * 7 + 13 * 8);
}

TEST_F(ViewerModesTest, PreviousAndNextFileKeys) {
  const Westring path = dir_.Put("a.txt", "a\n");
  // Alt+Up and Alt+Down end viewing and come back as they are, so the caller can move to another
  // file. Being terminated or pressing F3 ends viewing as Esc.
  EXPECT_EQ(View(path, {[&] { Key(kAltUp); }}), kAltUp);
  EXPECT_EQ(View(path, {[&] { Key(kAltDown); }}), kAltDown);
  EXPECT_EQ(View(path, {[&] { Terminate(); }}), KeyCode(KC_ESC));
  EXPECT_EQ(View(path, {[&] { Key(KC_F3); }}), KeyCode(KC_ESC));
}

TEST_F(ViewerModesTest, ClockIsOffWhileViewing) {
  g_settings.clock = true;
  const Westring path = dir_.Put("a.txt", "a\n");
  // The clock is off while the viewer runs and is restored when viewing ends.
  View(path, {[&] {
         EXPECT_FALSE(g_settings.clock);
         Key(KC_ESC);
       }});
  EXPECT_TRUE(g_settings.clock);
}

// A 10 GB file of nothing: one line of NULs, which read as blanks. Opening
// it, End and Page Up read a handful of blocks in both modes, whatever the
// time they take.
TEST_F(ViewerModesTest, HugeSparseFile) {
  const std::string name = dir_ / "sparse.bin";
  const int fd = open(name.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 10 << 30 is 10,737,418,240 bytes. ftruncate makes it without writing data, and the test is
  // skipped where the file system refuses.
  const int64_t size = int64_t(10) << 30;
  if (ftruncate(fd, size) != 0) {
    close(fd);
    GTEST_SKIP() << "no room for a sparse file here";
  }
  ASSERT_EQ(pwrite(fd, "THE END\n", 8, size - 8), 8);
  close(fd);
  // Counts are cumulative over the whole viewing, so the bounds at later steps include earlier
  // reads.
  auto blocks = [&] {
    const CachedFile::TStats s = viewer_->File().Stats();
    return s.ownReads + s.readAheadReads;
  };
  View(FromUtf8(Estring(name.c_str())), {[&] { Key(KC_END); },
                                        [&] {
                                          const std::wstring last = TextRow(22);
                                          // The NULs read as blanks, so the last row ends in a
                                          // blank followed by "THE END".
                                          EXPECT_EQ(last.substr(last.size() - 8), L" THE END");
                                          EXPECT_LT(blocks(), 400);
                                          Keys({KC_PGUP, KC_PGUP, KC_PGUP, KC_F2, KC_PGUP});
                                        },
                                        [&] {
                                          EXPECT_LT(blocks(), 4000);
                                          Keys({KC_F4, KC_END});
                                        },
                                        [&] {
                                          // F4 shows 16 bytes per row, and End puts 23 rows of
                                          // them at the end. The last row starts at size - 16,
                                          // which is 27FFFFFF0 in hex.
                                          EXPECT_EQ(viewer_->Top(), size - 23 * 16);
                                          EXPECT_EQ(Row(0).substr(73), L"100.00%");
                                          EXPECT_EQ(Row(23).substr(0, 10), L"27FFFFFF0 ");
                                          EXPECT_LT(blocks(), 4100);
                                          Key(KC_ESC);
                                        }});
}

}  // namespace
