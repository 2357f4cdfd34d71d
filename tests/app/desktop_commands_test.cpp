// The commands that hand over to the desktop and the Options dialogs:
// launchers written for names of every kind and checked by the desktop's
// own validator, xdg-open started with the directory as one argument, the
// file information of a link, Confirmations and Colours.

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/desktop_launch.h"
#include "app/file_information.h"
#include "app/options_dialogs.h"
#include "core/utf8.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "tests/support/console_test.h"
#include "tests/support/temp_dir.h"

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Westring W(const std::string& bytes) { return PathFromBytes(bytes.c_str()); }

// The expected Exec values are C++ literals. In the file, '%' becomes "%%", a line end becomes
// backslash-n, '"', '$' and '`' each get two backslashes in front, and one backslash becomes four.
TEST(DesktopLauncher, TheExecLineKeepsEveryCharacterOfTheName) {
  const struct {
    const char* what;
    const char* path;
    const char* exec;
  } cases[] = {
      {"plain", "/opt/tool", "Exec=\"/opt/tool\""},
      {"blank", "/opt/my tool", "Exec=\"/opt/my tool\""},
      {"quote, dollar, backquote", "/opt/a\"$b`c", "Exec=\"/opt/a\\\\\"\\\\$b\\\\`c\""},
      {"backslash", "/opt/a\\b", "Exec=\"/opt/a\\\\\\\\b\""},
      {"percent", "/opt/100%", "Exec=\"/opt/100%%\""},
      {"line end", "/opt/a\nb", "Exec=\"/opt/a\\nb\""},
      {"semicolon and leading dash", "/opt/-x;rm", "Exec=\"/opt/-x;rm\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Westring path = W(c.path);
    // The launcher gets the file-name part as its name and the full path for Exec.
    const std::string text = DesktopLauncherText(path.FileNamePart(), path).c_str();
    // The Exec line must end in a newline, so nothing may follow the quoted path on that line.
    EXPECT_NE(text.find(std::string(c.exec) + "\n"), std::string::npos) << text;
    // rfind from position 0 checks that the text begins with this header.
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
  }
}

class DesktopCommands : public ConsoleTest {
 protected:
  // PATH is set to an empty temporary bin directory, so only the programs that Script writes there
  // can be found. TearDown puts the saved value back.
  void SetUp() override {
    ConsoleTest::SetUp();
    bin_ = dir_.Path() + "/bin";
    mkdir(bin_.c_str(), 0755);
    Environment& env = ProcessEnvironment();
    if (const Estring* path = env.Get("PATH")) savedPath_ = *path;
    env.Set("PATH", Estring(bin_.c_str()));
  }
  void TearDown() override {
    ProcessEnvironment().Set("PATH", savedPath_);
    ConsoleTest::TearDown();
  }
  void Script(const char* name, const std::string& body) {
    const std::string path = bin_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
  }
  // Waits up to ten seconds for a detached program to write path.
  std::string WaitFor(const std::string& path) {
    // Polls every 10 ms, up to 1000 times. The scripts write to a .tmp file and then mv it, so the
    // file appears whole, and the short pause that follows lets the program finish.
    for (int i = 0; i < 1000 && access(path.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Text(path);
  }

  TempDir dir_;
  std::string bin_;
  Estring savedPath_;
};

TEST_F(DesktopCommands, LaunchersAreValidAndNeverReplaceAFile) {
  const std::string programs = dir_.Path() + "/progs";
  mkdir(programs.c_str(), 0755);
  // The second name holds a blank, '$', backquotes, a semicolon and double quotes, each of which
  // must survive into a valid launcher.
  const std::string names[] = {"tool", "my tool$`x`;\"q\""};
  std::vector<Westring> paths;
  for (const std::string& name : names) paths.push_back(W(dir_ / ("progs/" + name)));
  const std::string desktop = dir_.Path() + "/Desktop";
  // Both launchers are written, and the count comes back as 2.
  EXPECT_EQ(WriteDesktopLaunchers(W(desktop), paths), 2);
  for (const std::string& name : names) {
    const std::string launcher = dir_ / ("Desktop/" + name + ".desktop");
    struct stat st;
    ASSERT_EQ(stat(launcher.c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // The desktop's validator runs only where it is installed.
    if (access("/usr/bin/desktop-file-validate", X_OK) == 0) {
      const std::string command = "/usr/bin/desktop-file-validate '" + launcher + "' >/dev/null 2>&1";
      EXPECT_EQ(system(command.c_str()), 0) << Text(launcher);
    }
  }
  // A second time the names exist: each is reported, none replaced.
  std::ofstream(desktop + "/tool.desktop") << "mine";
  // The two queued Enters answer the messages for the two names that already exist. With no file
  // replaced, the count comes back as 0 and "mine" stays.
  Key(KC_ENTER);
  Key(KC_ENTER);
  EXPECT_EQ(Drive([&] { return WriteDesktopLaunchers(W(desktop), paths); }), 0);
  EXPECT_EQ(Text(desktop + "/tool.desktop"), "mine");
}

TEST_F(DesktopCommands, TheFileManagerGetsTheDirectoryAsOneArgument) {
  const std::string out = dir_.Path() + "/opened";
  // The script records how many arguments it got and the first of them. "1|" followed by the odd
  // path shows that the blank, ';', "$()" and backquotes reached xdg-open unexpanded, as one
  // argument.
  Script("xdg-open", "printf '%s|%s' \"$#\" \"$1\" > '" + out + ".tmp'; /bin/mv '" + out + ".tmp' '" + out + "'\n");
  const std::string odd = dir_.Path() + "/a b;$(touch x)`y`";
  OpenInFileManager(W(odd));
  EXPECT_EQ(WaitFor(out), "1|" + odd);
}

TEST_F(DesktopCommands, TheManualOpensInTheFirstBrowserFound) {
  const std::string out = dir_.Path() + "/browsed";
  // epiphany is the only browser on PATH, so OpenManual finds it.
  Script("epiphany", "printf '%s' \"$1\" > '" + out + ".tmp'; /bin/mv '" + out + ".tmp' '" + out + "'\n");
  OpenManual(Westring(L"file:///usr/share/doc/varkel/manual/index.html"));
  EXPECT_EQ(WaitFor(out), "file:///usr/share/doc/varkel/manual/index.html");
}

// PATH holds only the empty bin directory here, so neither program can be found.
TEST_F(DesktopCommands, WithoutTheProgramsAMessageSaysSo) {
  const struct {
    const char* what;
    std::function<void()> run;
    const wchar_t* message;
  } cases[] = {
      {"no xdg-open", [] { OpenInFileManager(Westring(L"/tmp")); }, L"xdg-open is not installed"},
      {"no browser", [] { OpenManual(Westring(L"file:///x.html")); }, L"No web browser found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool shown = false;
    // The hook scans every row each time the program waits for input, so it sees the message
    // before the queued Enter closes it.
    SetIdleHook([&] {
      for (int l = 0; l < console_.Lines(); ++l)
        if (Row(l).find(c.message) != std::wstring::npos) shown = true;
    });
    Key(KC_ENTER);
    Drive(c.run);
    SetIdleHook(nullptr);
    EXPECT_TRUE(shown);
  }
}

TEST(FileInformation, ALinkShowsItsTargetTypeModeAndOwner) {
  TempDir dir;
  std::ofstream(dir.Path() + "/target") << "12345";
  // The target has 5 bytes and mode 0640, which the expected Size and Mode lines rely on.
  chmod((dir.Path() + "/target").c_str(), 0640);
  ASSERT_EQ(symlink("target", (dir.Path() + "/link").c_str()), 0);
  const struct {
    const char* name;
    std::vector<std::wstring> lines;
  } cases[] = {
      {"target", {L"Type:      Regular file", L"Size:      5 bytes", L"Mode:      rw-r----- (0640)"}},
      {"link", {L"Type:      Symbolic link", L"Link to:   target (Regular file)"}},
      {"missing", {L"Error:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WestringStore lines;
    FileInformationLines(W(dir.Path() + "/" + c.name), lines);
    std::wstring all;
    for (int i = 0; i < lines.Count(); ++i) all += std::wstring(lines.At(i)->c_str()) + L"\n";
    for (const std::wstring& expected : c.lines)
      EXPECT_NE(all.find(expected), std::wstring::npos) << std::string(all.begin(), all.end());
    // Every case has a Name line, the missing file included.
    EXPECT_NE(all.find(L"Name:      " + std::wstring(c.name, c.name + strlen(c.name))), std::wstring::npos);
  }
}

class OptionsDialogs : public ConsoleTest {};

TEST_F(OptionsDialogs, ConfirmationsTickedAreAsked) {
  // A set bit here means the dialog does not ask. Unticking Delete File sets its bit and ticking
  // the quit box clears kConfirmQuit, which leaves kConfirmDeleteFile.
  int confirmations = kConfirmQuit;  // quitting not asked
  // Space unticks the first box (Delete File); Down, Down, Down, Down to the
  // quit box, Space ticks it; Enter.
  Key(L' ', L' ');
  for (int i = 0; i < 4; ++i) Key(KC_TAB);
  Key(L' ', L' ');
  Key(KC_ENTER);
  EXPECT_TRUE(Drive([&] { return RunConfirmationsDialog(confirmations); }));
  EXPECT_EQ(confirmations, kConfirmDeleteFile);
  // Esc returns false and leaves the value as it was, even though Space changed a box.
  Key(L' ', L' ');
  Key(KC_ESC);
  EXPECT_FALSE(Drive([&] { return RunConfirmationsDialog(confirmations); }));
  EXPECT_EQ(confirmations, kConfirmDeleteFile);
}

TEST_F(OptionsDialogs, ColoursChosenPerClassAndCancelRestoresThem) {
  uint8_t colours[kColourCount] = {};
  // Each class starts with its own index as its colour, so any change shows.
  for (int i = 0; i < kColourCount; ++i) colours[i] = uint8_t(i);
  // Down to the second class, Enter opens its grid, Right picks the next
  // attribute, Enter keeps it; Tab to OK, Enter.
  Key(KC_DOWN);
  Key(KC_ENTER);
  Key(KC_RIGHT);
  Key(KC_ENTER);
  Key(KC_TAB);
  Key(KC_ENTER);
  EXPECT_TRUE(Drive([&] { return RunColoursDialog(colours); }));
  // Right moved the second class from 1 to the next attribute, 2, and the first class was left
  // alone.
  EXPECT_EQ(colours[1], 2);
  EXPECT_EQ(colours[0], 0);
  // Enter opens the first class's grid and Right picks 1, but Esc throws the choice away, so
  // colours[0] stays 0.
  Key(KC_ENTER);
  Key(KC_RIGHT);
  Key(KC_ENTER);
  Key(KC_ESC);
  EXPECT_FALSE(Drive([&] { return RunColoursDialog(colours); }));
  EXPECT_EQ(colours[0], 0);
}

}  // namespace
