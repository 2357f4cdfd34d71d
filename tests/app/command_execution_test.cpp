// The command line's commands: those the program handles itself (cd, set)
// and the rest run in the shell with the output under the panels.

#include "shell/command_execution.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/panel_pair.h"
#include "console/console.h"
#include "console/headless_device.h"
#include "core/utf8.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "tests/support/console_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

class CommandExecution : public ConsoleTest {
 protected:
  // Panel 0 is placed in /sub and panel 1 in the temp root; relative cds below are resolved from
  // /sub, so panel 0 must be the active one.
  void SetUp() override {
    ConsoleTest::SetUp();
    ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/sub/deeper").c_str(), 0755), 0);
    panels_ = std::make_unique<CPanelPair>();
    ASSERT_TRUE(panels_->ChangeTo(0, Path("/sub")));
    ASSERT_TRUE(panels_->ChangeTo(1, Path()));
    panels_->SaveUserScreen();
  }
  void TearDown() override {
    panels_.reset();
    ConsoleTest::TearDown();
  }
  // An empty rest gives the temp root itself.
  Westring Path(const std::string& rest = "") { return PathFromBytes((dir_ + rest).c_str()); }
  int Execute(const wchar_t* command) { return ExecuteCommand(*panels_, Westring(command), Westring(command)); }

  TempDir temp_;
  const std::string dir_ = temp_.Path();
  std::unique_ptr<CPanelPair> panels_;
};

TEST_F(CommandExecution, ChangeDirectoryIsTheProgramsOwn) {
  const struct {
    const wchar_t* command;
    std::string expected;
  } cases[] = {
      {L"cd deeper", "/sub/deeper"},
      {L"cd ..", "/sub"},
      {L"cd..", ""},
      {L"CD sub", "/sub"},
      {L"cd   deeper/..", "/sub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.command)));
    EXPECT_EQ(Execute(c.command), 0);
    EXPECT_EQ(Wide(panels_->Active().directory), Wide(Path(c.expected)));
  }
  // An absolute path works as well as a relative one.
  EXPECT_EQ(Execute((L"cd " + Wide(Path("/sub"))).c_str()), 0);
  EXPECT_EQ(Wide(panels_->Active().directory), Wide(Path("/sub")));
}

TEST_F(CommandExecution, SetGivesChildrenTheVariable) {
  EXPECT_EQ(Execute(L"set VKL_EXEC_TEST=seen"), 0);
  EXPECT_EQ(Execute(L"printf %s \"$VKL_EXEC_TEST\" > out.txt"), 0);
  std::ifstream in(dir_ + "/sub/out.txt");  // commands run in the panel's directory
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "seen");
  // Removal undoes the set so later tests run without the variable; EXPECT does not stop the test,
  // so this line is always reached.
  ProcessEnvironment().Remove(Estring("VKL_EXEC_TEST"));
}

TEST_F(CommandExecution, OutputWithoutALineEndStillEndsOnAFreshLine) {
  EXPECT_EQ(Execute(L"printf 'no newline'"), 0);
  // Column 0 shows a line end was added after output that had none.
  EXPECT_EQ(console_.CursorColumn(), 0);
  // The output stays on the screen under the panels.
  bool found = false;
  for (int line = 0; line < console_.Lines(); ++line) {
    std::wstring row;
    for (int c = 0; c < console_.Columns(); ++c) row += console_.CellAt(c, line).ch;
    if (row.find(L"no newline") != std::wstring::npos) found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(CommandExecution, BareCdGoesToTheShell) {
  // The shell's cd with no argument changes nothing the panels see.
  EXPECT_EQ(Execute(L"cd"), 0);
  EXPECT_EQ(Wide(panels_->Active().directory), Wide(Path("/sub")));
}

TEST_F(CommandExecution, FilesRunWithTheirNamesQuoted) {
  // The quote, spaces, $ and ; would each break the command if the name were passed unquoted.
  const std::string script = dir_ + "/sub/it's a $cript; x";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\ntouch ran\n";
  }
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  EXPECT_EQ(ExecuteCommand(*panels_, CommandForFile(PathFromBytes("it's a $cript; x")), Westring()), 0);
  // The script touches a relative name, so finding "ran" in /sub also proves it ran in the panel's
  // directory.
  EXPECT_EQ(access((dir_ + "/sub/ran").c_str(), F_OK), 0);
}

}  // namespace
