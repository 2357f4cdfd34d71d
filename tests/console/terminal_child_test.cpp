// A real child on a real pseudo-terminal: its output, with the terminal's own
// line discipline in between, drawn by the emulator.

#include <errno.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/console/terminal_test_support.h"

namespace {

// Runs sh -c script on a pseudo-terminal of the console's size, feeds every
// chunk it writes to the console and returns once the child has ended and
// its output is drained. Returns the exit status, or -1.
int RunOnPty(CConsole& console, const char* script) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(console.Columns());
  size.ws_row = static_cast<unsigned short>(console.Lines());
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    close(master);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    execl("/bin/sh", "sh", "-c", script, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  console.AttachTerminal(CreatePtyTerminal(console, master, TTerminalOptions()));
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      console.Output(buffer, int(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EIO: every holder of the slave side has gone
  }
  console.DetachTerminal();
  close(master);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(TerminalChild, PrintfOnAPseudoTerminal) {
  auto console = std::make_unique<CConsole>(std::make_unique<HeadlessDevice>());
  console->SetSize(20, 6);
  console->SetScrollBackHook(nullptr);
  // The terminal turns "\n" into CR LF; the rest are the child's own bytes,
  // with a NUL among them.
  const int status = RunOnPty(*console,
                              "printf 'one\\ntwo \\033[1;31mred\\033[0m\\000!\\n"
                              "\\033[5;3H\\033(0lqqk\\033(B \\303\\251t\\303\\251\\n"
                              "\\033]0;title\\007\\033[3;1H\\033[2Pxx'");
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ScreenLines(*console), (std::vector<std::wstring>{
                                       L"one",
                                       L"two red!",
                                       L"xx",
                                       L"",
                                       L"  \u250c\u2500\u2500\u2510 \u00e9t\u00e9",
                                       L"",
                                   }));
  EXPECT_EQ(int(console->CellAt(4, 1).attr), 0x0C) << "bold red on the default black";
  EXPECT_EQ(int(console->CellAt(7, 1).attr), 0x07);
  EXPECT_EQ(console->CursorColumn(), 2);
  EXPECT_EQ(console->CursorLine(), 2);
}

TEST(TerminalChild, KeysReachTheChild) {
  auto console = std::make_unique<CConsole>(std::make_unique<HeadlessDevice>());
  console->SetSize(20, 4);
  console->SetScrollBackHook(nullptr);
  winsize size{};
  size.ws_col = 20;
  size.ws_row = 4;
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  console->AttachTerminal(CreatePtyTerminal(*console, master, TTerminalOptions()));
  // Typed before the child reads: the line waits in the terminal.
  for (const char* c = "echo got-$((6*7))"; *c; ++c) console->DeliverKey(KeyCode(*c), 0, 0);
  console->DeliverKey(KC_ENTER, 0, 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    close(master);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    execl("/bin/sh", "sh", "-c", "read line; eval \"$line\"", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      console->Output(buffer, int(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  console->DetachTerminal();
  close(master);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The terminal echoes the typed line, then the child answers.
  EXPECT_EQ(LineText(*console, 0), L"echo got-$((6*7))");
  EXPECT_EQ(LineText(*console, 1), L"got-42");
}

}  // namespace
