#include "console/remote/connection.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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

using Clock = std::chrono::steady_clock;

constexpr int kReadSize = 65535;
constexpr int kPollMs = 200;
// While this much waits for an engine that does not read, its requests are
// not read either: their replies would only pile up.
constexpr size_t kMaxQueued = 1 << 20;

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
  bool Running() const { return thread_.joinable(); }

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

// One run of remote mode: the loop that serves the engine, the login
// terminal before the hello, and the window's close requests.
class RemoteSession {
 public:
  RemoteSession(CConsole& console, PtyChild& child, int engineInput, int engineOutput,
                const RemoteSessionOptions& options)
      : console_(console),
        child_(child),
        engineOutput_(engineOutput),
        options_(options),
        writer_(engineInput),
        frontEnd_(console, writer_),
        pump_(console, frontEnd_),
        closeRequestsSeen_(console.CloseRequests()) {
    frontEnd_.onEstablished = [this]() { pump_.Start(); };
  }

  RemoteOutcome Run();

 private:
  void TerminalOutput(const char* bytes, int count);
  void ReadEngine();
  bool LocalEndWanted();
  bool AskLocalEnd();

  CConsole& console_;
  PtyChild& child_;
  const int engineOutput_;
  const RemoteSessionOptions& options_;
  CQueuedFrameWriter writer_;
  CRemoteFrontEnd frontEnd_;
  EventPump pump_;
  bool pipeOpen_ = true;
  bool terminalSeen_ = false;
  // Everything the command has said, on its terminal or its output: a
  // close request is answered when this grows.
  uint64_t heard_ = 0;
  int closeRequestsSeen_;
  bool closePending_ = false;  // a close request waits for an answer
  Clock::time_point closeTime_;
  uint64_t heardAtClose_ = 0;
};

void RemoteSession::TerminalOutput(const char* bytes, int count) {
  heard_ += uint64_t(count);
  // After the hello the protocol owns the screen.
  if (frontEnd_.IsEstablished()) return;
  if (!terminalSeen_) console_.AttachTerminal(LoginTerminal(console_, child_.Master()));
  terminalSeen_ = true;
  console_.Output(bytes, count);
}

void RemoteSession::ReadEngine() {
  std::vector<char> buffer(kReadSize);
  for (;;) {
    const ssize_t n = read(engineOutput_, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      pipeOpen_ = false;
      return;
    }
    heard_ += uint64_t(n);
    frontEnd_.ProcessInput(buffer.data(), int(n));
    return;
  }
}

// A close request is the engine's to answer (it arrives there as F10). Only
// when the engine has said nothing since an earlier request, for longer
// than the stall time, may the user end the session here.
bool RemoteSession::LocalEndWanted() {
  const int requests = console_.CloseRequests();
  if (requests == closeRequestsSeen_) return false;
  closeRequestsSeen_ = requests;
  const Clock::time_point now = Clock::now();
  const bool unanswered = closePending_ && heard_ == heardAtClose_;
  if (unanswered && now - closeTime_ < std::chrono::milliseconds(options_.stallMs)) return false;
  if (unanswered && AskLocalEnd()) return true;
  closePending_ = true;
  closeTime_ = Clock::now();
  heardAtClose_ = heard_;
  return false;
}

bool RemoteSession::AskLocalEnd() {
  if (!options_.confirmLocalEnd) return false;
  // The question reads its keys from the queue and must be seen: the pump
  // and the login terminal let go of the keys, and a batch the engine left
  // open is closed.
  const bool pumping = pump_.Running();
  pump_.Stop();
  const bool loginTerminal = console_.Terminal() != nullptr;
  console_.DetachTerminal();
  const int depth = console_.UpdateDepth();
  while (console_.UpdateDepth() > 0) console_.EndUpdate();
  const bool end = options_.confirmLocalEnd();
  if (end) return true;
  for (int i = 0; i < depth; ++i) console_.BeginUpdate();
  if (loginTerminal) console_.AttachTerminal(LoginTerminal(console_, child_.Master()));
  if (pumping) pump_.Start();
  return false;
}

RemoteOutcome RemoteSession::Run() {
  RemoteOutcome outcome;
  console_.SetCursorSize(15);
  console_.AttachTerminal(LoginTerminal(console_, child_.Master()));
  const auto output = [this](const char* bytes, int count) { TerminalOutput(bytes, count); };
  for (;;) {
    // Before the hello keys go to the login terminal; a paste is queued
    // first (it waits for the clipboard), the rest waits for the engine.
    if (!frontEnd_.IsEstablished()) PassQueuedKeys(console_, IsPaste, true);
    if (LocalEndWanted()) {
      outcome.endedLocally = true;
      break;
    }
    std::vector<pollfd> fds;
    int pipeIndex = -1, inputIndex = -1;
    if (pipeOpen_ && writer_.Queued() < kMaxQueued) {
      pipeIndex = int(fds.size());
      fds.push_back(pollfd{engineOutput_, POLLIN, 0});
    }
    if (writer_.Queued() > 0) {
      inputIndex = int(fds.size());
      fds.push_back(pollfd{writer_.Fd(), POLLOUT, 0});
    }
    const int wakeIndex = int(fds.size());
    fds.push_back(pollfd{writer_.WakeFd(), POLLIN, 0});
    const bool commandGoesOn = child_.Step(fds, kPollMs, output);
    if (fds[size_t(wakeIndex)].revents) writer_.ClearWake();
    if (inputIndex >= 0 && fds[size_t(inputIndex)].revents) writer_.Drain();
    if (pipeIndex >= 0 && fds[size_t(pipeIndex)].revents) ReadEngine();
    if (!commandGoesOn && !pipeOpen_) break;
  }
  pump_.Stop();
  console_.DetachTerminal();
  // An engine that went away inside a batch leaves the screen frozen: what
  // is shown next (a message) must be seen.
  while (console_.UpdateDepth() > 0) console_.EndUpdate();
  if (outcome.endedLocally) child_.Kill();
  if (child_.WaitError() != 0)
    outcome.errorDetail = FromUtf8(Estring::Printf("Error %d waiting for child", child_.WaitError()));
  if (frontEnd_.VersionRejected()) outcome.errorDetail = Westring(L"Incorrect protocol version");
  outcome.established = frontEnd_.IsEstablished();
  // The engine ends with status 0 when the user quits it; anything else
  // after the hello (a killed engine, sshd or ssh) is a lost connection.
  const int status = child_.Status();
  const bool endedWell = child_.WaitError() == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.lost = outcome.established && !outcome.endedLocally && !endedWell && !frontEnd_.VersionRejected();
  return outcome;
}

}  // namespace

RemoteOutcome OpenConnection(CConsole& console, const Westring& command, const RemoteSessionOptions& options) {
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
  {
    RemoteSession session(console, child, input[1], output[0], options);
    outcome = session.Run();
  }
  close(input[1]);
  close(output[0]);
  return outcome;
}
