// Loading and saving: every encoding and line-end form comes back byte for
// byte, and a save that fails never touches the file on disk.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor/edit_file.h"
#include "tests/editor/editor_test_support.h"
#include "tests/support/run_as_nobody.h"

using namespace VKEditor;

namespace {

// Key codes as the console queue takes them. Below, Shift+F10 saves and leaves the editor, and
// Alt+U switches the line ends to LF and marks the text modified.
constexpr KeyCode kShiftF10 = 0x3005D, kAltU = 0x10016;

std::string Bom(EncodingKind kind) {
  // The byte order mark for the encoding, returned as raw bytes so it can be put in front of
  // encoded text.
  const TByteOrderMark bom = ByteOrderMark(kind);
  return std::string(reinterpret_cast<const char*>(bom.bytes), size_t(bom.length));
}

// Names in a directory other than "." and "..": a failed save leaves no
// temporary file behind.
std::vector<std::string> Names(const std::string& directory) {
  // If opendir fails, the loop condition yields nullptr at once, so the result is empty and
  // closedir is skipped.
  std::vector<std::string> names;
  DIR* d = opendir(directory.c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (d) closedir(d);
  return names;
}

// Every byte value, and runs of the ones that end lines.
std::string BinaryBytes() {
  std::string bytes;
  // Because 7 is odd, b*7+round runs through all 256 byte values once per round, in a different
  // order each round: round 0 maps b=1 to 7, round 1 maps b=0 to 1. Four rounds of 256+7 bytes
  // make 1052 bytes.
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) bytes += char((b * 7 + round) & 0xFF);
    // The explicit length keeps the NULs; a plain literal would stop at the first one.
    bytes += std::string("\0\0\r\r\n\n\0", 7);
  }
  return bytes;
}

// ---------------------------------------------------------------- round trips

struct RoundTrip {
  // Row name, used as the test's suffix by INSTANTIATE_TEST_SUITE_P.
  const char* name;
  EncodingKind kind;
  bool bom;
  const wchar_t* lineEnd;  // what the lines are separated by
  bool finalBreak;         // the file ends with a line break
  // One of the kLineEnd constants that Format().lineEnd reports.
  int lineEndStyle;        // what the editor should find
};

class EditorFileRoundTrip : public EditorTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(EditorFileRoundTrip, AnUneditedFileIsSavedWithTheSameBytes) {
  const RoundTrip& c = GetParam();
  // Sets the code page so the CodePage rows decode and re-encode the umlauts and euro sign the way
  // Encode did.
  g_settings.textCodePage = 1252;  // the code page of CodePage files here
  std::wstring text;
  const wchar_t* lines[] = {L"First line", L"Zweite Zeile: \u00e4\u00f6\u00fc \u20ac", L"", L"\tthird"};
  // A separator follows each of the first three lines and the fourth only when finalBreak is set,
  // so the editor sees an empty fifth line in that case.
  for (size_t i = 0; i < 4; ++i) {
    text += lines[i];
    if (i < 3 || c.finalBreak) text += c.lineEnd;
  }
  // The expected bytes on disk: optional mark, then the encoded text; an unedited save must
  // reproduce them exactly.
  const std::string bytes = (c.bom ? Bom(c.kind) : std::string()) + Encode(c.kind, text);
  OpenWith("file.txt", bytes);
  EXPECT_EQ(Ed().Format().kind, c.kind == EncodingKind::CodePage ? EncodingKind::CodePage : c.kind);
  EXPECT_EQ(Ed().Format().hasBom, c.bom);
  EXPECT_EQ(Ed().Format().lineEnd, c.lineEndStyle);
  EXPECT_EQ(Ed().Lines().Count(), c.finalBreak ? 5 : 4);
  EXPECT_EQ(std::wstring(Ed().Lines().Text(1)), lines[1]);
  EXPECT_FALSE(Ed().IsModified());
  ASSERT_TRUE(Ed().Save());
  // Comparing hex dumps makes a failure show which bytes differ.
  EXPECT_EQ(Hex(dir_.Get("file.txt")), Hex(bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditorFileRoundTrip,
    ::testing::Values(
        RoundTrip{"Utf8Lf", EncodingKind::UTF8, false, L"\n", true, kLineEndLf},
        RoundTrip{"Utf8CrLf", EncodingKind::UTF8, false, L"\r\n", true, kLineEndCrLf},
        RoundTrip{"Utf8NoFinalBreak", EncodingKind::UTF8, false, L"\n", false, kLineEndLf},
        RoundTrip{"Utf8CrLfNoFinalBreak", EncodingKind::UTF8, false, L"\r\n", false, kLineEndCrLf},
        RoundTrip{"Utf8Bom", EncodingKind::UTF8, true, L"\r\n", true, kLineEndCrLf},
        RoundTrip{"Utf16LeBom", EncodingKind::UTF16LE, true, L"\r\n", true, kLineEndCrLf},
        RoundTrip{"Utf16BeBom", EncodingKind::UTF16BE, true, L"\n", false, kLineEndLf},
        RoundTrip{"Utf16LeNoBom", EncodingKind::UTF16LE, false, L"\n", true, kLineEndLf},
        RoundTrip{"Utf32LeBom", EncodingKind::UTF32LE, true, L"\n", true, kLineEndLf},
        RoundTrip{"Utf32BeBom", EncodingKind::UTF32BE, true, L"\r\n", false, kLineEndCrLf},
        RoundTrip{"CodePage1252", EncodingKind::CodePage, false, L"\r\n", true, kLineEndCrLf},
        RoundTrip{"CodePage1252Lf", EncodingKind::CodePage, false, L"\n", false, kLineEndLf}),
    [](const ::testing::TestParamInfo<RoundTrip>& row) { return std::string(row.param.name); });

struct OddBytes {
  const char* name;
  std::string bytes;
  // Each warning box takes one Enter from the key queue.
  int invalidWarnings;  // message boxes the load shows
};

class EditorFileOddBytes : public EditorTest, public ::testing::WithParamInterface<OddBytes> {};

TEST_P(EditorFileOddBytes, SurviveAnUneditedSave) {
  const OddBytes& c = GetParam();
  g_settings.textCodePage = 1252;
  // The Enters are queued before the load, because the load shows its boxes and waits for keys
  // before returning.
  for (int i = 0; i < c.invalidWarnings; ++i) Key(KC_ENTER);
  OpenWith("odd.txt", c.bytes);
  // An empty queue means every queued Enter closed a box during the load.
  EXPECT_TRUE(console_.Queue().IsEmpty()) << "the load showed fewer warnings than expected";
  ASSERT_TRUE(Ed().Save());
  // Nothing was edited, so the save must write back the odd bytes unchanged, including lone CRs,
  // NULs and undecodable sequences.
  EXPECT_EQ(Hex(dir_.Get("odd.txt")), Hex(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditorFileOddBytes,
    ::testing::Values(
        OddBytes{"MixedLineEnds", "one\r\ntwo\nthree\r\nfour\n", 0},
        OddBytes{"LoneCarriageReturns", "old\rmac\rtext\r", 0},
        OddBytes{"LfCrBreaks", "a\n\rb\n\rc", 0},
        OddBytes{"NulBytes", std::string("a\0b\r\nc\0", 7), 0},
        OddBytes{"EmptyLinesOfCr", "x\r\r\r\ny\r\n", 0},
        OddBytes{"CodePageByteWithoutCharacter", "caf\xe9 \x81\x8d\x8f\x90\x9d end\r\n", 0},
        // Detection gives up on UTF-8 at the broken sequence: the bytes are a code page's.
        OddBytes{"MalformedUtf8ReadAsCodePage", "gr\xc3\xbc\xc3 \xff\xfe ok\n\xe2\x82", 0},
        // Broken sequences past the detection window stay UTF-8 and are warned about.
        OddBytes{"MalformedUtf8PastDetection",
                 "\xc3\xa9\n" + std::string(40000, 'x') + "\ngr\xc3\xbc\xc3 \xff\xfe ok\n\xe2\x82", 1},
        // Forms a strict reader refuses come back as the bytes they were.
        OddBytes{"OverlongAndSurrogateFormsPastDetection",
                 "\xc3\xa9\n" + std::string(40000, 'x') + "\n\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80\n", 1},
        OddBytes{"BinaryBytes", BinaryBytes(), 0},
        OddBytes{"EmptyFile", "", 0}),
    [](const ::testing::TestParamInfo<OddBytes>& row) { return std::string(row.param.name); });

// The 40000-character line pushes the bad bytes past the window in which the encoding is chosen,
// so the file is still read as UTF-8. Two lines, "\xff bad" and "fine \xe9\xe9", fail to decode,
// hence "2 lines".
TEST_F(EditorTest, MalformedUtf8IsReportedWithTheCountOfLines) {
  // Valid UTF-8 throughout the detection window; the damage comes later.
  dir_.Put("bad.txt", "\xc3\xa9 good\n" + std::string(40000, 'x') + "\nok\n\xff bad\nfine \xe9\xe9\n\xc3\xa9 good\n");
  // The warning comes before the editor is entered; Enter closes it.
  Key(KC_ENTER);
  bool warned = false;
  SetIdleHook([&] {
    // The hook runs while the box is on screen, before the queued Enter closes it.
    if (OnScreen(L"Invalid encoding found on 2 lines")) warned = true;
  });
  ASSERT_TRUE(OpenFile("bad.txt"));
  EXPECT_TRUE(warned) << Screen();
}

TEST_F(EditorTest, AFileLargerThanMemoryIsRefusedBeforeItIsRead) {
  // Sparse: it takes no room on the disk, but its lines would take 16 TiB.
  dir_.Put("huge.txt", "");
  // A length of 4 << 40 bytes is 4 TiB, and the editor estimates its lines at 16 TiB: 2^44 bytes /
  // 2^20 = 16777216 MB, the number the message must show.
  ASSERT_EQ(truncate((dir_ / "huge.txt").c_str(), int64_t(4) << 40), 0);
  Key(KC_ENTER);
  bool refused = false;
  Watch([&] {
    if (OnScreen(L"out of memory") && OnScreen(L"The file needs about 16777216 MB")) refused = true;
  });
  EXPECT_FALSE(OpenFile("huge.txt"));
  EXPECT_TRUE(refused) << Screen();
}

TEST_F(EditorTest, WhatCannotBeReadIsNotEdited) {
  ASSERT_EQ(mkdir((dir_ / "folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  // Each name queues its own Enter for its own error box.
  for (const char* name : {"folder", "fifo"}) {
    SCOPED_TRACE(name);
    Key(KC_ENTER);
    bool told = false;
    Watch([&] {
      if (OnScreen(L"Is a directory") || OnScreen(L"Invalid argument")) told = true;
    });
    EXPECT_FALSE(OpenFile(name));
    EXPECT_TRUE(told) << Screen();
  }
}

TEST_F(EditorTest, AKeyPressedWhileReadingCancelsTheLoad) {
  // Large enough for the progress to be asked after the first megabyte.
  std::string text;
  while (text.size() < 2 << 20) text += std::string(63, 'x') + "\n";
  dir_.Put("long.txt", text);
  // The queued key is seen by the progress check and cancels the load.
  Key('q');
  EXPECT_FALSE(OpenFile("long.txt"));
  EXPECT_TRUE(console_.Queue().IsEmpty()) << "the key that cancelled is not typed later";
  // The queue is now empty, so the second load runs to the end.
  ASSERT_TRUE(OpenFile("long.txt"));
  EXPECT_EQ(Ed().Lines().Count(), (2 << 20) / 64 + 1);
}

// ---------------------------------------------------------------- line ends

TEST_F(EditorTest, ACrLfFileStaysCrLfAndAltUTurnsItIntoLf) {
  OpenWith("crlf.txt", "one\r\ntwo\r\n");
  // End, then Enter, puts a new line after "one", and "new" is typed into it.
  Keys({KC_END});
  Key(KC_ENTER);
  Type(L"new");
  Run();
  ASSERT_TRUE(Ed().Save());
  // The inserted break takes the file's CR LF style.
  EXPECT_EQ(dir_.Get("crlf.txt"), "one\r\nnew\r\ntwo\r\n");
  EXPECT_FALSE(Ed().IsModified());
  Key(kAltU);
  Run();
  EXPECT_TRUE(Ed().IsModified()) << "a changed line-end style is a change to save";
  ASSERT_TRUE(Ed().Save());
  EXPECT_EQ(dir_.Get("crlf.txt"), "one\nnew\ntwo\n");
}

TEST_F(EditorTest, AltUMakesMixedLineEndsUniform) {
  // The lone CR between c and d is a break too, so Alt+U gives four LF lines.
  OpenWith("mixed.txt", "a\r\nb\nc\rd\n");
  // The first break with a line feed decides: CR LF.
  EXPECT_EQ(Ed().Format().lineEnd, kLineEndCrLf);
  Key(kAltU);
  Run();
  ASSERT_TRUE(Ed().Save());
  EXPECT_EQ(dir_.Get("mixed.txt"), "a\nb\nc\nd\n");
}

// ---------------------------------------------------------------- new files

TEST_F(EditorTest, AMissingFileIsCreatedOnlyAfterYes) {
  // Declines the question whether to create the missing file.
  Key('n');
  EXPECT_FALSE(Open(dir_.Wide("new.txt")));
  Key('y');
  ASSERT_TRUE(Open(dir_.Wide("new.txt")));
  EXPECT_TRUE(Ed().IsNewFile());
  EXPECT_EQ(Ed().Lines().Count(), 1);
  // Leaving an untouched new file creates nothing.
  Key(KC_ESC);
  EXPECT_TRUE(Run());
  Close();
  // dir_ / "" is the directory itself; an empty listing shows that no file and no temporary file
  // were made.
  EXPECT_EQ(Names(dir_ / ""), std::vector<std::string>{});

  Key('y');
  ASSERT_TRUE(Open(dir_.Wide("new.txt")));
  Type(L"hello");
  Key(kShiftF10);
  EXPECT_TRUE(Run());
  EXPECT_EQ(dir_.Get("new.txt"), "hello");
  // umask can only be read by setting it, so it is set to 0 and put back at once. A new file gets
  // 0666 minus the mask bits.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(Mode("new.txt"), 0666 & ~mask);
}

// ---------------------------------------------------------------- safe save

TEST_F(EditorTest, AFailedWriteLeavesTheFileAndTheBufferAsTheyWere) {
  const std::string original = "line 1\nline 2\nline 3\n";
  OpenWith("keep.txt", original);
  Type(L"changed ");
  Run();
  // Makes the next write fail with "no space left on device", as if the disk were full.
  StdFile::FailWriteOnce(1, ENOSPC);
  // The error message: Enter closes it.
  Key(KC_ENTER);
  bool reported = false;
  SetIdleHook([&] {
    if (OnScreen(L"Error writing text file: No space left on device")) reported = true;
  });
  EXPECT_FALSE(Ed().Save());
  EXPECT_TRUE(reported);
  EXPECT_EQ(dir_.Get("keep.txt"), original);
  // Only keep.txt remains, so the temporary file written before the failure was removed.
  EXPECT_EQ(Names(dir_ / ""), std::vector<std::string>{"keep.txt"});
  // The buffer keeps the edit and stays modified, so nothing is lost and a later save can retry.
  EXPECT_TRUE(Ed().IsModified());
  EXPECT_EQ(std::wstring(Ed().Lines().Text(0)), L"changed line 1");

  // A failing rename, the last step, changes nothing either.
  FailNextReplaceRename(EXDEV);
  // Clears the earlier hook, whose captured flag is no longer wanted.
  SetIdleHook(nullptr);
  Key(KC_ENTER);
  EXPECT_FALSE(Ed().Save());
  EXPECT_EQ(dir_.Get("keep.txt"), original);
  EXPECT_EQ(Names(dir_ / ""), std::vector<std::string>{"keep.txt"});

  // No failure is injected now, so the retry writes the edited text.
  EXPECT_TRUE(Ed().Save());
  EXPECT_EQ(dir_.Get("keep.txt"), "changed line 1\nline 2\nline 3\n");
}

TEST_F(EditorTest, TheExitQuestionComesBackWhenSavingFails) {
  OpenWith("quit.txt", "text\n");
  Type(L"x");
  Run();
  StdFile::FailWriteOnce(1, ENOSPC);
  // Save (fails: the error, Enter), the question again: Edit.
  Keys({KC_ESC, 's', KC_ENTER, 'e'});
  EXPECT_FALSE(Run());
  EXPECT_EQ(dir_.Get("quit.txt"), "text\n");
  // F10 brings the question again, and 's' now saves because no failure is pending.
  Keys({KC_F10, 's'});
  EXPECT_TRUE(Run());
  EXPECT_EQ(dir_.Get("quit.txt"), "xtext\n");
}

TEST_F(EditorTest, ASymbolicLinkStaysALinkAndItsTargetIsReplaced) {
  dir_.Put("target.txt", "old\n");
  ASSERT_EQ(symlink("target.txt", (dir_ / "link.txt").c_str()), 0);
  ASSERT_TRUE(OpenFile("link.txt"));
  Type(L"new ");
  Run();
  ASSERT_TRUE(Ed().Save());
  struct stat st;
  ASSERT_EQ(lstat((dir_ / "link.txt").c_str(), &st), 0);
  // lstat does not follow the link, so S_ISLNK shows that the name is still a link and was not
  // replaced by a plain file.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir_.Get("target.txt"), "new old\n");
}

TEST_F(EditorTest, ModeAndHardLinksAreKept) {
  dir_.Put("shared.txt", "abc\n");
  ASSERT_EQ(chmod((dir_ / "shared.txt").c_str(), 0640), 0);
  // The file has two names sharing one inode. Replacing it with a new file would separate them, so
  // the check on other.txt shows that the content was rewritten in the shared file.
  ASSERT_EQ(link((dir_ / "shared.txt").c_str(), (dir_ / "other.txt").c_str()), 0);
  ASSERT_TRUE(OpenFile("shared.txt"));
  Type(L"+");
  Run();
  ASSERT_TRUE(Ed().Save());
  EXPECT_EQ(dir_.Get("shared.txt"), "+abc\n");
  EXPECT_EQ(dir_.Get("other.txt"), "+abc\n") << "the other hard link sees the new text";
  // The permissions survive, both with a second link and without one (plain.txt).
  EXPECT_EQ(Mode("shared.txt"), 0640u);
  dir_.Put("plain.txt", "abc\n");
  ASSERT_EQ(chmod((dir_ / "plain.txt").c_str(), 0604), 0);
  ASSERT_TRUE(OpenFile("plain.txt"));
  Type(L"+");
  Run();
  ASSERT_TRUE(Ed().Save());
  EXPECT_EQ(Mode("plain.txt"), 0604u);
}

TEST_F(EditorTest, AFailedRewriteInPlaceSaysTheFileMayBeIncomplete) {
  dir_.Put("linked.txt", "first\nsecond\n");
  // The second link means the save rewrites the file itself; a write failing partway can leave the
  // file half overwritten, which the message must say.
  ASSERT_EQ(link((dir_ / "linked.txt").c_str(), (dir_ / "alias.txt").c_str()), 0);
  ASSERT_TRUE(OpenFile("linked.txt"));
  Type(L"new ");
  Run();
  StdFile::FailWriteOnce(1, EIO);
  Key(KC_ENTER);
  bool told = false;
  Watch([&] {
    if (OnScreen(L"Error writing text file: Input/output error") && OnScreen(L"may be incomplete")) told = true;
  });
  EXPECT_FALSE(Ed().Save());
  EXPECT_TRUE(told) << Screen();
  // After the failed save the buffer must still be marked modified.
  EXPECT_TRUE(Ed().IsModified()) << "the text is still to be saved";
  SetIdleHook(nullptr);
  ASSERT_TRUE(Ed().Save());
  EXPECT_EQ(dir_.Get("alias.txt"), "new first\nsecond\n");
}

TEST_F(EditorTest, AFileInADirectoryThatTakesNoNewFileIsSavedInPlace) {
  dir_.Put("notes.txt", "old\n");
  ASSERT_EQ(chmod((dir_ / "notes.txt").c_str(), 0666), 0);
  // A read-only directory refuses a temporary file while the file itself stays writable, so the
  // save must write in place and leave no other name behind.
  ASSERT_EQ(chmod((dir_ / "").c_str(), 0555), 0);
  // The lambda returns a step number instead of using gtest assertions, so it also works when run
  // through RunAsNobody.
  const auto body = [this]() {
    if (!OpenFile("notes.txt")) return 1;
    Type(L"kept ");
    Run();
    if (!Ed().Save()) return 2;
    if (dir_.Get("notes.txt") != "kept old\n") return 3;
    if (Names(dir_ / "") != std::vector<std::string>{"notes.txt"}) return 4;
    return 0;
  };
  // Root ignores permission bits, so under root the body runs as nobody to make the directory's
  // mode take effect.
  EXPECT_EQ(geteuid() == 0 ? RunAsNobody(body) : body(), 0);
  // Gives write permission back so the directory can be removed afterwards.
  ASSERT_EQ(chmod((dir_ / "").c_str(), 0755), 0);
}

TEST_F(EditorTest, AFileThatCannotBeReadIsNotEntered) {
  dir_.Put("secret.txt", "hidden\n");
  // Mode 0 denies reading; as above, this holds only for a user other than root.
  ASSERT_EQ(chmod((dir_ / "secret.txt").c_str(), 0), 0);
  ASSERT_EQ(chmod((dir_ / "").c_str(), 0755), 0);
  Key(KC_ENTER);
  const auto body = [this]() {
    bool told = false;
    Watch([&] {
      if (OnScreen(L"Permission denied") && OnScreen(L"secret.txt")) told = true;
    });
    if (OpenFile("secret.txt")) return 1;
    return told ? 0 : 2;
  };
  EXPECT_EQ(geteuid() == 0 ? RunAsNobody(body) : body(), 0);
}

TEST_F(EditorTest, AReadOnlyFileIsSavedOnlyAfterYes) {
  dir_.Put("ro.txt", "fixed\n");
  ASSERT_EQ(chmod((dir_ / "ro.txt").c_str(), 0444), 0);
  ASSERT_TRUE(OpenFile("ro.txt"));
  Type(L"!");
  Run();
  Key('n');
  EXPECT_FALSE(Ed().Save());
  EXPECT_EQ(dir_.Get("ro.txt"), "fixed\n");
  Key('y');
  EXPECT_TRUE(Ed().Save());
  EXPECT_EQ(dir_.Get("ro.txt"), "!fixed\n");
  // Saving after the yes leaves the file writable for its owner.
  EXPECT_EQ(Mode("ro.txt"), 0644u);
}

TEST_F(EditorTest, AFileChangedOnDiskIsOverwrittenOnlyAfterYes) {
  OpenWith("shared.txt", "mine\n");
  Type(L"edit ");
  Run();
  // Someone else writes the file (with another time stamp).
  dir_.Put("shared.txt", "theirs\n");
  // The file time is set to 1000000000 s, so it differs from the one recorded at load even if the
  // rewrite fell in the same second.
  struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimes((dir_ / "shared.txt").c_str(), times), 0);
  bool asked = false;
  SetIdleHook([&] {
    if (OnScreen(L"File has been modified since it was loaded. Overwrite anyway?")) asked = true;
  });
  Key('n');
  EXPECT_FALSE(Ed().Save());
  EXPECT_TRUE(asked);
  EXPECT_EQ(dir_.Get("shared.txt"), "theirs\n");
  Key('y');
  EXPECT_TRUE(Ed().Save());
  EXPECT_EQ(dir_.Get("shared.txt"), "edit mine\n");
  // Once saved, the file's new time is the one compared: no question.
  SetIdleHook(nullptr);
  // The successful save recorded the new file time, so a further save does not ask.
  EXPECT_TRUE(Ed().Save());
}

TEST_F(EditorTest, CharactersTheCodePageLacksAreSavedOnlyAfterYes) {
  g_settings.textCodePage = 1252;
  OpenWith("cp.txt", "caf\xe9\r\n");
  ASSERT_EQ(Ed().Format().kind, EncodingKind::CodePage);
  // The typed text goes in front of "caf\xe9". On saving, Zhe becomes '?' and the euro sign
  // becomes byte 0x80, so one character is reported as lost.
  Type(L"\u0416\u20ac");  // Cyrillic Zhe (not in CP1252), the euro sign (0x80)
  Run();
  bool asked = false;
  SetIdleHook([&] {
    if (OnScreen(L"1 characters cannot be written in CP1252")) asked = true;
  });
  Key('n');
  EXPECT_FALSE(Ed().Save());
  EXPECT_TRUE(asked);
  EXPECT_EQ(dir_.Get("cp.txt"), "caf\xe9\r\n");
  Key('y');
  EXPECT_TRUE(Ed().Save());
  EXPECT_EQ(dir_.Get("cp.txt"), "?\x80" "caf\xe9\r\n");
}

TEST_F(EditorTest, SaveAsWritesTheChosenNameAndFormat) {
  OpenWith("source.txt", "text\n");
  // The name field is focused and fresh: typing replaces the name.
  Key(KC_F3);
  Type(L"copy.txt");
  // Alt+6: UTF-16 (the byte order mark comes on with it).
  Key(0x1007D, L'6', kShiftAlt);
  Key(KC_ENTER);
  Run();
  EXPECT_EQ(dir_.Get("source.txt"), "text\n");
  // The UTF-16 copy must carry the LE byte order mark and text; the source file stays untouched.
  EXPECT_EQ(Hex(dir_.Get("copy.txt")), Hex(Bom(EncodingKind::UTF16LE) + Encode(EncodingKind::UTF16LE, L"text\n")));
  // After Save As, the editor works on the new name.
  EXPECT_EQ(std::wstring(Ed().FileName().c_str()), std::wstring(dir_.Wide("copy.txt").c_str()));
  EXPECT_FALSE(Ed().IsModified());
}

TEST_F(EditorTest, TheFileStaysAsItWasWhenTheEditorLeavesWithoutSaving) {
  OpenWith("discard.txt", "keep me\n");
  Type(L"junk");
  Keys({KC_ESC, 'e'});
  // Esc asks whether to save, and 'e' goes back to editing, so Run returns false.
  EXPECT_FALSE(Run()) << "Edit returns to editing";
  // 'd' discards the edits and leaves.
  Keys({KC_ESC, 'd'});
  EXPECT_TRUE(Run());
  EXPECT_EQ(dir_.Get("discard.txt"), "keep me\n");
  // The window's close button leaves at once, without a question.
  ASSERT_TRUE(OpenFile("discard.txt"));
  Type(L"more junk");
  // Stands for the window's close button: the editor leaves without asking and without writing.
  Terminate();
  EXPECT_TRUE(Run());
  EXPECT_EQ(dir_.Get("discard.txt"), "keep me\n");
}

TEST_F(EditorTest, StartingAtAByteOffsetMarksTheMatch) {
  // "ä" takes two bytes: the offset counts bytes, the cursor characters.
  dir_.Put("offset.txt", "first\nd\xc3\xa4 needle here\n");
  ASSERT_TRUE(Open(dir_.Wide("offset.txt"), 6 + 4, 6));
  EXPECT_EQ(Ed().Cursor().line, 1);
  EXPECT_EQ(Ed().Cursor().ch, 3);
  EXPECT_TRUE(Ed().HasBlock());
  EXPECT_EQ(Ed().BlockEnd().ch, 9);
}

TEST_F(EditorTest, FileFindOpensTheEditorAtAMatchThatShiftF7GoesOnFrom) {
  dir_.Put("found.txt", "first\nd\xc3\xa4 needle here\nand a needle\n");
  int step = 0;
  Watch([&] {
    if (step == 0 && OnScreen(L"Line 2     Col 4")) {
      ++step;
      Key(0x3005A);  // Shift+F7
    } else if (step == 1 && OnScreen(L"Line 3     Col 7")) {
      ++step;
      Key(KC_ESC);
    }
  });
  EXPECT_TRUE(EditFileAtMatch(dir_.Wide("found.txt"), 6 + 4, Westring(L"needle")));
  EXPECT_EQ(step, 2) << Screen();
  // The search string is left in the global, where the viewer's next search finds it.
  EXPECT_EQ(std::wstring(g_viewerSearchString.c_str()), L"needle");
}

}  // namespace
