/*
 * Tests ReReadPanel, which scans a panel's directory into its entry list. It covers what is listed
 * and counted and where ".." comes from. It also covers reads of a directory that is missing,
 * unreadable, too deep, or a plain file, and how tags, cursor, filters, case folding and break
 * checks behave. The fixture installs hooks through SetReReadHooks so that error reports and break
 * questions are recorded rather than shown. TearDown restores the saved hooks, the mount table
 * path and the default settings.
 */
#include "panels/reread.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "console/console.h"
#include "console/headless_device.h"
#include "core/time.h"
#include "panels/change_directory.h"
#include "panels/mount_info.h"
#include "panels/panel.h"
#include "tests/panels/panel_test_support.h"
#include "panels/selection.h"

namespace {

using Names_ = std::vector<std::wstring>;

class ReReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_settings.SetDefaults();
    TReReadHooks hooks;
    // Records each report's message and the directory it names, so tests can count reports and
    // check which directory failed.
    hooks.reportError = [this](const Westring& message, const Westring& directory) {
      messages_.emplace_back(message.c_str());
      messageDirectories_.emplace_back(directory.c_str());
    };
    // Counts every break question. With breakAfter_ at -1 the answer is always no; otherwise it is
    // yes once more than breakAfter_ questions have been asked.
    hooks.breakRequested = [this] {
      ++breakChecks_;
      return breakAfter_ >= 0 && breakChecks_ > breakAfter_;
    };
    // The previous hooks are kept so that TearDown can put them back.
    saved_ = SetReReadHooks(hooks);
    panel_.directory = dir_.Wide();
  }
  void TearDown() override {
    SetReReadHooks(saved_);
    SetMountTablePath(Estring());
    g_settings.SetDefaults();
  }

  void Read(int rows = 0) { ReReadPanel(panel_, rows); }

  TempDir dir_;
  Panel panel_;
  std::vector<std::wstring> messages_;
  std::vector<std::wstring> messageDirectories_;
  int breakChecks_ = 0;
  int breakAfter_ = -1;  // the break check says yes after this many questions; -1 never
  TReReadHooks saved_;
};

// The files total 10+100+1000 = 1110 bytes and 3 files whether hidden names are listed or not. The
// two directories are not counted in directoryFiles.
TEST_F(ReReadTest, HiddenFilesAreCountedWhetherListedOrNot) {
  dir_.File("a", 10);
  dir_.File(".h", 100);
  dir_.File("..x", 1000);
  dir_.Dir("d");
  dir_.Dir(".hd");
  struct Case {
    bool hidden;
    Names_ names;
  } cases[] = {
      {false, {L"..", L"d", L"a"}},
      {true, {L"..", L".hd", L"d", L"..x", L".h", L"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Hidden " << c.hidden);
    g_settings.hidden = c.hidden;
    Read();
    EXPECT_EQ(Names(panel_), c.names);
    EXPECT_EQ(panel_.directoryBytes, 1110u);
    EXPECT_EQ(panel_.directoryFiles, 3);
    EXPECT_TRUE(messages_.empty());
  }
  // A dotted file gets the hidden sort class. A dotted directory stays in the directory class, and
  // ".." has its own class without the hidden attribute.
  EXPECT_EQ(Named(panel_, L"..x")->sortClass, kSortClassHidden);
  EXPECT_EQ(Named(panel_, L".hd")->sortClass, kSortClassDirectory);
  EXPECT_EQ(Named(panel_, L"..")->sortClass, kSortClassParent);
  EXPECT_FALSE(Named(panel_, L"..")->attributes & kAttrHidden);
}

// A link to a missing target is marked both symlink and dangling. Its size 14 is the length of the
// target text "nowhere-at-all", and it sorts as a file.
TEST_F(ReReadTest, DanglingLinkKeepsItsOwnSize) {
  dir_.Link("nowhere-at-all", "dangling");
  Read();
  const entry* e = Named(panel_, L"dangling");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->attributes & (kAttrSymlink | kAttrDanglingLink), kAttrSymlink | kAttrDanglingLink);
  EXPECT_EQ(e->size, 14u);
  EXPECT_EQ(e->sortClass, kSortClassFile);
}

TEST_F(ReReadTest, RootHasNoParentAndNoDot) {
  panel_.directory = Westring(L"/");
  Read();
  ASSERT_GT(panel_.entries.Count(), 0);
  EXPECT_EQ(Named(panel_, L".."), nullptr);
  EXPECT_EQ(Named(panel_, L"."), nullptr);
  EXPECT_NE(Named(panel_, L"tmp"), nullptr);
}

// Even unsorted, ".." comes first, ahead of "0" and "-". A ".." taken from the scan carries a real
// time, while one made for a missing directory has an unknown time.
TEST_F(ReReadTest, ParentComesFirstAndIsMadeWhenTheScanHasNone) {
  dir_.File("0", 1);
  dir_.File("-", 1);
  panel_.sortMode = kPanelSortUnsorted;
  Read();
  ASSERT_GT(panel_.entries.Count(), 0);
  EXPECT_STREQ(panel_.entries.At(0)->name, L"..");
  EXPECT_EQ(Named(panel_, L"."), nullptr);
  // From the scan: it carries a real time.
  EXPECT_FALSE(IsUnknownTime(panel_.entries.At(0)->mtime));

  // A directory that is gone scans nothing, ".." included.
  panel_.directory = dir_.Wide("gone");
  Read();
  // A missing directory produces no report and leaves readError at 0.
  EXPECT_EQ(Names(panel_), (Names_{L".."}));
  EXPECT_TRUE(IsUnknownTime(panel_.entries.At(0)->mtime));
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(panel_.readError, 0);
}

// Tags, tag totals, cursor and file count are all reset when the directory disappears, and only
// the made-up ".." remains.
TEST_F(ReReadTest, DirectoryThatVanishesBetweenReads) {
  dir_.Dir("d");
  dir_.File("d/a", 5);
  dir_.File("d/b", 7);
  panel_.directory = dir_.Wide("d");
  Read();
  ASSERT_TRUE(SetEntryTag(panel_, 1, true));
  panel_.cursorRow = 2;
  dir_.Remove("d");
  Read(20);
  EXPECT_EQ(Names(panel_), (Names_{L".."}));
  EXPECT_EQ(panel_.taggedCount, 0);
  EXPECT_EQ(panel_.taggedSize, 0u);
  EXPECT_EQ(panel_.CurrentIndex(), 0);
  EXPECT_EQ(panel_.directoryFiles, 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ReReadTest, StrangeNamesAreListed) {
  const char* names[] = {"bad-\xff\xfe", "ctl-\x01\x1b[2J", "tab\there", "new\nline", "\xe2\x82"};
  for (const char* name : names) dir_.File(name, 1);
  Read();
  // There is one entry per created name plus "..", and each name must be found after conversion
  // with PathFromBytes.
  EXPECT_EQ(panel_.entries.Count(), 1 + int(sizeof names / sizeof names[0]));
  for (const char* name : names) {
    SCOPED_TRACE(testing::PrintToString(std::string(name)));
    EXPECT_NE(Named(panel_, PathFromBytes(name).c_str()), nullptr);
  }
}

// Makes a chain of directories of 200-character names below dir, through
// descriptors so that it may grow past PATH_MAX; returns the full path.
std::string MakeDeepChain(const std::string& dir, int levels) {
  std::string path = dir;
  const std::string name(200, 'n');
  // Each level is created and opened relative to the previous descriptor, so no call receives the
  // full path. The names differ by their index suffix. If a level cannot be opened the loop stops,
  // and the returned path still includes that level.
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < levels && fd >= 0; ++i) {
    const std::string level = name + std::to_string(i);
    mkdirat(fd, level.c_str(), 0755);
    int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
    // Only the deepest level gets the empty file leaf, which the tests expect as its one entry.
    if (i == levels - 1 && next >= 0) {
      int file = openat(next, "leaf", O_WRONLY | O_CREAT, 0644);
      if (file >= 0) close(file);
    }
    // The parent's descriptor is closed once the child is open, so at most two are held at a time.
    close(fd);
    fd = next;
    path += "/" + level;
  }
  if (fd >= 0) close(fd);
  return path;
}

TEST_F(ReReadTest, LongPaths) {
  // Over 1024 characters: read like any other.
  const std::string deep = MakeDeepChain(dir_.Path(), 6);
  ASSERT_GT(deep.size(), 1024u);
  panel_.directory = FromUtf8(Estring(deep.c_str()));
  Read();
  EXPECT_EQ(Names(panel_), (Names_{L"..", L"leaf"}));

  // Over PATH_MAX the system refuses the path: one report, and the panel
  // climbs to the deepest directory it can read, the cursor on the way back.
  const std::string tooDeep = MakeDeepChain(dir_.Path(), 25);
  ASSERT_GT(tooDeep.size(), 4096u);
  panel_.directory = FromUtf8(Estring(tooDeep.c_str()));
  // After the single report, the panel moves to a directory whose path is a prefix of the deep
  // path and shorter than 4096. The cursor rests on the next level's name below it.
  Read(10);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find(L" (36)"), std::wstring::npos);
  EXPECT_LT(ToUtf8(panel_.directory).Length(), 4096);
  EXPECT_EQ(0u, tooDeep.find(ToUtf8(panel_.directory).c_str()));
  // next is the rest of the deep path after the panel's directory and its slash, and its first
  // component is the entry the cursor should be on.
  const std::string next = tooDeep.substr(size_t(ToUtf8(panel_.directory).Length()) + 1);
  EXPECT_EQ(CurrentName(panel_), std::wstring(FromUtf8(Estring(next.substr(0, next.find('/')).c_str())).c_str()));
}

TEST_F(ReReadTest, UnreadableDirectoryMovesToTheParent) {
  // Root reads everything: the read runs in a child as nobody, which
  // reports back through a pipe.
  dir_.Dir("aaa");
  dir_.Dir("locked");
  dir_.File("zzz", 1);
  // The test directory is opened to others so that the child, after changing user, can enter it
  // but not the mode-0 locked subdirectory.
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir_ / "locked").c_str(), 0), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child switches group and user, exiting with 3 if that fails. It then reads the locked
  // directory and writes five lines to the pipe: report count, first message, final directory,
  // cursor name and the directory named in the report. _exit keeps the child from running the test
  // framework's exit handlers.
  if (child == 0) {
    close(fds[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    panel_.directory = dir_.Wide("locked");
    ReReadPanel(panel_, 10);
    std::string report;
    report += (messages_.size() == 1 ? std::string("1") : std::to_string(messages_.size())) + "\n";
    report += std::string(ToUtf8(Westring(messages_.empty() ? L"" : messages_[0].c_str())).c_str()) + "\n";
    report += std::string(ToUtf8(panel_.directory).c_str()) + "\n";
    report += std::string(ToUtf8(Westring(CurrentName(panel_).c_str())).c_str()) + "\n";
    report += std::string(ToUtf8(Westring(messageDirectories_.empty() ? L"" : messageDirectories_[0].c_str())).c_str()) + "\n";
    if (write(fds[1], report.data(), report.size()) != ssize_t(report.size())) _exit(4);
    _exit(0);
  }
  close(fds[1]);
  std::string report;
  char buffer[512];
  // Reading until end of file ends because the parent closed its own write end, and the child's
  // exit closes the other.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(report.substr(start, end - start));
  ASSERT_EQ(lines.size(), 5u) << report;
  EXPECT_EQ(lines[0], "1") << "one report";
  ASSERT_GE(lines[1].size(), 5u);
  // The message ends with the error number in parentheses. The panel falls back to the parent with
  // the cursor on locked, and the report names the locked directory itself.
  EXPECT_EQ(lines[1].substr(lines[1].size() - 5), " (13)") << lines[1];
  EXPECT_EQ(lines[2], dir_.Path());
  EXPECT_EQ(lines[3], "locked");
  EXPECT_EQ(lines[4], dir_ / "locked");
}

// Reading a plain file as a directory gives one report and the same fallback: the parent is shown
// with the cursor on the file's name.
TEST_F(ReReadTest, FileInsteadOfADirectoryMovesToTheParent) {
  dir_.File("plain", 1);
  panel_.directory = dir_.Wide("plain");
  Read(10);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].substr(messages_[0].size() - 5), L" (20)");
  EXPECT_STREQ(panel_.directory.c_str(), dir_.Wide().c_str());
  EXPECT_EQ(CurrentName(panel_), L"plain");
}

// Rereading the same directory keeps tags by name. a stays tagged and c is gone, giving a count of
// 1 and a size of 1 byte. b keeps its tagMark without being tagged. The cursor follows b to its
// new index after "0" sorts in ahead of it.
TEST_F(ReReadTest, TagsAndCursorSurviveARereadOfTheSameDirectory) {
  dir_.File("a", 1);
  dir_.File("b", 20);
  dir_.File("c", 300);
  dir_.Dir("sub");
  Read();
  ASSERT_EQ(Names(panel_), (Names_{L"..", L"sub", L"a", L"b", L"c"}));
  SetEntryTag(panel_, 2, true);  // a
  SetEntryTag(panel_, 4, true);  // c
  panel_.entries.At(3)->tagMark = 1;  // b
  panel_.cursorRow = 3;          // b
  dir_.Remove("c");
  dir_.File("0", 4000);
  Read();
  EXPECT_EQ(Names(panel_), (Names_{L"..", L"sub", L"0", L"a", L"b"}));
  EXPECT_TRUE(Named(panel_, L"a")->tagged);
  EXPECT_FALSE(Named(panel_, L"0")->tagged);
  EXPECT_FALSE(Named(panel_, L"b")->tagged);
  EXPECT_TRUE(Named(panel_, L"b")->tagMark);
  EXPECT_EQ(panel_.taggedCount, 1);
  EXPECT_EQ(panel_.taggedSize, 1u);
  EXPECT_EQ(CurrentName(panel_), L"b");

  // Another directory starts untagged, and so does coming back.
  ASSERT_TRUE(ChangeDirectory(panel_, Westring(L"sub")));
  Read();
  EXPECT_EQ(panel_.taggedCount, 0);
  ASSERT_TRUE(ChangeDirectory(panel_, Westring(L"..")));
  Read();
  EXPECT_FALSE(Named(panel_, L"a")->tagged);
  EXPECT_EQ(panel_.taggedCount, 0);
}

// top 4 plus row 4 selects index 8, f7. After f3 to f7 are removed only four entries remain, so
// the cursor must be brought back into range with a valid current entry.
TEST_F(ReReadTest, CursorIsClampedWhenItsEntryIsGone) {
  for (int i = 0; i < 8; ++i) dir_.File("f" + std::to_string(i), 1);
  Read();
  panel_.top = 4;
  panel_.cursorRow = 4;  // f7, the last
  for (int i = 3; i < 8; ++i) dir_.Remove("f" + std::to_string(i));
  Read(5);
  ASSERT_EQ(panel_.entries.Count(), 4);
  EXPECT_LT(panel_.CurrentIndex(), 4);
  EXPECT_GE(panel_.top, 0);
  EXPECT_NE(panel_.Current(), nullptr);
}

// Filters hide files only, so directories stay, sub.o included. directoryFiles stays 6 because it
// counts every file scanned. "%size>1m" excludes exact.bin, which is exactly 1m, and "%age<2d"
// drops the ten-day-old old.txt. Blank and unparsable filters show everything.
TEST_F(ReReadTest, FilterAppliesToFilesOnly) {
  dir_.File("big.bin", 2 * 1048576);
  dir_.File("exact.bin", 1048576);
  dir_.File("small.c", 10);
  dir_.File("x.h", 10);
  dir_.File("y.o", 10);
  dir_.File("old.txt", 10, time(nullptr) - 10 * 86400);
  dir_.Dir("dir");
  dir_.Dir("sub.o");
  struct Case {
    const wchar_t* filter;
    Names_ names;
  } cases[] = {
      {L"%size>1m", {L"..", L"dir", L"sub.o", L"big.bin"}},
      {L"*.c|*.h", {L"..", L"dir", L"sub.o", L"small.c", L"x.h"}},
      {L"!(*.o)", {L"..", L"dir", L"sub.o", L"big.bin", L"exact.bin", L"old.txt", L"small.c", L"x.h"}},
      {L"%age<2d", {L"..", L"dir", L"sub.o", L"big.bin", L"exact.bin", L"small.c", L"x.h", L"y.o"}},
      {L"", {L"..", L"dir", L"sub.o", L"big.bin", L"exact.bin", L"old.txt", L"small.c", L"x.h", L"y.o"}},
      {L"  ", {L"..", L"dir", L"sub.o", L"big.bin", L"exact.bin", L"old.txt", L"small.c", L"x.h", L"y.o"}},
      // Not an expression (only a settings file can bring one): no filter.
      {L"(*.c", {L"..", L"dir", L"sub.o", L"big.bin", L"exact.bin", L"old.txt", L"small.c", L"x.h", L"y.o"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "filter '" << c.filter << "'");
    panel_.filter = Westring(c.filter);
    Read();
    EXPECT_EQ(Names(panel_), c.names);
    EXPECT_EQ(panel_.directoryFiles, 6);
  }
}

// The mount table is replaced by a file that mounts the test directory as vfat. An empty
// caseFilter, or one naming only ext4, leaves names as they are. "VFAT" and "msdos, fat" make
// directory names upper case and file names lower case. The mount's type and point are recorded in
// every case.
TEST_F(ReReadTest, CaseFilterByTheFileSystemOfTheMount) {
  dir_.Dir("MixedDir");
  dir_.File("File.TXT", 1);
  const std::string table = dir_ / "mounts";
  {
    std::ofstream out(table);
    out << "/dev/root / ext4 rw 0 0\n";
    out << "/dev/sdz1 " << dir_.Path() << " vfat rw,relatime 0 0\n";
  }
  SetMountTablePath(Estring(table.c_str()));
  struct Case {
    const wchar_t* caseFilter;
    Names_ names;
  } cases[] = {
      {L"", {L"..", L"MixedDir", L"File.TXT", L"mounts"}},
      {L"ext4", {L"..", L"MixedDir", L"File.TXT", L"mounts"}},
      {L"VFAT", {L"..", L"MIXEDDIR", L"file.txt", L"mounts"}},
      {L"msdos, fat", {L"..", L"MIXEDDIR", L"file.txt", L"mounts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "CaseFilter '" << c.caseFilter << "'");
    g_settings.caseFilter = Westring(c.caseFilter);
    Read();
    EXPECT_EQ(Names(panel_), c.names);
    EXPECT_STREQ(panel_.fileSystemType.c_str(), L"vfat");
    EXPECT_STREQ(panel_.mountPoint.c_str(), dir_.Wide().c_str());
  }
}

// A panel that shows information, or is not shown, only sets needsReread and keeps its old
// entries. The next read while shown and listing files does the scan and clears the flag.
TEST_F(ReReadTest, HiddenPanelOnlyNotesTheNeed) {
  dir_.File("a", 1);
  Read();
  const int before = panel_.entries.Count();
  dir_.File("b", 1);
  panel_.content = kPanelShowsInfo;
  Read();
  EXPECT_TRUE(panel_.needsReread);
  EXPECT_EQ(panel_.entries.Count(), before);
  panel_.content = kPanelShowsFiles;
  panel_.shown = false;
  Read();
  EXPECT_EQ(panel_.entries.Count(), before);
  panel_.shown = true;
  Read();
  EXPECT_FALSE(panel_.needsReread);
  EXPECT_FALSE(panel_.reading);
  EXPECT_EQ(panel_.entries.Count(), before + 1);
}

TEST_F(ReReadTest, BreakStopsALongReadBetweenBatches) {
  for (int i = 0; i < 3 * kBreakCheckInterval; ++i) dir_.File("f" + std::to_string(i));
  Read();
  // Asked every kBreakCheckInterval entries ("." and ".." included), never more.
  EXPECT_EQ(breakChecks_, (3 * kBreakCheckInterval + 2) / kBreakCheckInterval);
  EXPECT_EQ(panel_.entries.Count(), 3 * kBreakCheckInterval + 1);

  breakChecks_ = 0;
  // breakAfter_ 0 answers yes at the first question, so the read stops after about one batch,
  // keeps ".." first and reports nothing.
  breakAfter_ = 0;
  Read();
  EXPECT_EQ(breakChecks_, 1);
  EXPECT_LE(panel_.entries.Count(), kBreakCheckInterval + 1);
  EXPECT_GE(panel_.entries.Count(), kBreakCheckInterval - 1);
  EXPECT_STREQ(panel_.entries.At(0)->name, L"..");
  EXPECT_TRUE(messages_.empty());
}

// With a console installed, a quick read must leave every cell unchanged, character and attribute
// alike.
TEST_F(ReReadTest, FastReadShowsNoProgressWindow) {
  CConsole console{std::unique_ptr<ConsoleDevice>(new HeadlessDevice)};
  g_console = &console;
  console.ClearScreen();
  const std::vector<Cell> before(console.Cells(), console.Cells() + console.Columns() * console.Lines());
  dir_.File("a", 1);
  Read();
  const std::vector<Cell> after(console.Cells(), console.Cells() + console.Columns() * console.Lines());
  g_console = nullptr;
  EXPECT_EQ(panel_.entries.Count(), 2);
  bool same = before.size() == after.size();
  for (size_t i = 0; same && i < before.size(); ++i) same = before[i].ch == after[i].ch && before[i].attr == after[i].attr;
  EXPECT_TRUE(same);
}

// The text is the system message followed by the number in parentheses, which the other tests
// match on.
TEST_F(ReReadTest, ReadErrorTextEndsWithTheNumber) {
  EXPECT_EQ(std::wstring(ReadErrorText(EACCES).c_str()), L"Permission denied (13)");
  EXPECT_EQ(std::wstring(ReadErrorText(EIO).c_str()), L"Input/output error (5)");
}

}  // namespace
