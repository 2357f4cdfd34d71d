#include "mounts/eject.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "core/utf8.h"
#include "mounts/gio_eject.h"

extern char** environ;

namespace {

std::vector<std::vector<std::string>> DefaultCommands() {
  return {{"gio", "mount", "-e", "{}"}, {"eject", "{}"}, {"umount", "{}"}};
}

// Commands given instead of the defaults replace GIO too.
bool g_commandsGiven = false;

std::vector<std::vector<std::string>>& Commands() {
  static std::vector<std::vector<std::string>> commands = DefaultCommands();
  return commands;
}

// What the command printed, its last line feeds removed.
Westring Trimmed(const std::string& output) {
  Westring text = FromUtf8(Estring(output.c_str(), int(output.size())));
  text.Trim();
  return text;
}

// The shell's status of a command that is not installed.
constexpr int kNotInstalled = 127;
// Written by the shell after the command's own output: the exit status
// comes through the pipe, so that the status is known even should someone
// else reap the shell.
constexpr char kStatusMarker[] = "\n:vkl-eject-status:";

// Starts arguments through the shell with stdout and stderr on one pipe;
// the pid, or -1 with the spawn's error in *error.
pid_t Start(const std::vector<std::string>& arguments, const std::string& mountPoint, int writeEnd, int readEnd,
            int* error) {
  std::vector<std::string> words{"/bin/sh", "-c", "\"$@\"; printf '\\n:vkl-eject-status:%d\\n' \"$?\"", "sh"};
  words.reserve(words.size() + arguments.size());
  for (const std::string& word : arguments) words.push_back(word == "{}" ? mountPoint : word);
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, readEnd);
  posix_spawn_file_actions_adddup2(&actions, writeEnd, 1);
  posix_spawn_file_actions_adddup2(&actions, writeEnd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Every signal back to its default action and none blocked: what this
  // program ignores (GTK ignores SIGPIPE) would stay ignored across exec.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  *error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return *error == 0 ? pid : -1;
}

}  // namespace

void SetEjectCommands(std::vector<std::vector<std::string>> commands) {
  g_commandsGiven = !commands.empty();
  Commands() = commands.empty() ? DefaultCommands() : std::move(commands);
}

TEjectResult EjectMountPoint(const Westring& mountPoint, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const std::string point = ToUtf8(mountPoint).c_str();
  TEjectResult result;
  if (!g_commandsGiven && EjectThroughGio(ToUtf8(mountPoint), timeoutMs, result)) return result;
  for (const auto& command : Commands()) {
    if (command.empty()) continue;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
      result.message = FromUtf8(Estring(strerror(errno)));
      return result;
    }
    int error = 0;
    const pid_t pid = Start(command, point, pipeEnds[1], pipeEnds[0], &error);
    close(pipeEnds[1]);
    if (pid < 0) {
      close(pipeEnds[0]);
      result.message = FromUtf8(Estring(strerror(error)));
      return result;
    }
    std::string output;
    bool timedOut = false;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        timedOut = true;
        break;
      }
      pollfd p{pipeEnds[0], POLLIN, 0};
      const int ready = poll(&p, 1, int(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) continue;
      char buffer[512];
      const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      output.append(buffer, size_t(n));
    }
    close(pipeEnds[0]);
    if (timedOut) kill(pid, SIGKILL);
    // The status came through the pipe; ECHILD here only means someone
    // else reaped the shell.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
      result.outcome = kEjectTimedOut;
      return result;
    }
    const size_t marker = output.rfind(kStatusMarker);
    const int status = marker == std::string::npos ? -1 : std::atoi(output.c_str() + marker + sizeof kStatusMarker - 1);
    if (marker != std::string::npos) output.resize(marker);
    if (status == kNotInstalled) continue;
    if (status == 0) {
      result.outcome = kEjected;
      return result;
    }
    result.outcome = kEjectFailed;
    result.message = Trimmed(output);
    if (result.message.IsEmpty())
      result.message = FromUtf8(Estring::Printf("%s ended with status %d", command[0].c_str(), status));
    return result;
  }
  result.message = Westring(L"No eject program (gio, eject, umount) is installed");
  return result;
}
