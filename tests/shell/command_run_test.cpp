// Running command lines for real: children on a pseudo-terminal drawing
// through the terminal emulator onto a headless console, detached ones, the
// command split and the program lookup.

#include "shell/command_run.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <atomic>

#include "console/console.h"
#include "console/headless_device.h"
#include "console/screen_text.h"
#include "core/utf8.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "shell/program_lookup.h"
#include "shell/shell_quote.h"
#include "tests/console/ignored_signals.h"
#include "tests/console/terminal_test_support.h"
#include "tests/support/console_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {


TEST(SplitCommand, MarksProgramAndArguments) {
  const struct {
    const wchar_t* text;
    bool shellOnly, detached;
    const wchar_t* program;
    const wchar_t* arguments;
  } cases[] = {
      {L"ls -la", false, false, L"ls", L"-la"},
      {L"#xclock", true, false, L"xclock", L""},
      {L"&  xterm -e top", false, true, L"xterm", L"-e top"},
      {L"#&x", true, true, L"x", L""},
      {L"my\\ prog arg", false, false, L"my prog", L"arg"},
      {L"cat|wc", false, false, L"cat", L"wc"},
      {L"ls", false, false, L"ls", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    const TCommandParts parts = SplitCommand(Westring(c.text));
    EXPECT_EQ(parts.shellOnly, c.shellOnly);
    EXPECT_EQ(parts.detached, c.detached);
    EXPECT_EQ(Wide(parts.program), c.program);
    EXPECT_EQ(Wide(parts.arguments), c.arguments);
  }
}

class CommandRunTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    console_.SetCursorPosition(0, console_.Lines() - 1);
  }
  int Run(const std::string& command) { return RunCommand(console_, PathFromBytes(command.c_str())); }
  std::string Screen() { return ScreenText(console_).c_str(); }
  std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
  }

  TempDir temp_;
  const std::string dir_ = temp_.Path();
};

TEST_F(CommandRunTest, OutputIsDrawnAndTheExitStatusReturned) {
  EXPECT_EQ(Run("printf 'hello\\nworld'; exit 3"), 3);
  const std::string screen = Screen();
  EXPECT_NE(screen.find("hello"), std::string::npos);
  EXPECT_NE(screen.find("world"), std::string::npos);
  // The terminal is detached again; keys reach the queue.
  EXPECT_EQ(console_.Terminal(), nullptr);
}

// Keys typed while a child runs reach it; BackSpace erases as the terminal's
// erase character says.
TEST_F(CommandRunTest, TypedKeysReachTheChild) {
  for (KeyCode key : {KeyCode('a'), KeyCode('b'), KC_BACKSPACE, KeyCode('c'), KC_ENTER}) {
    TConsoleEvent e;
    e.key = int32_t(key);
    e.character = key < 0x10000 ? int32_t(key) : 0;
    console_.PutEvent(e);
  }
  ASSERT_EQ(Run("read -r line; printf %s \"$line\" > '" + dir_ + "/typed'"), 0);
  EXPECT_EQ(Read(dir_ + "/typed"), "ac");
}

TEST_F(CommandRunTest, SignalledChildGivesMinusOne) { EXPECT_EQ(Run("kill -9 $$"), -1); }

TEST_F(CommandRunTest, VariablesSetForTheProgramReachChildren) {
  ProcessEnvironment().Set(Estring("VKL_RUN_TEST"), Estring("from the set command"));
  ASSERT_EQ(Run("printf %s \"$VKL_RUN_TEST\" > '" + dir_ + "/out'"), 0);
  EXPECT_EQ(Read(dir_ + "/out"), "from the set command");
  // An empty value is not passed on at all.
  ProcessEnvironment().Set(Estring("VKL_RUN_TEST"), Estring(""));
  ASSERT_EQ(Run("printf %s \"${VKL_RUN_TEST-unset}\" > '" + dir_ + "/out'"), 0);
  EXPECT_EQ(Read(dir_ + "/out"), "unset");
  ProcessEnvironment().Remove(Estring("VKL_RUN_TEST"));
  ASSERT_EQ(Run("printf %s \"$TERM\" > '" + dir_ + "/out'"), 0);
  EXPECT_EQ(Read(dir_ + "/out"), "xterm");
}

TEST_F(CommandRunTest, DetachedCommandsReturnAtOnce) {
  const std::string marker = dir_ + "/detached";
  EXPECT_EQ(Run("&sh -c 'sleep 0.2; touch " + marker + "'"), 0);
  // It was not waited for, but it does run.
  for (int i = 0; i < 100 && access(marker.c_str(), F_OK) != 0; ++i) usleep(50000);
  EXPECT_EQ(access(marker.c_str(), F_OK), 0);
  // "#" keeps even a detached command on the terminal, and waits for it.
  EXPECT_EQ(Run("#&sh -c 'exit 7'"), 7);
}

// The window's threads leave SIGCHLD unblocked. Nothing may reap the
// children a later command waits for: each status reaches its own waiter.
TEST_F(CommandRunTest, DetachedCommandsLeaveLaterStatusesAlone) {
  std::atomic<bool> stop{false};
  std::thread other([&] {
    // Should a status be lost all the same, the "Error waiting for child"
    // box waits for a key: termination requests end it.
    for (int waited = 0; !stop; waited += 10) {
      usleep(10000);
      if (waited > 10000 && waited % 1000 == 0) {
        TConsoleEvent terminate;
        terminate.type = TConsoleEvent::kTerminate;
        console_.PutEvent(terminate);
      }
    }
  });
  EXPECT_EQ(Run("&true"), 0);
  EXPECT_EQ(Run("&sh -c 'sleep 0.1'"), 0);
  EXPECT_EQ(Run("sleep 0.3; exit 3"), 3);
  EXPECT_EQ(Run("exit 4"), 4);
  stop = true;
  other.join();
  TConsoleEvent left;
  EXPECT_FALSE(console_.GetEvent(left, 0));
}

// Programs started in the background get no ignored or blocked signal.
TEST_F(CommandRunTest, DetachedProgramsStartWithDefaultSignals) {
  const std::string marker = dir_ + "/clean";
  {
    IgnoredSignals ignored;
    EXPECT_EQ(Run(std::string("&") + IgnoredSignals::kCleanChildTest + " && touch " + marker), 0);
  }
  for (int i = 0; i < 100 && access(marker.c_str(), F_OK) != 0; ++i) usleep(20000);
  EXPECT_EQ(access(marker.c_str(), F_OK), 0);
}

// A new console size reaches the running program: its terminal gets the
// size and the program SIGWINCH.
TEST_F(CommandRunTest, TheTerminalFollowsTheConsoleSize) {
  const std::string ready = dir_ + "/ready", size = dir_ + "/size";
  std::thread resizer([&] {
    for (int i = 0; i < 500 && access(ready.c_str(), F_OK) != 0; ++i) usleep(10000);
    std::lock_guard<ConsoleDevice> lock(*console_.Device());
    console_.SetSize(100, 30);
  });
  const int status = Run("trap 'stty size > " + size + "; exit 5' WINCH; stty size > " + ready + ".new; mv " +
                         ready + ".new " + ready + "; for i in $(seq 100); do sleep 0.05; done");
  resizer.join();
  EXPECT_EQ(status, 5);
  EXPECT_EQ(Read(ready), "25 80");
  EXPECT_EQ(Read(size), "30 100");
}

// A flood of output is parsed in large pieces and drawn a frame at a time;
// what stays on the screen and what scrolls off is still what drawing every
// byte on its own gives.
TEST_F(CommandRunTest, AFloodOfOutputEndsAsIfDrawnByteByByte) {
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "\033[3" + std::to_string(i % 8) + "mline " + std::to_string(i) + "\t" +
            std::string(size_t(i % 150), char('a' + i % 26)) + (i % 7 ? "\033[0m\n" : "\n");
  const std::string file = dir_ + "/flood";
  std::ofstream(file) << text;
  std::vector<std::wstring> scrolled;
  console_.SetScrollBackHook([&](int line) { scrolled.push_back(LineText(console_, line)); });
  ASSERT_EQ(Run("cat '" + file + "'"), 0);

  TerminalScreen bytes(console_.Columns(), console_.Lines());
  bytes.Console().SetCursorPosition(0, console_.Lines() - 1);
  for (char c : text) bytes.Feed(c == '\n' ? std::string("\r\n") : std::string(1, c));
  bytes.Console().DetachTerminal();
  ASSERT_EQ(scrolled.size(), bytes.scrolledOff.size());
  EXPECT_TRUE(scrolled == bytes.scrolledOff);
  EXPECT_TRUE(Snapshot(console_) == Snapshot(bytes.Console()));
  EXPECT_EQ(ScreenLines(console_), ScreenLines(bytes.Console()));
  EXPECT_EQ(console_.CursorColumn(), bytes.Console().CursorColumn());
  EXPECT_EQ(console_.CursorLine(), bytes.Console().CursorLine());
}

TEST_F(CommandRunTest, UnknownProgramsGoToTheShell) {
  EXPECT_EQ(Run("no-such-program-vkl"), 127);
  EXPECT_NE(Screen().find("not found"), std::string::npos);
}

TEST_F(CommandRunTest, QuotedFileNamesStayOneArgument) {
  const char* names[] = {"a b", "it's", "$HOME", "`id`", "x; touch pwned", "-dash", "\xE9t\xE9"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string path = dir_ + "/" + name;
    ASSERT_TRUE(std::ofstream(path).good());
    const Westring quoted = ShellQuote(PathFromBytes(path.c_str()));
    const std::string command = "rm -- " + std::string(ToUtf8(quoted).c_str());
    EXPECT_EQ(Run(command), 0);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
  }
  EXPECT_NE(access((dir_ + "/pwned").c_str(), F_OK), 0);
}

TEST(ProgramLookup, FindsThroughPathAndAppend) {
  g_settings.SetDefaults();
  EXPECT_FALSE(FindProgram(Westring(L"sh")).IsEmpty());
  EXPECT_TRUE(FindProgram(Westring(L"no-such-program-vkl")).IsEmpty());
  EXPECT_TRUE(Wide(FindProgram(Westring(L"/bin/sh"))) == L"/bin/sh");
  const TempDir directory;
  const std::string tool = directory / "vkl-private-tool";
  ASSERT_TRUE(std::ofstream(tool).good());
  g_settings.pathAppend = PathFromBytes(directory.Path().c_str());
  EXPECT_EQ(std::string(ToUtf8(FindProgram(Westring(L"vkl-private-tool"))).c_str()), tool);
  g_settings.SetDefaults();
  // A terminal program is no window program.
  EXPECT_FALSE(IsGuiProgram(FindProgram(Westring(L"sh"))));
}

TEST(ProgramLookup, TemporaryNamesAreNew) {
  const Westring a = TemporaryName(Westring(L"/tmp")), b = TemporaryName(Westring(L"/tmp"));
  EXPECT_FALSE(a.EqualsExact(b));
  EXPECT_EQ(Wide(a).rfind(L"/tmp/VK#", 0), 0u);
}

}  // namespace
