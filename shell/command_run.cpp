#include "shell/command_run.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "console/console.h"
#include "console/pty_child.h"
#include "console/pty_terminal.h"
#include "core/error_text.h"
#include "core/utf8.h"
#include "shell/child_process.h"
#include "shell/program_lookup.h"
#include "ui/message_box.h"

std::function<void(const Westring& file)> g_commandViewHook;
std::function<void(const Westring& file)> g_commandEditHook;

namespace {

constexpr int kPollMs = 100;
// A display shows at most one frame in this time; drawing more often only
// slows the output down.
constexpr auto kFrameTime = std::chrono::milliseconds(16);
// A frame waits at least this many times as long as the last one took to
// draw, so that a slow display (a remote X server, a big window) costs the
// output a fifth of its time at most.
constexpr int kDrawShare = 4;

// The child's output is drawn in frames: everything it writes is parsed as
// it comes, and the console shows the result at most once a frame time, as
// soon as that has passed since the last frame. The cells and the
// scroll-back get every byte as before; only the pictures in between are
// skipped.
class OutputFrames {
 public:
  using Clock = std::chrono::steady_clock;

  explicit OutputFrames(CConsole& console) : console_(console) {}
  ~OutputFrames() { Show(); }

  void Output(const char* bytes, int count) {
    if (!open_) {
      console_.BeginUpdate();
      open_ = true;
    }
    console_.Output(bytes, count);
  }
  // After a turn of the loop: shows the frame when it is due. Returns how
  // long the next turn may wait for output.
  int EndTurn() {
    if (!open_) return kPollMs;
    const Clock::time_point now = Clock::now();
    if (now >= nextFrame_) {
      Show();
      return kPollMs;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame_ - now).count() + 1;
    return int(std::min<long long>(wait, kPollMs));
  }
  void Show() {
    if (!open_) return;
    open_ = false;
    const Clock::time_point start = Clock::now();
    console_.EndUpdate();
    const Clock::time_point end = Clock::now();
    nextFrame_ = end + std::max<Clock::duration>(kFrameTime, (end - start) * kDrawShare);
  }

 private:
  CConsole& console_;
  bool open_ = false;  // a batch of the console runs
  // The first output is shown at once, later ones a frame apart.
  Clock::time_point nextFrame_;
};

// A program started in the background is handed to init at once: an
// intermediate child starts it and ends, and only that child is waited for.
// So nothing reaps children behind the back of the code that waits for its
// own (a handler for SIGCHLD would run on any thread that does not block
// it, and take their exit statuses away).
int RunDetached(const Westring& command) {
  ChildCommand child(command);
  const pid_t pid = fork();
  if (pid == 0) {
    const pid_t program = fork();
    if (program != 0) _exit(program < 0 ? errno : 0);
    ResetSignalsForExec();
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    _exit(child.Exec());
  }
  int error = pid < 0 ? errno : 0;
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) error = WEXITSTATUS(status);
  }
  if (error == 0) return 0;
  MessageBox(Westring(L"Error"), Westring(L"Error forking child process"), FromUtf8(ErrorText(error)), kAnswersOk,
             kMessageError);
  return -1;
}

int RunOnTerminal(CConsole& console, const Westring& command) {
  PtyChild child;
  if (!child.Open(console.Columns(), console.Lines())) return -1;
  // The terminal sends BackSpace as ^H; the erase character must agree, or
  // a password prompt or cat would take ^H as a character.
  termios modes;
  if (tcgetattr(child.Slave(), &modes) == 0) {
    modes.c_cc[VERASE] = '\b';
    tcsetattr(child.Slave(), TCSANOW, &modes);
  }

  const ChildCommand arguments(command);
  const int onTerminal[3] = {-1, -1, -1};
  if (!child.Start(arguments, false, onTerminal)) {
    const int error = errno;
    MessageBox(Westring(L"Error"), Westring(L"Error forking child process"), FromUtf8(ErrorText(error)), kAnswersOk,
               kMessageError);
    return -1;
  }

  console.AttachTerminal(CreatePtyTerminal(console, child.Master()));
  std::vector<pollfd> none;
  bool waitErrorShown = false;
  // Keys that reached the event queue rather than the terminal (a remote
  // engine gets its input that way) go to the child too.
  const auto anyKey = [](const TConsoleEvent&) { return true; };
  OutputFrames frames(console);
  const auto output = [&frames](const char* bytes, int count) { frames.Output(bytes, count); };
  int wait = kPollMs;
  while (child.Step(none, wait, output)) {
    wait = frames.EndTurn();
    // The console may have been given a new size (Alt+F9, the settings, a
    // remote front end): the program is told with SIGWINCH.
    int columns = 0, lines = 0;
    {
      std::lock_guard<ConsoleDevice> lock(*console.Device());
      console.GetSize(columns, lines);
    }
    child.SetSize(columns, lines);
    if (child.WaitError() != 0 && !waitErrorShown) {
      waitErrorShown = true;
      frames.Show();
      MessageBox(Westring(L"Error"), FromUtf8(Estring::Printf("Error %d waiting for child", child.WaitError())),
                 kAnswersOk, kMessageError);
    }
    PassQueuedKeys(console, anyKey, false);
  }
  frames.Show();
  console.DetachTerminal();
  const int status = child.Status();
  if (child.WaitError() == 0 && WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

Westring Trimmed(const Westring& text) {
  Westring copy = text;
  copy.Trim();
  return copy;
}

}  // namespace

TCommandParts SplitCommand(const Westring& text) {
  TCommandParts parts;
  Westring rest = text;
  if (rest.c_str()[0] == L'#') {
    parts.shellOnly = true;
    rest = rest.Mid(1);
  }
  if (rest.c_str()[0] == L'&') {
    parts.detached = true;
    rest = rest.Mid(1);
    rest.TrimLeft();
  }
  parts.command = rest;
  const wchar_t* s = rest.c_str();
  int i = 0;
  for (; s[i]; ++i) {
    if (s[i] == L'\\' && s[i + 1]) {
      parts.program.Append(s[++i]);
      continue;
    }
    if (s[i] == L' ' || s[i] == L'|') break;
    parts.program.Append(s[i]);
  }
  if (s[i]) parts.arguments = Trimmed(rest.Mid(i + 1));
  return parts;
}

int RunCommand(CConsole& console, const Westring& text) {
  const TCommandParts parts = SplitCommand(text);
  if (parts.program.CompareNoCase(L"$view") == 0 || parts.program.CompareNoCase(L"$edit") == 0) {
    const auto& hook = parts.program.CompareNoCase(L"$view") == 0 ? g_commandViewHook : g_commandEditHook;
    if (hook) hook(parts.arguments);
    return 0;
  }
  const Westring program = FindProgram(parts.program);
  if (!program.IsEmpty() && !parts.shellOnly && (parts.detached || IsGuiProgram(program)))
    return RunDetached(parts.command);
  return RunOnTerminal(console, parts.command);
}
