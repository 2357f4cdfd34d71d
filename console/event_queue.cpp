#include "console/event_queue.h"

#include <mutex>

void CConsoleEventQueue::Put(TConsoleEvent* event) {
  {
    std::lock_guard<CMutex> hold(lock_);
    events_.Append(event);
  }
  arrived_.Signal();
}

bool CConsoleEventQueue::IsEmpty() { return Count() == 0; }

int CConsoleEventQueue::Count() {
  std::lock_guard<CMutex> hold(lock_);
  return events_.Count();
}

void CConsoleEventQueue::Clear() {
  std::lock_guard<CMutex> hold(lock_);
  events_.FreeAll();
}

TConsoleEvent* CConsoleEventQueue::Get(uint32_t timeoutMs) {
  // The flag stays set until reset, and emptiness is tested again after every
  // wake-up, so a Put between the test and the wait is never lost.
  while (IsEmpty()) {
    if (timeoutMs == 0) return nullptr;
    if (arrived_.Wait(timeoutMs) != 0) {
      if (IsEmpty()) return nullptr;
      break;
    }
    arrived_.Reset();
  }
  std::lock_guard<CMutex> hold(lock_);
  events_.First();
  return events_.DetachCurrent();
}
