// Children on a real pseudo-terminal: what they say reaches the parent,
// their end ends the loop, and they start with a clean signal state.

#include "console/pty_child.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct ChildRun {
  std::string output;
  int status = 0;
  double seconds = 0;
};

ChildRun RunOnTerminal(std::vector<Estring> arguments, const char* failureMessage = nullptr) {
  ChildRun run;
  PtyChild child;
  EXPECT_TRUE(child.Open(80, 25));
  const ChildArguments prepared(std::move(arguments), {Estring("PATH=/usr/bin:/bin")});
  const int onTerminal[3] = {-1, -1, -1};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(child.Start(prepared, false, onTerminal, failureMessage));
  std::vector<pollfd> none;
  while (child.Step(none, 100, [&](const char* bytes, int count) { run.output.append(bytes, size_t(count)); })) {
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = child.Status();
  return run;
}

TEST(PtyChild, OutputAndStatusReachTheParent) {
  const struct {
    const char* name;
    std::vector<Estring> arguments;
    const char* output;
    int exitStatus;
  } cases[] = {
      {"output and a status", {Estring("/bin/sh"), Estring("-c"), Estring("printf hello; exit 3")}, "hello", 3},
      // The loop does not wait for a descendant that keeps the terminal.
      {"a descendant keeps the terminal",
       {Estring("/bin/sh"), Estring("-c"), Estring("sleep 5 & printf done")},
       "done",
       0},
      {"a program that cannot be executed", {Estring("/no/such/program")}, "cannot start", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun run = RunOnTerminal(c.arguments, "cannot start\n");
    EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), c.exitStatus);
    EXPECT_LT(run.seconds, 3);
  }
}

// GTK ignores SIGPIPE and a script's background job ignores SIGINT; an
// ignored signal stays ignored across exec, so a child would inherit it
// (and `yes | head` would print "Broken pipe").
TEST(PtyChild, ChildrenStartWithDefaultSignalActionsAndNothingBlocked) {
  struct sigaction ignore {}, savedPipe, savedInt;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &savedPipe);
  sigaction(SIGINT, &ignore, &savedInt);
  sigset_t block, savedMask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigaddset(&block, SIGCHLD);
  pthread_sigmask(SIG_BLOCK, &block, &savedMask);

  const ChildRun run = RunOnTerminal({Estring("/bin/cat"), Estring("/proc/self/status")});

  pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
  sigaction(SIGPIPE, &savedPipe, nullptr);
  sigaction(SIGINT, &savedInt, nullptr);
  EXPECT_NE(run.output.find("SigBlk:\t0000000000000000"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("SigIgn:\t0000000000000000"), std::string::npos) << run.output;
}

}  // namespace
