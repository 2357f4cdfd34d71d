/*
 * A mutex and condition variable guard one flag: Signal sets it and wakes one waiter, Reset clears
 * it, and Wait sleeps on the condition until a wake-up or the deadline unless the flag is already
 * set.
 */
#include "core/event.h"

#include <cerrno>
#include <ctime>

#include "core/deadline.h"

CEvent::CEvent() : signalled_(false) {
  pthread_mutex_init(&mutex_, nullptr);
  pthread_cond_init(&condition_, nullptr);
}

CEvent::~CEvent() {
  pthread_cond_destroy(&condition_);
  pthread_mutex_destroy(&mutex_);
}

void CEvent::Signal() {
  pthread_mutex_lock(&mutex_);
  signalled_ = true;
  pthread_cond_signal(&condition_);
  pthread_mutex_unlock(&mutex_);
}

void CEvent::Reset() {
  pthread_mutex_lock(&mutex_);
  signalled_ = false;
  pthread_mutex_unlock(&mutex_);
}

bool CEvent::IsSignalled() {
  pthread_mutex_lock(&mutex_);
  bool signalled = signalled_;
  pthread_mutex_unlock(&mutex_);
  return signalled;
}

int CEvent::Wait(uint32_t ms) {
  pthread_mutex_lock(&mutex_);
  int result = 0;
  if (!signalled_) {
    if (ms == 0) {
      result = ETIMEDOUT;
    } else if (ms == kWaitForever) {
      result = pthread_cond_wait(&condition_, &mutex_);
    } else {
      // The deadline is absolute on CLOCK_REALTIME, the default clock of a condition built with no
      // attributes.
      timespec deadline = DeadlineAfter(ms);
      result = pthread_cond_timedwait(&condition_, &mutex_, &deadline);
    }
  }
  pthread_mutex_unlock(&mutex_);
  return result;
}
