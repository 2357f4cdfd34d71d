#include "console/pty_child.h"

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "console/console.h"
#include "console/pty_terminal.h"

namespace {

constexpr int kReadSize = 65535;
// What one turn reads at most before it lets the caller look at its keys.
constexpr int kTurnBytes = 1 << 20;
// Once the child has ended, how long a turn waits for the caller's
// descriptors: a descendant that holds them open must not spin the loop.
constexpr int kDrainMs = 50;
constexpr int kKillPatienceMs = 1000;

}  // namespace

// ---------------------------------------------------------------- arguments

ChildArguments::ChildArguments(std::vector<Estring> arguments, std::vector<Estring> environment)
    : arguments_(std::move(arguments)), environment_(std::move(environment)) {
  for (Estring& a : arguments_) argv_.push_back(const_cast<char*>(a.c_str()));
  argv_.push_back(nullptr);
  for (Estring& e : environment_) envp_.push_back(const_cast<char*>(e.c_str()));
  envp_.push_back(nullptr);
}

int ChildArguments::Exec(bool searchPath) const {
  if (arguments_.empty()) return ENOENT;
  if (searchPath)
    execvpe(argv_[0], argv_.data(), envp_.data());
  else
    execve(argv_[0], argv_.data(), envp_.data());
  return errno;
}

void ResetSignalsForExec() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // SIGKILL, SIGSTOP and the C library's own signals refuse; that is fine.
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// ---------------------------------------------------------------- the child

PtyChild::~PtyChild() {
  Kill();
  for (int fd : {master_, slave_})
    if (fd >= 0) close(fd);
}

namespace {

winsize WindowSize(int columns, int lines) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(std::max(1, std::min(lines, 0xFFFF)));
  size.ws_col = static_cast<unsigned short>(std::max(1, std::min(columns, 0xFFFF)));
  return size;
}

}  // namespace

bool PtyChild::Open(int columns, int lines) {
  winsize size = WindowSize(columns, lines);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return false;
  columns_ = columns;
  lines_ = lines;
  // Only the child's standard descriptors may reach what it executes.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  terminalOpen_ = true;
  return true;
}

void PtyChild::SetSize(int columns, int lines) {
  if (master_ < 0 || (columns == columns_ && lines == lines_)) return;
  const winsize size = WindowSize(columns, lines);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) return;
  columns_ = columns;
  lines_ = lines;
}

bool PtyChild::Start(const ChildArguments& arguments, bool searchPath, const int (&stdio)[3],
                     const char* failureMessage) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ResetSignalsForExec();
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    // Copied above 2 first, so that no dup2 below overwrites a descriptor a
    // later one still needs (a parent with its standard input closed gets
    // descriptor 0 from openpty).
    int source[3];
    for (int i = 0; i < 3; ++i) source[i] = fcntl(stdio[i] >= 0 ? stdio[i] : slave_, F_DUPFD_CLOEXEC, 3);
    for (int i = 0; i < 3; ++i) dup2(source[i], i);
    const int error = arguments.Exec(searchPath);
    if (failureMessage) {
      ssize_t ignored = write(STDERR_FILENO, failureMessage, strlen(failureMessage));
      (void)ignored;
    }
    _exit(error);
  }
  pid_ = pid;
  running_ = true;
  return true;
}

void PtyChild::Ended() {
  running_ = false;
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

void PtyChild::CheckChild() {
  if (!running_) return;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    status_ = status;
    Ended();
  } else if (r < 0 && errno != EINTR) {
    waitError_ = errno;
    status_ = -1;
    Ended();
  }
}

bool PtyChild::Step(std::vector<pollfd>& others, int timeoutMs, const std::function<void(const char*, int)>& output) {
  CheckChild();
  std::vector<pollfd> fds;
  if (terminalOpen_) fds.push_back(pollfd{master_, POLLIN, 0});
  const size_t first = fds.size();
  fds.insert(fds.end(), others.begin(), others.end());
  const int timeout = running_ ? timeoutMs : others.empty() ? 0 : std::min(timeoutMs, kDrainMs);
  const int ready = poll(fds.data(), nfds_t(fds.size()), timeout);
  for (size_t i = 0; i < others.size(); ++i) others[i].revents = ready > 0 ? fds[first + i].revents : 0;
  if (ready < 0 || !terminalOpen_) return running_ || terminalOpen_;
  if (ready > 0 && fds[0].revents) {
    buffer_.resize(kReadSize);
    ssize_t n = read(master_, buffer_.data(), buffer_.size());
    if (n > 0) {
      // More may be there already: read on while it is, within the limit.
      long taken = 0;
      for (;;) {
        output(buffer_.data(), int(n));
        taken += n;
        pollfd more{master_, POLLIN, 0};
        if (taken >= kTurnBytes || poll(&more, 1, 0) != 1 || !(more.revents & POLLIN)) break;
        n = read(master_, buffer_.data(), buffer_.size());
        if (n <= 0) break;
      }
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      // Nothing after all.
    } else if (!running_) {
      terminalOpen_ = false;
    } else {
      // The parent holds the slave, so this does not happen while the child
      // runs; should it, waiting keeps the loop from spinning.
      poll(nullptr, 0, timeout);
    }
  } else if (!running_) {
    // The child has ended and its terminal has nothing more to say; what a
    // descendant that keeps it open writes later is not waited for.
    terminalOpen_ = false;
  }
  return running_ || terminalOpen_;
}

void PtyChild::Kill() {
  if (!running_) return;
  // The child leads its own process group; its descendants there end too.
  kill(-pid_, SIGTERM);
  kill(pid_, SIGTERM);
  for (int waited = 0; waited < kKillPatienceMs && running_; waited += 10) {
    CheckChild();
    if (running_) usleep(10000);
  }
  if (!running_) return;
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = status;
  Ended();
}

// ---------------------------------------------------------------- keys

void PassQueuedKeys(CConsole& console, const std::function<bool(const TConsoleEvent&)>& forTerminal,
                    bool keepOthers) {
  std::vector<TConsoleEvent> kept;
  TConsoleEvent event;
  while (console.GetEvent(event, 0)) {
    PtyTerminal* terminal = console.Terminal();
    if (terminal && event.type == TConsoleEvent::kKey && forTerminal(event)) {
      if (event.character != 0 && event.key == event.character && event.shift == 0)
        terminal->CharacterInput(wchar_t(event.character));
      else
        terminal->KeyInput(KeyCode(event.key), event.shift);
    } else if (keepOthers) {
      kept.push_back(event);
    }
  }
  for (const TConsoleEvent& e : kept) console.PutEvent(e);
}
