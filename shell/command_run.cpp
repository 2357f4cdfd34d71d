#include "shell/command_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wctype.h>

#include <vector>

#include "console/console.h"
#include "console/pty_terminal.h"
#include "core/error_text.h"
#include "core/utf8.h"
#include "shell/child_process.h"
#include "shell/program_lookup.h"
#include "ui/message_box.h"

std::function<void(const Westring& file)> g_commandViewHook;
std::function<void(const Westring& file)> g_commandEditHook;

namespace {

constexpr int kReadSize = 65535;
constexpr int kPollMs = 100;

// Programs started in the background are not waited for; this reaps them
// when they end so that they leave no zombies.
void ReapChildren(int) {
  const int saved = errno;
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  errno = saved;
}

void InstallReaper() {
  struct sigaction action {};
  action.sa_handler = ReapChildren;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &action, nullptr);
}

int RunDetached(const Westring& command) {
  InstallReaper();
  ChildCommand child(command);
  const pid_t pid = fork();
  if (pid < 0) {
    MessageBox(Westring(L"Error"), Westring(L"Error forking child process"), FromUtf8(ErrorText(errno)),
               kAnswersOk, kMessageError);
    return -1;
  }
  if (pid == 0) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    _exit(child.Exec());
  }
  return 0;
}

// Keys that reached the event queue rather than the terminal (a remote
// engine gets its input that way) go to the child too.
void PassQueuedKeys(CConsole& console) {
  CConsole::TEvent event;
  while (console.GetEvent(event, 0)) {
    PtyTerminal* terminal = console.Terminal();
    if (!terminal || event.type != CConsole::TEvent::kKey) continue;
    if (event.character != 0 && event.key == event.character && event.shift == 0)
      terminal->CharacterInput(wchar_t(event.character));
    else
      terminal->KeyInput(KeyCode(event.key), event.shift);
  }
}

int RunOnTerminal(CConsole& console, const Westring& command) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(console.Lines());
  size.ws_col = static_cast<unsigned short>(console.Columns());
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  // The terminal sends BackSpace as ^H; the erase character must agree, or
  // a password prompt or cat would take ^H as a character.
  termios modes;
  if (tcgetattr(slave, &modes) == 0) {
    modes.c_cc[VERASE] = '\b';
    tcsetattr(slave, TCSANOW, &modes);
  }

  // The reaper must not take this child's exit status.
  sigset_t childSignal, previous;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  pthread_sigmask(SIG_BLOCK, &childSignal, &previous);

  ChildCommand child(command);
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(master);
    close(slave);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    MessageBox(Westring(L"Error"), Westring(L"Error forking child process"), FromUtf8(ErrorText(error)), kAnswersOk,
               kMessageError);
    return -1;
  }
  if (pid == 0) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    close(master);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    _exit(child.Exec());
  }

  console.AttachTerminal(CreatePtyTerminal(console, master));
  close(slave);
  int status = 0;
  bool running = true;
  std::vector<char> buffer(kReadSize);
  for (;;) {
    if (running) {
      const pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        running = false;
      } else if (r < 0 && errno != EINTR) {
        MessageBox(Westring(L"Error"), FromUtf8(Estring::Printf("Error %d waiting for child", errno)), kAnswersOk,
                   kMessageError);
        running = false;
        status = -1;
      }
    }
    pollfd fd{master, POLLIN, 0};
    const int ready = poll(&fd, 1, running ? kPollMs : 0);
    if (ready > 0) {
      const ssize_t n = read(master, buffer.data(), buffer.size());
      if (n > 0) {
        console.Output(buffer.data(), int(n));
        PassQueuedKeys(console);
        continue;
      }
      // The slave side is closed once every holder of it has gone.
      if (!running) break;
    } else if (!running) {
      break;
    }
    PassQueuedKeys(console);
  }
  close(master);
  console.DetachTerminal();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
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
