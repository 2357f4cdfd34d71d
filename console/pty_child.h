#pragma once
// A child program on a pseudo-terminal, for both places that run one: a
// command line in the user's shell, and the command that starts a remote
// engine. Here are the terminal, the fork and exec, the parent's turn of
// the loop that shows what the child writes on its terminal, and the keys
// that reach the child through the event queue.

#include <poll.h>
#include <sys/types.h>

#include <functional>
#include <vector>

#include "console/console_event.h"
#include "core/estring.h"

class CConsole;

// What a child is executed with, made before fork: after fork in a process
// with threads only async-signal-safe calls may be made.
class ChildArguments {
 public:
  // arguments[0] names the program; environment holds "NAME=value" strings.
  ChildArguments(std::vector<Estring> arguments, std::vector<Estring> environment);
  ChildArguments(const ChildArguments&) = delete;
  ChildArguments& operator=(const ChildArguments&) = delete;

  bool IsEmpty() const { return arguments_.empty(); }
  const std::vector<Estring>& Arguments() const { return arguments_; }
  const std::vector<Estring>& Environment() const { return environment_; }

  // In the child: executes the program, looked up in PATH when searchPath
  // and the name has no "/". Returns only on failure, with the errno.
  int Exec(bool searchPath) const;

 private:
  std::vector<Estring> arguments_;
  std::vector<Estring> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// In a forked child before exec: every signal back to its default action
// and none blocked. Whatever the parent ignores (GTK ignores SIGPIPE; a
// background job of a script ignores SIGINT) would otherwise stay ignored
// across exec. Async-signal-safe.
void ResetSignalsForExec();

class PtyChild {
 public:
  PtyChild() = default;
  // Closes the terminal; a child that still runs is ended first (Kill).
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Opens a terminal of columns x lines. False (errno set) on failure.
  bool Open(int columns, int lines);
  // Gives the terminal a new size when it differs from the one it has; the
  // kernel then sends SIGWINCH to the program in its foreground.
  void SetSize(int columns, int lines);
  int Master() const { return master_; }
  // The parent's own descriptor of the terminal. It stays open until the
  // child has ended: a child that closes every inherited descriptor before
  // it writes to /dev/tty (ssh does) would otherwise leave the terminal
  // held by nobody, and the master would report its end at once.
  int Slave() const { return slave_; }

  // Forks the child. It leads a new session whose controlling terminal is
  // the slave, its descriptors 0, 1 and 2 are stdio[0..2] (the slave where
  // one is -1), and every signal has its default action. When exec fails,
  // it writes failureMessage (if any) on its standard error and exits with
  // the errno. False (errno set) when fork failed.
  bool Start(const ChildArguments& arguments, bool searchPath, const int (&stdio)[3],
             const char* failureMessage = nullptr);
  pid_t Pid() const { return pid_; }

  // One turn of the parent's loop: checks without waiting whether the child
  // has ended, then waits up to timeoutMs for its terminal and for others
  // (the caller's descriptors; their revents are filled in), and passes
  // what the terminal says to output. Once the child has ended the wait is
  // short, and the terminal counts as closed when it has nothing more to
  // say. What the terminal holds is read in one turn, up to a limit, so
  // that a flood of output costs few turns. Returns false when the child
  // has ended and its terminal is closed.
  bool Step(std::vector<pollfd>& others, int timeoutMs, const std::function<void(const char*, int)>& output);

  bool Running() const { return running_; }
  // The wait status once the child has ended.
  int Status() const { return status_; }
  // The errno of a failed waitpid, or 0; after one the child counts as
  // ended with status -1.
  int WaitError() const { return waitError_; }

  // Ends a child that would not end by itself: SIGTERM, then SIGKILL after
  // a second, and reaps it.
  void Kill();

 private:
  void CheckChild();
  void Ended();

  int master_ = -1, slave_ = -1;
  int columns_ = 0, lines_ = 0;
  std::vector<char> buffer_;
  pid_t pid_ = -1;
  bool running_ = false;
  bool terminalOpen_ = false;
  int status_ = 0;
  int waitError_ = 0;
};

// Key events that reached the console's event queue rather than the
// attached terminal go to the terminal: a paste (Shift+Insert waits for
// the clipboard, so the console queues it) and, in a remote engine, every
// key. forTerminal picks them; the other events stay queued, in order, when
// keepOthers is set, and are dropped otherwise.
void PassQueuedKeys(CConsole& console, const std::function<bool(const TConsoleEvent&)>& forTerminal,
                    bool keepOthers);
