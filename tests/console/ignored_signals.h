#pragma once
// The signal state a child must not inherit, set up for a test's scope:
// SIGPIPE and SIGINT ignored (as under GTK, and in a background job of a
// script) and SIGUSR1 blocked in the calling thread.

#include <signal.h>

class IgnoredSignals {
 public:
  IgnoredSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &savedPipe_);
    sigaction(SIGINT, &ignore, &savedInt_);
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &block, &savedMask_);
  }
  ~IgnoredSignals() {
    pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
    sigaction(SIGPIPE, &savedPipe_, nullptr);
    sigaction(SIGINT, &savedInt_, nullptr);
  }
  IgnoredSignals(const IgnoredSignals&) = delete;
  IgnoredSignals& operator=(const IgnoredSignals&) = delete;

  // A shell test that holds in a child that starts with every signal at
  // its default action and none blocked. Signals 32 and 33 belong to the C
  // library, whose posix_spawn leaves them ignored; they are not looked at.
  static constexpr const char* kCleanChildTest =
      "ign=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status);"
      " blk=$(sed -n 's/^SigBlk:[[:space:]]*//p' /proc/self/status);"
      " [ $((0x$ign & 0x7fffffff)) -eq 0 ] && [ $((0x$blk & 0x7fffffff)) -eq 0 ]";

 private:
  struct sigaction savedPipe_ {}, savedInt_ {};
  sigset_t savedMask_;
};
