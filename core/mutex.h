// CMutex: a recursive mutex that knows its owner (the GDK lock, the file
// cache, shared lists). Held for a scope with std::lock_guard<CMutex>.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "core/wait.h"

class CMutex {
 public:
  CMutex();
  // Unlocks once if the destroying thread holds it.
  ~CMutex();
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;

  // ms 0 tries once; kWaitForever waits without limit. 0 when locked (again,
  // by the owner), ETIMEDOUT when the time ran out.
  int Lock(uint32_t ms = kWaitForever);
  // Ignored unless the calling thread holds the mutex.
  void Unlock();
  // Lock without a time limit and Unlock, so that std::lock_guard and
  // std::unique_lock hold it for a scope.
  void lock() { Lock(); }
  void unlock() { Unlock(); }
  bool IsLocked() const noexcept { return count_.load() > 0; }
  bool IsOwnedByCaller() const noexcept;

 private:
  pthread_mutex_t mutex_;  // recursive
  // Written only by the owner while it holds mutex_; read by anyone.
  std::atomic<int> count_;
  std::atomic<pthread_t> owner_;
};
