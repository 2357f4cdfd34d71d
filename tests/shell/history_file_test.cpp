// The history file: what a start reads from it, what the rewrite at start
// leaves in it, what the additions append, and what removing a command
// does to it. Real files in a temporary directory.

#include "shell/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

using Lines = std::vector<std::wstring>;
using Fields = std::map<int, Lines>;


// Copies a store's entries, in the store's order, into wide strings that the checks can compare.
Lines Items(WestringStore& store) {
  Lines items;
  for (int i = 0; i < store.Count(); ++i) items.push_back(Wide(*store.At(i)));
  return items;
}

// The field lists that hold anything.
Fields NonEmptyFields() {
  // Lists every kind from 0 below kFieldHistoryCount that holds at least one entry, so a case
  // names only the lists it fills.
  Fields fields;
  for (int kind = 0; kind < kFieldHistoryCount; ++kind)
    if (History().Field(kind)->Count() > 0) fields[kind] = Items(*History().Field(kind));
  return fields;
}

// Each test gets a fresh temporary directory holding vk.hst, and the shared history is cleared
// before and after, so loads and appends act on real files.
class HistoryFile : public ::testing::Test {
 protected:
  void SetUp() override { History().Clear(); }
  void TearDown() override { History().Clear(); }

  Westring File() const { return Westring(path_.c_str()); }
  // Binary and truncating, so CR, LF, NUL and any other bytes land in the file exactly as given.
  void Write(const std::string& bytes) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Used to show that a load or a removal on a missing file does not create it.
  bool Exists() const {
    struct stat st;
    return stat(path_.c_str(), &st) == 0;
  }
  // Names in the directory besides the history file: leftover temporaries.
  std::vector<std::string> Others() const {
    // Everything except ".", ".." and vk.hst is counted, so any temporary a rewrite leaves in the
    // directory shows up.
    std::vector<std::string> names;
    DIR* dir = opendir(directory_.c_str());
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != ".." && name != "vk.hst") names.push_back(name);
    }
    closedir(dir);
    return names;
  }

  // Declared first so that directory_ and path_, which are initialised from it, see a directory
  // that already exists.
  TempDir temp_;
  const std::string directory_ = temp_.Path();
  const std::string path_ = directory_ + "/vk.hst";
};

// The byte between a list number and its entry on a field line.
const std::string kSep(1, '\x19');

// Each case loads within the limits of 500 and 20 and checks both what was read and that the file
// was never rewritten. Examples: a, b, a reads as b, a; "07" is list 7; a digit prefix of three
// characters, as in "123", makes the line a command.
TEST_F(HistoryFile, WhatAStartReads) {
  const std::string longLine(5000, 'x');
  struct Case {
    const char* name;
    std::string file;
    Lines commands;
    Fields fields;
  } const cases[] = {
      {"commands, oldest first", "ls\r\ncd /tmp\r\n", {L"ls", L"cd /tmp"}, {}},
      {"line feeds alone end lines too", "a\nb\n", {L"a", L"b"}, {}},
      {"a last line without its end", "a\r\nb", {L"a", L"b"}, {}},
      {"a repeated command keeps the place of its last line", "a\r\nb\r\na\r\n", {L"b", L"a"}, {}},
      {"commands compare with case", "ls\r\nLS\r\nls\r\n", {L"LS", L"ls"}, {}},
      {"leading blanks are removed", "   ls\r\n\tpwd\r\n ls\r\n", {L"pwd", L"ls"}, {}},
      {"blank lines are no commands", "\r\n   \r\nls\r\n\r\n", {L"ls"}, {}},
      {"3 0x19 text goes to field list 3", "3" + kSep + "hello\r\n", {}, {{3, {L"hello"}}}},
      {"two digits", "11" + kSep + "x\r\n07" + kSep + "y\r\n", {}, {{7, {L"y"}}, {11, {L"x"}}}},
      {"list 12 and above are ignored", "12" + kSep + "x\r\n99" + kSep + "y\r\n", {}, {}},
      {"a number that is no number is ignored", "a" + kSep + "x\r\n1a" + kSep + "y\r\n", {}, {}},
      {"0x19 further on is part of a command", "123" + kSep + "x\r\n", {L"123\x19x"}, {}},
      {"0x19 first is part of a command", kSep + "x\r\n", {L"\x19x"}, {}},
      {"only the first 0x19 counts", "1" + kSep + "a" + kSep + "b\r\n", {}, {{1, {L"a\x19" L"b"}}}},
      {"an empty field entry is dropped", "1" + kSep + "\r\n", {}, {}},
      {"field entries equal ignoring case keep the last",
       "1" + kSep + "Foo\r\n1" + kSep + "bar\r\n1" + kSep + "FOO\r\n", {}, {{1, {L"bar", L"FOO"}}}},
      {"UTF-8", "\xC3\xA9" "cho \xE4\xB8\xAD\r\n", {L"\u00e9cho \u4e2d"}, {}},
      {"bytes that are no UTF-8 become characters of their value", "\xFF\xFE\r\n\x80" "a\r\n",
       {L"\u00ff\u00fe", L"\u0080a"}, {}},
      {"a NUL byte ends a line", std::string("ab\0cd\r\n", 7), {L"ab", L"cd"}, {}},
      {"a carriage return inside a line is the blank a rewrite makes of it", "a\rb\r\n3" + kSep + "c\rd\r\n",
       {L"a b"}, {{3, {L"c d"}}}},
      {"so is a line feed in its overlong form", "a\xC0\x8A" "b\r\n", {L"a b"}, {}},
      {"a long line comes in pieces of the line buffer", longLine + "\r\n",
       {std::wstring(kHistoryLineBuffer - 1, L'x'), std::wstring(5000 - (kHistoryLineBuffer - 1), L'x')}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file);
    History().Load(File(), 500, 20);
    EXPECT_EQ(Items(History().Commands()), c.commands);
    EXPECT_EQ(NonEmptyFields(), c.fields);
    // Within the limits the file stays as it was.
    EXPECT_EQ(History().LoadRewriteResult(), -1);
    EXPECT_EQ(Read(), c.file);
  }
}

// A load that reads more lines than a limit rewrites the file with only what was kept: commands
// first, then the field lists in number order. Blank lines and ignored lines are dropped. A kept
// command that would read back as a field line, like "3\x19y", is written with blanks before it.
TEST_F(HistoryFile, AStartOverTheLimitsRewritesTheFile) {
  struct Case {
    const char* name;
    std::string file;
    int maxHist;
    int maxFieldHist;
    Lines commands;
    std::string after;
  } const cases[] = {
      {"MaxHist 2 with five commands keeps the newest two", "c1\r\nc2\r\nc3\r\nc4\r\nc5\r\n", 2, 20, {L"c4", L"c5"},
       "c4\r\nc5\r\n"},
      {"repeated lines count as lines read", "a\r\na\r\na\r\n", 2, 20, {L"a"}, "a\r\n"},
      {"at the limit nothing is rewritten", "a\nb\n", 2, 20, {L"a", L"b"}, "a\nb\n"},
      {"a field list over its limit keeps its newest",
       "cmd\r\n0" + kSep + "a\r\n0" + kSep + "b\r\n0" + kSep + "c\r\n", 500, 2, {L"cmd"},
       "cmd\r\n0" + kSep + "b\r\n0" + kSep + "c\r\n"},
      {"commands first, then the lists in order",
       "5" + kSep + "e\r\nx\r\n0" + kSep + "z\r\n  y\r\nz\r\n", 2, 20, {L"y", L"z"},
       "y\r\nz\r\n0" + kSep + "z\r\n5" + kSep + "e\r\n"},
      {"ignored and blank lines go", "a\r\n\r\n12" + kSep + "q\r\nb\r\nc\r\n", 2, 20, {L"b", L"c"}, "b\r\nc\r\n"},
      {"MaxHist 0 keeps no commands", "a\r\n1" + kSep + "f\r\n", 0, 20, {}, "1" + kSep + "f\r\n"},
      {"a command that looks like a field line keeps blanks before it",
       "  84" + kSep + "x\r\n  3" + kSep + "y\r\na\r\n", 2, 20, {L"3\x19y", L"a"}, "  3" + kSep + "y\r\na\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file);
    History().Load(File(), c.maxHist, c.maxFieldHist);
    EXPECT_EQ(Items(History().Commands()), c.commands);
    EXPECT_EQ(Read(), c.after);
    // The rewrite leaves no temporary file in the directory.
    EXPECT_TRUE(Others().empty());
    // What was written reads back as what was kept.
    History().Load(File(), c.maxHist, c.maxFieldHist);
    EXPECT_EQ(Items(History().Commands()), c.commands);
  }
}

// Each addition appends one line. A command whose separator would fall at index 1 or 2 is padded
// with blanks so that the separator sits at index 3 and the line reads back as a command; a line
// break is written as a blank.
TEST_F(HistoryFile, AdditionsAreAppended) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::pair<int, std::wstring>> additions;  // list number, or -1 for a command
    Lines commands;
    Fields fields;
    std::string after;
  } const cases[] = {
      {"the same command twice: one entry, two lines", "", {{-1, L"ls"}, {-1, L"pwd"}, {-1, L"ls"}}, {L"pwd", L"ls"},
       {}, "ls\r\npwd\r\nls\r\n"},
      {"leading blanks are not stored", "old\r\n", {{-1, L"  \tmake"}}, {L"old", L"make"}, {}, "old\r\nmake\r\n"},
      {"a blank command is not stored", "", {{-1, L"   "}, {-1, L""}}, {}, {}, ""},
      {"a field entry", "", {{3, L"*.txt"}}, {}, {{3, {L"*.txt"}}}, "3" + kSep + "*.txt\r\n"},
      {"a field entry equal ignoring case moves to the end", "", {{10, L"a"}, {10, L"b"}, {10, L"A"}}, {},
       {{10, {L"b", L"A"}}}, "10" + kSep + "a\r\n10" + kSep + "b\r\n10" + kSep + "A\r\n"},
      {"no list, no entry", "", {{kNoFieldHistory, L"x"}, {12, L"x"}, {4, L""}}, {}, {}, ""},
      {"a line break in a command stays in one line", "", {{-1, L"echo a\nb"}}, {L"echo a\nb"}, {}, "echo a b\r\n"},
      {"a command that looks like a field line stays a command", "", {{-1, L"1\x19z"}}, {L"1\x19z"}, {},
       "  1" + kSep + "z\r\n"},
      {"so does one with 0x19 in the third place", "", {{-1, L"ab\x19z"}}, {L"ab\x19z"}, {}, " ab" + kSep + "z\r\n"},
      {"UTF-8", "", {{-1, L"\u00e9\u4e2d"}}, {L"\u00e9\u4e2d"}, {}, "\xC3\xA9\xE4\xB8\xAD\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file);
    History().Load(File(), 500, 20);
    for (const auto& a : c.additions) {
      if (a.first < 0) {
        History().AddCommand(Westring(a.second.c_str()));
      } else {
        History().AddFieldEntry(Westring(a.second.c_str()), a.first);
      }
    }
    EXPECT_EQ(Items(History().Commands()), c.commands);
    EXPECT_EQ(NonEmptyFields(), c.fields);
    EXPECT_EQ(Read(), c.after);
    // The file reads back as the history, a line break as the blank that
    // was written for it.
    Lines reread = c.commands;
    // Mirrors the blank written for a line break, since that is what a later load reads.
    for (std::wstring& command : reread) std::replace(command.begin(), command.end(), L'\n', L' ');
    History().Load(File(), 500, 20);
    EXPECT_EQ(Items(History().Commands()), reread);
    EXPECT_EQ(NonEmptyFields(), c.fields);
  }
}

// Three lines are in the file but only two entries are in memory; a limit of 500 keeps all three
// lines, while a limit of 2 counts the three lines read and rewrites them as two.
TEST_F(HistoryFile, TheSameCommandTwiceIsOneLineAfterTheStartThatRewrites) {
  Write("");
  History().Load(File(), 500, 20);
  for (const wchar_t* command : {L"ls", L"make", L"ls"}) History().AddCommand(Westring(command));
  // A start within the limits reads the repeat into one entry but keeps
  // the lines.
  History().Load(File(), 500, 20);
  EXPECT_EQ(Items(History().Commands()), (Lines{L"make", L"ls"}));
  EXPECT_EQ(Read(), "ls\r\nmake\r\nls\r\n");
  // Three lines read are over a limit of 2.
  History().Load(File(), 2, 20);
  EXPECT_EQ(Items(History().Commands()), (Lines{L"make", L"ls"}));
  EXPECT_EQ(Read(), "make\r\nls\r\n");
}

// With MaxHist 2 and one field entry allowed, the oldest are dropped from memory at once, while
// the file keeps every line appended.
TEST_F(HistoryFile, TheLimitsHoldWhileTheProgramRuns) {
  Write("");
  History().Load(File(), 2, 1);
  for (const wchar_t* command : {L"a", L"b", L"c"}) History().AddCommand(Westring(command));
  History().AddFieldEntry(Westring(L"x"), 0);
  History().AddFieldEntry(Westring(L"y"), 0);
  EXPECT_EQ(Items(History().Commands()), (Lines{L"b", L"c"}));
  EXPECT_EQ(Items(*History().Field(0)), (Lines{L"y"}));
  // The file only grows; the next start trims it.
  EXPECT_EQ(Read(), "a\r\nb\r\nc\r\n0" + kSep + "x\r\n0" + kSep + "y\r\n");
}

// Removal drops every command line equal to the command, case included, even one with leading
// blanks, but keeps field lines with the same text. Lines that cannot be decoded are kept byte for
// byte. A command missing from the file leaves the file untouched.
TEST_F(HistoryFile, RemovingACommand) {
  struct Case {
    const char* name;
    std::string file;
    std::wstring remove;
    Lines commands;
    std::string after;
  } const cases[] = {
      {"every line of it goes, the rest stays", "a\r\n3" + kSep + "a\r\nb\r\n  a\r\nc\r\na\r\n", L"a", {L"b", L"c"},
       "3" + kSep + "a\r\nb\r\nc\r\n"},
      {"with case", "ls\r\nLS\r\n", L"LS", {L"ls"}, "ls\r\n"},
      {"undecodable and ignored lines stay byte for byte", "\xFF\r\nx\r\n12" + kSep + "q\r\n", L"x", {L"\u00ff"},
       "\xFF\r\n12" + kSep + "q\r\n"},
      {"a command not in the file leaves it alone", "a\nb\n", L"c", {L"a", L"b"}, "a\nb\n"},
      {"a line with a carriage return inside goes too", "a\rb\r\nc\r\n", L"a b", {L"c"}, "c\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file);
    History().Load(File(), 500, 20);
    // 0 is the success result; the failure test expects an errno value here.
    EXPECT_EQ(History().RemoveCommand(Westring(c.remove.c_str())), 0);
    EXPECT_EQ(Items(History().Commands()), c.commands);
    EXPECT_EQ(Read(), c.after);
    EXPECT_TRUE(Others().empty());
  }
}

TEST_F(HistoryFile, ACommandWithALineBreakLeavesTheFileWhenRemoved) {
  Write("");
  History().Load(File(), 500, 20);
  History().AddCommand(Westring(L"echo a\nb"));
  History().AddCommand(Westring(L"ls"));
  // The line was written as "echo a b", yet removing the command with the line break still removes
  // that line.
  EXPECT_EQ(History().RemoveCommand(Westring(L"echo a\nb")), 0);
  EXPECT_EQ(Items(History().Commands()), (Lines{L"ls"}));
  EXPECT_EQ(Read(), "ls\r\n");
}

// Neither a load nor a removal creates a missing file; the first addition does.
TEST_F(HistoryFile, AMissingFileStartsAnEmptyHistory) {
  History().Load(File(), 2, 20);
  EXPECT_EQ(History().Commands().Count(), 0);
  EXPECT_FALSE(Exists());
  EXPECT_EQ(History().RemoveCommand(Westring(L"x")), 0);
  EXPECT_FALSE(Exists());
  // The first addition creates it.
  History().AddCommand(Westring(L"ls"));
  EXPECT_EQ(Read(), "ls\r\n");
}

TEST_F(HistoryFile, AFileThatCannotBeWrittenIsLeftAsItWas) {
  // Even for root a write beyond the file size limit fails (EFBIG).
  const std::string good = "command one\r\ncommand two\r\ncommand three\r\n";
  Write(good);
  // SIGXFSZ is ignored so that a write over the limit fails with EFBIG instead of ending the
  // process.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit limit = {}, saved = {};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  // Eight bytes is less than the rewrite needs, so every write the history attempts fails.
  limit.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

  // Three lines over MaxHist 2 force a rewrite at load time, and that rewrite fails.
  History().Load(File(), 2, 20);
  const int rewrite = History().LoadRewriteResult();
  // This append fails as well, but it returns nothing that can be checked; the unchanged file
  // shows that it wrote nothing.
  History().AddCommand(Westring(L"a command too long for the limit"));
  const int remove = History().RemoveCommand(Westring(L"command two"));

  // Both limits are restored before any check, so nothing after this runs under the eight-byte
  // limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(rewrite, EFBIG);
  EXPECT_EQ(remove, EFBIG);
  EXPECT_EQ(Read(), good);
  EXPECT_TRUE(Others().empty()) << "a temporary file was left behind";
  // The history itself goes on.
  EXPECT_EQ(Items(History().Commands()), (Lines{L"command three", L"a command too long for the limit"}));
}

// MaxHist 1 forces a rewrite down to "c"; it has to land in the link's target while the link
// itself stays a link.
TEST_F(HistoryFile, TheRewriteGoesToTheFileBehindALink) {
  const std::string target = directory_ + "/real.hst";
  {
    std::ofstream out(target, std::ios::binary);
    out << "a\r\nb\r\nc\r\n";
  }
  ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
  History().Load(File(), 1, 20);
  struct stat st;
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  std::ifstream in(target, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "c\r\n");
}

// A fixed seed makes the same junk on every run: about one value in 97 adds a line end and about
// one in 89 adds a separator. The 9000 bytes of 'y' at the end are far longer than one line.
TEST_F(HistoryFile, JunkLoadsWithoutHarm) {
  // Every byte value, lines of every length round the buffer size, stray
  // separators: whatever can be read loads, and the rewrite over the
  // limits leaves a file that loads again.
  std::string junk;
  unsigned seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const unsigned r = (seed >> 16) & 0xFFFF;
    if (r % 97 == 0) {
      junk += "\r\n";
    } else if (r % 89 == 0) {
      junk += char(kFieldSeparator);
    } else {
      junk += char(r & 0xFF);
    }
  }
  junk += std::string(9000, 'y');
  Write(junk);
  History().Load(File(), 50, 3);
  // 0 means the rewrite succeeded.
  EXPECT_EQ(History().LoadRewriteResult(), 0);
  EXPECT_EQ(History().Commands().Count(), 50);
  for (int kind = 0; kind < kFieldHistoryCount; ++kind) EXPECT_LE(History().Field(kind)->Count(), 3);
  EXPECT_LT(Read().size(), junk.size());
  History().Load(File(), 50, 3);
  EXPECT_GT(History().Commands().Count(), 0);
  EXPECT_TRUE(Others().empty());
}

}  // namespace
