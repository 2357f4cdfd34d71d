#include "console/remote/connection.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/remote/front_end.h"
#include "console/terminal_emulator.h"
#include "core/utf8.h"

extern char** environ;

Westring RemoteCommandFor(const Westring& commandTemplate, const Estring& host) {
  Westring command = commandTemplate;
  command.ReplaceAll(Westring(L"%h"), FromUtf8(host));
  return command;
}

namespace {

constexpr int kReadSize = 65535;

// argv and the environment for the child, built before fork: after fork in
// a process with threads only async-signal-safe calls are allowed.
class ChildArguments {
 public:
  explicit ChildArguments(const Westring& command) {
    // Words are separated by runs of blanks; there is no quoting.
    const Estring line = ToUtf8(command);
    Estring word;
    for (int i = 0; i <= line.Length(); ++i) {
      const char c = i < line.Length() ? line.c_str()[i] : ' ';
      if (c == ' ') {
        if (!word.IsEmpty()) words_.push_back(word);
        word.Clear();
      } else {
        word.Append(c);
      }
    }
    for (Estring& w : words_) argv_.push_back(const_cast<char*>(w.c_str()));
    argv_.push_back(nullptr);
    environment_.push_back(Estring("TERM=xterm"));
    for (char** e = environ; e && *e; ++e)
      if (strncmp(*e, "TERM=", 5) != 0) environment_.push_back(Estring(*e));
    for (Estring& e : environment_) envp_.push_back(const_cast<char*>(e.c_str()));
    envp_.push_back(nullptr);
  }
  bool IsEmpty() const { return words_.empty(); }
  char* const* Argv() { return argv_.data(); }
  char* const* Envp() { return envp_.data(); }

 private:
  std::vector<Estring> words_;
  std::vector<Estring> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

[[noreturn]] void RunChild(int slave, int master, int inputRead, int inputWrite, int outputRead, int outputWrite,
                           ChildArguments& arguments) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  close(master);
  dup2(inputRead, STDIN_FILENO);
  dup2(outputWrite, STDOUT_FILENO);
  dup2(outputWrite, STDERR_FILENO);
  close(inputRead);
  close(inputWrite);
  close(outputRead);
  close(outputWrite);
  if (slave > STDERR_FILENO) close(slave);
  if (!arguments.IsEmpty()) execvpe(arguments.Argv()[0], arguments.Argv(), arguments.Envp());
  // Standard error is the output pipe: the front end shows this before the
  // handshake.
  static const char kMessage[] = "Failed to start process in OpenConnection\n";
  ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
  (void)ignored;
  _exit(127);
}

// The terminal of the remote command while it logs in (a password prompt,
// a host-key question). BackSpace sends DEL, the erase character a fresh
// pseudo-terminal has, so that a mistyped password can be corrected.
PtyTerminal* LoginTerminal(CConsole& console, int master) {
  TTerminalOptions options;
  options.defaultAttr = console.DefaultAttribute();
  options.scrollBack = false;  // the front end shows no scroll-back
  options.backspace = 0x7F;
  return CreatePtyTerminal(console, master, options);
}

// A paste (Shift+Insert) waits for the clipboard, so the console queues it
// instead of handing it to the terminal; before the engine answers it
// belongs to the login terminal. Every other event stays queued, in order.
void PassQueuedPasteToLogin(CConsole& console) {
  std::vector<TConsoleEvent> others;
  TConsoleEvent event;
  while (console.GetEvent(event, 0)) {
    PtyTerminal* terminal = console.Terminal();
    if (terminal && event.type == TConsoleEvent::kKey && KeyCode(event.key) == KC_SHIFT_INSERT)
      terminal->KeyInput(KC_SHIFT_INSERT, event.shift);
    else
      others.push_back(event);
  }
  for (const TConsoleEvent& e : others) console.PutEvent(e);
}

// Sends every console event to the engine until stopped.
class EventPump {
 public:
  EventPump(CConsole& console, CRemoteFrontEnd& frontEnd) : console_(console), frontEnd_(frontEnd) {}
  ~EventPump() { Stop(); }
  void Start() {
    if (!thread_.joinable()) thread_ = std::thread(&EventPump::Run, this);
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    while (!stop_) {
      TConsoleEvent event;
      // A bounded wait, so that Stop is noticed.
      if (console_.GetEvent(event, 200)) frontEnd_.SendEvent(event);
    }
  }
  CConsole& console_;
  CRemoteFrontEnd& frontEnd_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

bool ReadInto(int fd, std::vector<char>& buffer, int& count) {
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    count = n > 0 ? int(n) : 0;
    return n > 0;
  }
}

}  // namespace

RemoteOutcome OpenConnection(CConsole& console, const Westring& command) {
  RemoteOutcome outcome;
  console.SetDefaultAttribute(0x07);
  int columns = 0, lines = 0;
  console.GetSize(columns, lines);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(lines);
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1, slave = -1, input[2] = {-1, -1}, output[2] = {-1, -1};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0 || pipe2(input, O_CLOEXEC) != 0 ||
      pipe2(output, O_CLOEXEC) != 0) {
    outcome.errorDetail = FromUtf8(Estring::Printf("Cannot start the remote command: %s", strerror(errno)));
    for (int fd : {master, slave, input[0], input[1], output[0], output[1]})
      if (fd >= 0) close(fd);
    return outcome;
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);

  ChildArguments arguments(command);
  const pid_t child = fork();
  if (child == 0) RunChild(slave, master, input[0], input[1], output[0], output[1], arguments);
  close(slave);
  close(input[0]);
  close(output[1]);
  if (child < 0) {
    outcome.errorDetail = FromUtf8(Estring::Printf("Cannot start the remote command: %s", strerror(errno)));
    close(master);
    close(input[1]);
    close(output[0]);
    return outcome;
  }
  // A closed engine must not kill the front end with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);

  CFdFrameWriter writer(input[1]);
  CRemoteFrontEnd frontEnd(console, writer);
  EventPump pump(console, frontEnd);
  frontEnd.onEstablished = [&pump]() { pump.Start(); };
  console.SetCursorSize(15);
  console.AttachTerminal(LoginTerminal(console, master));

  bool childRunning = true, terminalOpen = true, pipeOpen = true, terminalSeen = false;
  std::vector<char> buffer(kReadSize);
  while (childRunning || terminalOpen || pipeOpen) {
    if (!frontEnd.IsEstablished()) PassQueuedPasteToLogin(console);
    if (childRunning) {
      int status = 0;
      const pid_t r = waitpid(child, &status, WNOHANG);
      if (r == child) {
        childRunning = false;
      } else if (r < 0) {
        // Nothing to wait for any more; say so once.
        if (outcome.errorDetail.IsEmpty())
          outcome.errorDetail = FromUtf8(Estring::Printf("Error %d waiting for child", errno));
        childRunning = false;
      }
    }
    pollfd fds[2];
    int n = 0, terminalIndex = -1, pipeIndex = -1;
    if (terminalOpen) {
      fds[n] = pollfd{master, POLLIN, 0};
      terminalIndex = n++;
    }
    if (pipeOpen) {
      fds[n] = pollfd{output[0], POLLIN, 0};
      pipeIndex = n++;
    }
    if (n == 0) break;
    // After the command has ended its pipes drain; a short wait rather than
    // none keeps a descendant that holds them open from spinning the loop.
    const int ready = poll(fds, nfds_t(n), childRunning ? 200 : 50);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    int count = 0;
    if (terminalIndex >= 0 && fds[terminalIndex].revents) {
      if (ReadInto(master, buffer, count)) {
        if (!frontEnd.IsEstablished()) {
          if (!terminalSeen) console.AttachTerminal(LoginTerminal(console, master));
          terminalSeen = true;
          console.Output(buffer.data(), count);
        }
      } else {
        terminalOpen = false;
      }
    }
    if (pipeIndex >= 0 && fds[pipeIndex].revents) {
      if (ReadInto(output[0], buffer, count))
        frontEnd.ProcessInput(buffer.data(), count);
      else
        pipeOpen = false;
    }
  }
  pump.Stop();
  console.DetachTerminal();
  close(master);
  close(input[1]);
  close(output[0]);
  if (childRunning) waitpid(child, nullptr, 0);
  if (frontEnd.VersionRejected()) outcome.errorDetail = Westring(L"Incorrect protocol version");
  outcome.established = frontEnd.IsEstablished();
  return outcome;
}
