/*
 * Wraps a recursive pthread mutex and mirrors its hold count and owner in atomics, so any thread
 * can ask who holds it; Unlock acts only for the holder.
 */
#include "core/mutex.h"

#include <cerrno>

#include "core/deadline.h"

CMutex::CMutex() : count_(0), owner_(pthread_t()) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex_, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

CMutex::~CMutex() {
  Unlock();
  pthread_mutex_destroy(&mutex_);
}

int CMutex::Lock(uint32_t ms) {
  int result;
  if (ms == 0) {
    result = pthread_mutex_trylock(&mutex_);
    // Trying once is a wait of no time: report it the same way.
    if (result == EBUSY) result = ETIMEDOUT;
  } else if (ms == kWaitForever) {
    result = pthread_mutex_lock(&mutex_);
  } else {
    timespec deadline = DeadlineAfter(ms);
    result = pthread_mutex_timedlock(&mutex_, &deadline);
  }
  if (result == 0) {
    owner_.store(pthread_self());
    count_.fetch_add(1);
  }
  return result;
}

bool CMutex::IsOwnedByCaller() const noexcept {
  return count_.load() > 0 && pthread_equal(owner_.load(), pthread_self());
}

void CMutex::Unlock() {
  if (!IsOwnedByCaller()) return;
  // fetch_sub returns the old count: after two Locks the first Unlock sees 2 and keeps the owner,
  // the second sees 1 and clears it before releasing.
  if (count_.fetch_sub(1) == 1) owner_.store(pthread_t());
  pthread_mutex_unlock(&mutex_);
}
