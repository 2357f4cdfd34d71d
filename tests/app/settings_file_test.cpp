// Reading and writing vk.ini on real files in a temporary directory.

#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/std_file.h"
#include "core/utf8.h"
#include "settings/environment.h"
#include "settings/settings_keys.h"
#include "tests/support/temp_dir.h"

namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  // Binary mode writes the text byte for byte, so "\r\n" and raw bytes reach the file unchanged.
  void Write(const std::string& text) {
    std::ofstream out(path_, std::ios::binary);
    out << text;
  }
  // Reads the whole file. A file that cannot be opened gives an empty string, which the golden
  // test guards against.
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Loads the file into settings_, collecting the messages.
  int Load() {
    // A new CSettingsFile on every call, with messages collected in messages_; returns what Load
    // returns.
    CSettingsFile file(Path(), settings_, Collect());
    return file.Load();
  }
  int Save() {
    CSettingsFile file(Path(), settings_, Collect());
    return file.Save();
  }
  // Load, then Save in one run of the program, with answer to any question.
  int LoadAndSave(bool answer) {
    // Load and Save share one object here, so the save runs after this object's own load. Every
    // question is recorded in the same "message|detail" form and answered with answer.
    CSettingsFile file(Path(), settings_, Collect(), [this, answer](const Westring& message, const Westring& detail) {
      questions_.push_back(std::string(ToUtf8(message).c_str()) + "|" + ToUtf8(detail).c_str());
      return answer;
    });
    file.Load();
    return file.Save();
  }
  Westring Path() const { return FromUtf8(Estring(path_.c_str())); }
  SettingsReporter Collect() {
    return [this](const Westring& message, const Westring& detail) {
      messages_.push_back(std::string(ToUtf8(message).c_str()) + "|" + ToUtf8(detail).c_str());
    };
  }

  TempDir temp_;
  // Members initialise in declaration order: temp_ must come first, because directory_ and path_
  // are built from it.
  const std::string directory_ = temp_.Path();
  const std::string path_ = directory_ + "/vk.ini";
  Settings settings_;
  std::vector<std::string> messages_, questions_;
};

// Every general option as the file would write it.
std::vector<std::string> GeneralValues(Settings& s) {
  // Holds one "key=value" string per option, so a failing comparison shows which key differs.
  std::vector<std::string> values;
  values.reserve(size_t(SettingKeyCount()));
  for (int i = 0; i < SettingKeyCount(); ++i)
    values.push_back(std::string(SettingKeyAt(i).key) + "=" + SettingValueText(SettingKeyAt(i), s).c_str());
  return values;
}

TEST_F(SettingsFileTest, MissingOrEmptyFileGivesExactlyTheDefaults) {
  Settings defaults;
  // Changed first, so equality with the defaults proves Load resets values that the file does not
  // set.
  settings_.hidden = true;
  settings_.confirmations = 31;
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(GeneralValues(settings_), GeneralValues(defaults));
  Write("");
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(GeneralValues(settings_), GeneralValues(defaults));
  EXPECT_TRUE(messages_.empty());
  EXPECT_STREQ(settings_.archivers[kArchiveZip].extract.c_str(), "unzip --z");
  EXPECT_STREQ(settings_.archivers[kArchiveTarGzip].compressUpdate.c_str(),
               "gzip -dc %a > %a.tar && { tar --delete -f %a.tar %f 2>/dev/null ; tar -rf %a.tar %f ; } && "
               "gzip -c %a.tar > %a");
  // Only the tar-based formats are marked isTar; zip is not.
  for (int format : {kArchiveTar, kArchiveTarGzip, kArchiveTarBzip2, kArchiveTarXz, kArchiveTarZstd})
    EXPECT_TRUE(settings_.archivers[format].isTar) << format;
  EXPECT_FALSE(settings_.archivers[kArchiveZip].isTar);
}

TEST_F(SettingsFileTest, EveryValueKindIsRead) {
  // autosave=ON shows that keys and values ignore case. The spaces around Hidden are trimmed.
  // Confirmations keeps the leading -12 and MaxHist falls to 0. CmdChar takes the first '%'. Each
  // bogus value keeps its default. Manual and Use132 are read without a message.
  Write(
      "autosave=ON\r\n"
      "  Hidden = on  \n"
      "KeepExtVisible=off\n"
      "Confirmations=-12abc\n"
      "MaxHist=x12\n"
      "CmdChar=%%\n"
      "CaseMod=um\n"
      "Editor=vi \xC3\xA9\n"
      "TimeMode=24\n"
      "LeftSort=rsize\n"
      "RightSort=bogus\n"
      "LeftStyle=unix\n"
      "RightStyle=bogus\n"
      "LeftType=info\n"
      "RightType=bogus\n"
      "LeftWidth=full\n"
      "RightWidth=bogus\n"
      "Colours=1 2  3 x 5\n"
      "Manual=whatever\n"
      "Use132=on\n");
  ASSERT_EQ(Load(), 0);
  EXPECT_TRUE(messages_.empty()) << messages_[0];
  EXPECT_TRUE(settings_.autoSave);
  EXPECT_TRUE(settings_.hidden);
  EXPECT_FALSE(settings_.keepExtVisible);
  EXPECT_EQ(settings_.confirmations, -12);
  EXPECT_EQ(settings_.maxHist, 0);
  EXPECT_EQ(settings_.cmdChar, '%');
  EXPECT_STREQ(settings_.caseMod.c_str(), "um");
  EXPECT_TRUE(settings_.editor.EqualsExact(L"vi \u00e9"));
  EXPECT_EQ(settings_.timeMode, 24);
  EXPECT_EQ(settings_.leftSort, kSortReverseSize);
  EXPECT_EQ(settings_.rightSort, kSortName);
  EXPECT_EQ(settings_.leftStyle, kStyleUnix);
  EXPECT_EQ(settings_.rightStyle, kStyleFull);
  EXPECT_EQ(settings_.leftType, kPanelInfo);
  EXPECT_EQ(settings_.rightType, kPanelFiles);
  EXPECT_EQ(settings_.leftWidth, kWidthFull);
  EXPECT_EQ(settings_.rightWidth, kWidthHalf);
  // One number per element; a word reads as 0; elements past the list keep
  // their defaults.
  const uint8_t expected[] = {1, 2, 3, 0, 5, 32};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(settings_.colours[i], expected[i]) << i;
}

TEST_F(SettingsFileTest, TimeModeIsTwentyFourOnlyForExactlyTwentyFour) {
  const struct {
    const char* value;
    int mode;
  } cases[] = {{"24", 24}, {"24h", 12}, {"12", 12}, {"", 12}, {" 24 ", 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Write(std::string("TimeMode=") + c.value + "\n");
    Load();
    EXPECT_EQ(settings_.timeMode, c.mode);
  }
}

TEST_F(SettingsFileTest, SectionsAndPatternLines) {
  Write(
      "[General Options]\n"
      "Clock=on\n"
      "*.txt: less !.!\n"          // a pattern line before any '=' goes to [Associations]
      "Clock: on\n"                // the colon comes first: a pattern line, not the option
      "[general options]\n"        // not a header: stays in [General Options]
      "Hidden=on\n"
      "[Viewer Associations]\n"
      "*.pdf: evince !.!\n"
      "Clock=off\n"                // no colon: ignored in a pattern section
      "[Colours]\n"
      "*.c|*.h: 14\n"
      "(*.c: 3\n"                  // a bad pattern
      "[Archiver:ZIP]\n"
      "Extract=unzip -o\n"
      "bogus=1\n"
      "[Archiver:TAR/XZ]\n"
      "Extract=tar -xvJf\n"
      "[Archiver:TAR/ZSTD]\n"
      "Delete=\n"
      "[Environment]\n"
      "VKL_TEST_VAR=$HOME/x\n"
      "[Archiver:FOO]\n"           // unknown archiver: the section stays [Environment]
      "VKL_TEST_VAR2=y\n");
  // The test's own home for this test only: later tests run shells in the
  // real one.
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  // The destructor puts HOME back in both the C environment and ProcessEnvironment, even when an
  // ASSERT leaves the test early. An unset HOME comes back as empty.
  struct Restore {
    std::string home;
    ~Restore() {
      setenv("HOME", home.c_str(), 1);
      ProcessEnvironment().Set(Estring("HOME"), Estring(home.c_str()));
    }
  } restore{home};
  setenv("HOME", "/home/tester", 1);
  ProcessEnvironment().Set(Estring("HOME"), Estring("/home/tester"));
  ASSERT_EQ(Load(), 0);
  EXPECT_TRUE(settings_.clock);
  EXPECT_TRUE(settings_.hidden);
  ASSERT_EQ(settings_.associations[kAssociations].size(), 2u);
  EXPECT_TRUE(settings_.associations[kAssociations][0].pattern.EqualsExact(L"*.txt"));
  EXPECT_TRUE(settings_.associations[kAssociations][0].value.EqualsExact(L"less !.!"));
  // "Clock: on" became a second association named "Clock", not the option.
  EXPECT_TRUE(settings_.associations[kAssociations][1].pattern.EqualsExact(L"Clock"));
  ASSERT_EQ(settings_.associations[kViewerAssociations].size(), 1u);
  ASSERT_EQ(settings_.associations[kColourPatterns].size(), 1u);
  ASSERT_EQ(messages_.size(), 1u);
  // The only message is the bad pattern, shown as the pattern and value joined by ':' without the
  // space.
  EXPECT_EQ(messages_[0], "Syntax error in association|(*.c:3");
  EXPECT_STREQ(settings_.archivers[kArchiveZip].extract.c_str(), "unzip -o");
  // Compress is not in the file, so it keeps its default.
  EXPECT_STREQ(settings_.archivers[kArchiveZip].compress.c_str(), "zip -r");
  EXPECT_STREQ(settings_.archivers[kArchiveTarXz].extract.c_str(), "tar -xvJf");
  // An empty value in the file sets an empty command, while Extract in the same section keeps its
  // default.
  EXPECT_STREQ(settings_.archivers[kArchiveTarZstd].deleteCommand.c_str(), "");
  EXPECT_STREQ(settings_.archivers[kArchiveTarZstd].extract.c_str(), "tar --zstd -xf");
  ASSERT_EQ(settings_.environment.size(), 2u);
  // $HOME is expanded from ProcessEnvironment, which is why the test set it there as well as with
  // setenv.
  EXPECT_STREQ(ProcessEnvironment().Get(Estring("VKL_TEST_VAR"))->c_str(), "/home/tester/x");
  EXPECT_STREQ(ProcessEnvironment().Get(Estring("VKL_TEST_VAR2"))->c_str(), "y");
}

TEST_F(SettingsFileTest, BookmarksAndBadDirectives) {
  Write(
      "d7=/srv/data\n"
      "D3=/tmp\n"
      "d10=/x\n"
      "dx=/y\n"
      "NoSuchKey=1\n"
      "[Archiver:FOO]\n"  // in [General Options]: a pattern line that is ignored
      "Extract=foo x\n");
  ASSERT_EQ(Load(), 0);
  EXPECT_TRUE(settings_.bookmarks[7].EqualsExact(L"/srv/data"));
  EXPECT_TRUE(settings_.bookmarks[3].EqualsExact(L"/tmp"));
  const std::vector<std::string> expected = {
      "Bad directive (d10) in vk.ini, line 3|",
      "Bad directive (dx) in vk.ini, line 4|",
      "Bad directive (NoSuchKey) in vk.ini, line 5|",
      "Bad directive (Extract) in vk.ini, line 7|",
  };
  EXPECT_EQ(messages_, expected);
}

TEST_F(SettingsFileTest, LimitsAfterReading) {
  const struct {
    const char* text;
    int lines, tabWidth, mouSpeed;
  } cases[] = {
      {"Lines=300\nTabWidth=0\nMouSpeed=0\n", 25, 8, 8},
      {"Lines=250\nTabWidth=9\nMouSpeed=1000\n", 250, 8, 1000},
      {"Lines=40\nTabWidth=1\nMouSpeed=1001\n", 40, 1, 8},
      {"Lines=0\nTabWidth=8\nMouSpeed=-5\n", 0, 8, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Write(c.text);
    Load();
    EXPECT_EQ(settings_.lines, c.lines);
    EXPECT_EQ(settings_.tabWidth, c.tabWidth);
    EXPECT_EQ(settings_.mouSpeed, c.mouSpeed);
  }
}

TEST_F(SettingsFileTest, JunkLoadsWithMessagesAndNeverCrashes) {
  std::string junk;
  // 20000 bytes of every value, with no line structure, come before the valid lines.
  for (int i = 0; i < 20000; ++i) junk += char((i * 7919) % 256);
  junk += "\nHidden=on\n";
  junk += std::string(10000, 'A') + "=1\n";  // longer than a line: read in pieces
  junk += "Clock=on\n";
  Write(junk);
  EXPECT_EQ(Load(), 0);
  EXPECT_TRUE(settings_.hidden);
  EXPECT_TRUE(settings_.clock);
  EXPECT_FALSE(messages_.empty());
  // At most kShownProblems messages plus one more that counts the rest.
  EXPECT_LE(messages_.size(), size_t(CSettingsFile::kShownProblems + 1));
}

// A file full of bad lines brings a few messages and a count of the rest,
// and every message keeps its line number in sight.
TEST_F(SettingsFileTest, ManyBadLinesBringFewMessages) {
  const struct {
    const char* name;
    int badLines;
    std::vector<std::string> last;  // the messages after the first five
  } cases[] = {
      {"five", 5, {}},
      {"six", 6, {"1 more bad line in vk.ini was ignored|"}},
      {"thousands", 3000, {"2995 more bad lines in vk.ini were ignored|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    // Odd lines are unknown keys and even lines are bad patterns, so the first two messages show
    // one of each. After five shown, 3000 bad lines leave 2995 to the count, and one leftover line
    // takes the singular.
    for (int i = 1; i <= c.badLines; ++i) text += (i % 2 ? "NoSuchKey=" : "(bad: ") + std::to_string(i) + "\n";
    Write(text + "Hidden=on\n");
    messages_.clear();
    Load();
    EXPECT_TRUE(settings_.hidden);
    ASSERT_EQ(messages_.size(), size_t(5 + c.last.size()));
    EXPECT_EQ(messages_[0], "Bad directive (NoSuchKey) in vk.ini, line 1|");
    EXPECT_EQ(messages_[1], "Syntax error in association|(bad:2");
    EXPECT_EQ(std::vector<std::string>(messages_.begin() + 5, messages_.end()), c.last);
  }
}

TEST_F(SettingsFileTest, ALongOrBinaryKeyIsShortenedInItsMessage) {
  Write(std::string(300, 'K') + "=1\n" + "\x01\x1b[2J\x7f\xc2\x85key=1\n");
  Load();
  ASSERT_EQ(messages_.size(), 2u);
  // A 300-character key is cut to 21 characters followed by "...".
  EXPECT_EQ(messages_[0], "Bad directive (" + std::string(21, 'K') + "...) in vk.ini, line 1|");
  EXPECT_EQ(messages_[1], "Bad directive (??[2J??key) in vk.ini, line 2|");
}

TEST_F(SettingsFileTest, SaveAndReadBackGivesTheSameSettings) {
  settings_.hidden = true;
  settings_.confirmations = 9;
  settings_.leftSort = kSortReverseTime;
  settings_.rightStyle = kStyleBriefWide;
  settings_.viewer = Westring(L"less \u00e9");
  settings_.cmdChar = '#';
  settings_.timeMode = 24;
  settings_.colours[18] = 200;
  settings_.bookmarks[0] = Westring(L"/home");
  settings_.bookmarks[9] = Westring(L"/tmp/\u00e9");
  settings_.archivers[kArchiveZip].compressUpdate = Estring("zip -u");
  ASSERT_EQ(Save(), 0);
  std::vector<std::string> before = GeneralValues(settings_);
  // The copy keeps the bookmarks for comparison, because SetDefaults clears settings_ before the
  // load.
  Settings saved = settings_;
  settings_.SetDefaults();
  ASSERT_EQ(Load(), 0);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(GeneralValues(settings_), before);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(settings_.bookmarks[i].EqualsExact(saved.bookmarks[i])) << i;
  EXPECT_STREQ(settings_.archivers[kArchiveZip].compressUpdate.c_str(), "zip -u");
  // An empty CompressUpdate is not written and stays empty.
  EXPECT_TRUE(settings_.archivers[kArchiveRar].compressUpdate.IsEmpty());
  // The RAR block must go straight from Compress to CompressListfileSwitch, so no CompressUpdate
  // line may lie between.
  EXPECT_EQ(Read(path_).find("[Archiver:RAR]\r\nCompress=rar a -std -r0\r\nCompressListfileSwitch="), 
            Read(path_).find("[Archiver:RAR]"));
  // No vk.!!! file may be left in the directory after a save.
  EXPECT_NE(access((directory_ + "/vk.!!!").c_str(), F_OK), 0);
}

TEST_F(SettingsFileTest, WrittenFormatMatchesTheGoldenFile) {
  Write(
      "[Associations]\n"
      "*.txt:less !.!\n"
      "[Colours]\n"
      "*.c : 14\n"
      "[Environment]\n"
      "EDITOR=vi\n");
  ASSERT_EQ(Load(), 0);
  settings_.bookmarks[2] = Westring(L"/srv");
  ASSERT_EQ(Save(), 0);
  // The file that the save must match byte for byte, read from the source tree.
  const std::string golden = Read(std::string(VKL_SOURCE_DIR) + "/tests/app/data/golden_vk.ini");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(Read(path_), golden);
}

TEST_F(SettingsFileTest, FailedWriteAsAnotherUserLeavesTheOldFileUntouched) {
  // The tests run as root, who may write anywhere: the save runs in a child
  // that has dropped to an unprivileged user.
  Write("Hidden=on\n");
  // The directory and file belong to root and are closed to others, so the unprivileged child can
  // neither write nor replace the file.
  chmod(directory_.c_str(), 0755);
  chmod(path_.c_str(), 0644);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit codes tell the outcomes apart: 0 for a failed save, as expected; 1 for a save that
    // succeeded; 3 when dropping to the other user failed. _exit skips the test framework's own
    // shutdown in the child.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    Settings settings;
    CSettingsFile file(Path(), settings, nullptr);
    _exit(file.Save() != 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(path_), "Hidden=on\n");
  EXPECT_NE(access((directory_ + "/vk.!!!").c_str(), F_OK), 0);
}

TEST_F(SettingsFileTest, SaveThroughALinkReplacesItsTarget) {
  const std::string real = directory_ + "/real.ini";
  {
    std::ofstream out(real);
    out << "Hidden=on\n";
  }
  ASSERT_EQ(symlink(real.c_str(), path_.c_str()), 0);
  settings_.clock = true;
  ASSERT_EQ(Save(), 0);
  struct stat st;
  // lstat sees the link itself, which must still be a link; the new settings land in real.ini.
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(Read(real).find("Clock=on\r\n"), std::string::npos);
}

// A write of the temporary file that fails once costs nothing: the old
// file stays byte for byte, the failure is reported, nothing is left.
TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldFileWhole) {
  std::string old = "[Associations]\r\n";
  // Each line takes 20 to 22 bytes, so over 6000 bytes means about 280 lines, *.ext99 among them.
  // That makes a save long enough to need several writes.
  for (int i = 0; old.size() < 6000; ++i) old += "*.ext" + std::to_string(i) + ": viewer !.!\r\n";
  old += "\r\n[General Options]\r\nHidden=on\r\n";
  Write(old);
  ASSERT_EQ(Load(), 0);
  const struct {
    const char* name;
    int failingWrite;
  } cases[] = {{"the first write", 1}, {"the second write", 2}, {"the last write", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    // The given write fails once with ENOSPC; the call with (0, 0) turns that off again, so a
    // later case or save is not hit.
    StdFile::FailWriteOnce(c.failingWrite, ENOSPC);
    EXPECT_EQ(Save(), ENOSPC);
    StdFile::FailWriteOnce(0, 0);
    EXPECT_EQ(Read(path_), old);
    EXPECT_EQ(messages_, std::vector<std::string>{"Cannot save the settings:\nNo space left on device|" + path_});
    EXPECT_NE(access((directory_ + "/vk.!!!").c_str(), F_OK), 0);
  }
  // With no failure injected, the same settings save normally and the associations are written
  // back.
  EXPECT_EQ(Save(), 0);
  EXPECT_NE(Read(path_).find("*.ext99: viewer !.!\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, ADirectoryInThePlaceOfTheFileIsReported) {
  ASSERT_EQ(mkdir(path_.c_str(), 0755), 0);
  // The answer does not matter here: a directory gives two messages and EISDIR, and no question is
  // asked.
  EXPECT_EQ(LoadAndSave(true), EISDIR);
  const std::vector<std::string> expected = {
      "Cannot read the settings file:\nIs a directory\nThe defaults are in use.|" + path_,
      "Cannot save the settings:\nIs a directory|" + path_,
  };
  EXPECT_EQ(messages_, expected);
  EXPECT_TRUE(questions_.empty());
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// A file that cannot be read is reported at start-up, and saving asks
// before it puts the settings in use (the defaults) in its place. The tests
// run as root, who reads every file: this runs in a child that has dropped
// to an unprivileged user.
TEST_F(SettingsFileTest, AnUnreadableFileIsReplacedOnlyWhenTheUserSaysSo) {
  const std::string text = "[Associations]\r\n*.c: cc !.!\r\n[General Options]\r\nHidden=on\r\n";
  for (const bool answer : {false, true}) {
    SCOPED_TRACE(answer ? "yes" : "no");
    Write(text);
    chmod(path_.c_str(), 0600);
    // The file is closed to others, but the open directory lets the child write a replacement next
    // to it once the user agrees.
    chmod(directory_.c_str(), 0777);
    int pipeFds[2];
    // The child reports through a pipe: the result, then each message, then each question marked
    // with '?', one per line.
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      const int result = LoadAndSave(answer);
      std::string report = std::to_string(result) + "\n";
      for (const std::string& m : messages_) report += m + "\n";
      for (const std::string& q : questions_) report += "?" + q + "\n";
      // A short write exits with 4, so a lost report shows as a failed exit and not as a wrong
      // comparison.
      if (write(pipeFds[1], report.data(), report.size()) != ssize_t(report.size())) _exit(4);
      _exit(0);
    }
    // The parent closes its write end, so read returns 0 once the child exits.
    close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string expected =
        std::string(answer ? "0" : std::to_string(EACCES)) + "\n" +
        "Cannot read the settings file:\nPermission denied\nThe defaults are in use.|" + path_ + "\n" +
        "?The settings file could not be read:\nPermission denied\nReplace it with the settings in use?|" + path_ +
        "\n";
    EXPECT_EQ(report, expected);
    // A yes writes the settings in use, the defaults, so Hidden is now off. A no leaves the
    // unreadable file as it was, and Save returns EACCES.
    if (answer) {
      EXPECT_NE(Read(path_).find("Hidden=off\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(Read(path_), text);
    }
    EXPECT_NE(access((directory_ + "/vk.!!!").c_str(), F_OK), 0);
  }
}

}  // namespace
