// CEvent: a flag that one thread sets and others wait for (the console's
// input queue, the read-ahead thread of cached files).
#pragma once

#include <pthread.h>

#include <cstdint>

#include "core/wait.h"

class CEvent {
 public:
  CEvent();
  ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  // Sets the flag and wakes one waiter.
  void Signal();
  void Reset();
  bool IsSignalled();

  // 0 at once when the flag is set (it stays set). ms 0 gives ETIMEDOUT
  // without waiting; kWaitForever waits without limit. One wake-up ends the
  // wait, so a caller that needs the flag checks it again: 0 (woken) or
  // ETIMEDOUT.
  int Wait(uint32_t ms);

 private:
  pthread_mutex_t mutex_;
  pthread_cond_t condition_;  // on CLOCK_REALTIME
  bool signalled_;
};
