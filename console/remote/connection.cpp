#include "console/remote/connection.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/pty_child.h"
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
constexpr int kPollMs = 200;

// Words are separated by runs of blanks; there is no quoting.
std::vector<Estring> CommandWords(const Westring& command) {
  const Estring line = ToUtf8(command);
  std::vector<Estring> words;
  Estring word;
  for (int i = 0; i <= line.Length(); ++i) {
    const char c = i < line.Length() ? line.c_str()[i] : ' ';
    if (c == ' ') {
      if (!word.IsEmpty()) words.push_back(word);
      word.Clear();
    } else {
      word.Append(c);
    }
  }
  return words;
}

std::vector<Estring> CommandEnvironment() {
  std::vector<Estring> environment = {Estring("TERM=xterm")};
  for (char** e = environ; e && *e; ++e)
    if (strncmp(*e, "TERM=", 5) != 0) environment.push_back(Estring(*e));
  return environment;
}

// The terminal of the remote command while it logs in (a password prompt,
// a host-key question). BackSpace sends DEL, the erase character a fresh
// pseudo-terminal has, so that a mistyped password can be corrected. Text
// from the output pipe reaches it too, with bare line feeds.
PtyTerminal* LoginTerminal(CConsole& console, int master) {
  TTerminalOptions options;
  options.defaultAttr = console.DefaultAttribute();
  options.scrollBack = false;  // the front end shows no scroll-back
  options.backspace = 0x7F;
  options.lineFeedReturns = true;
  return CreatePtyTerminal(console, master, options);
}

bool IsPaste(const TConsoleEvent& event) { return KeyCode(event.key) == KC_SHIFT_INSERT; }

// Sends every console event to the engine until stopped.
class EventPump {
 public:
  EventPump(CConsole& console, CRemoteFrontEnd& frontEnd) : console_(console), frontEnd_(frontEnd) {}
  ~EventPump() { Stop(); }
  void Start() {
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread(&EventPump::Run, this);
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
  PtyChild child;
  int input[2] = {-1, -1}, output[2] = {-1, -1};
  if (!child.Open(console.Columns(), console.Lines()) || pipe2(input, O_CLOEXEC) != 0 ||
      pipe2(output, O_CLOEXEC) != 0) {
    outcome.errorDetail = FromUtf8(Estring::Printf("Cannot start the remote command: %s", strerror(errno)));
    for (int fd : {input[0], input[1], output[0], output[1]})
      if (fd >= 0) close(fd);
    return outcome;
  }
  const ChildArguments arguments(CommandWords(command), CommandEnvironment());
  // Standard error is the output pipe: the front end shows what the command
  // says there before the handshake.
  const int stdio[3] = {input[0], output[1], output[1]};
  const bool started = child.Start(arguments, true, stdio, "Failed to start process in OpenConnection\n");
  const int startError = errno;
  close(input[0]);
  close(output[1]);
  if (!started) {
    outcome.errorDetail = FromUtf8(Estring::Printf("Cannot start the remote command: %s", strerror(startError)));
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
  console.AttachTerminal(LoginTerminal(console, child.Master()));

  bool pipeOpen = true, terminalSeen = false;
  const auto terminalOutput = [&](const char* bytes, int count) {
    // After the hello the protocol owns the screen.
    if (frontEnd.IsEstablished()) return;
    if (!terminalSeen) console.AttachTerminal(LoginTerminal(console, child.Master()));
    terminalSeen = true;
    console.Output(bytes, count);
  };
  std::vector<char> buffer(kReadSize);
  for (;;) {
    // Before the hello keys go to the login terminal; a paste is queued
    // first (it waits for the clipboard), the rest waits for the engine.
    if (!frontEnd.IsEstablished()) PassQueuedKeys(console, IsPaste, true);
    std::vector<pollfd> fds;
    if (pipeOpen) fds.push_back(pollfd{output[0], POLLIN, 0});
    const bool commandGoesOn = child.Step(fds, kPollMs, terminalOutput);
    if (pipeOpen && fds[0].revents) {
      int count = 0;
      if (ReadInto(output[0], buffer, count))
        frontEnd.ProcessInput(buffer.data(), count);
      else
        pipeOpen = false;
    }
    if (!commandGoesOn && !pipeOpen) break;
  }
  pump.Stop();
  console.DetachTerminal();
  close(input[1]);
  close(output[0]);
  if (child.WaitError() != 0)
    outcome.errorDetail = FromUtf8(Estring::Printf("Error %d waiting for child", child.WaitError()));
  if (frontEnd.VersionRejected()) outcome.errorDetail = Westring(L"Incorrect protocol version");
  outcome.established = frontEnd.IsEstablished();
  return outcome;
}
