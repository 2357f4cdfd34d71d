#include "console/event_queue.h"

void CConsoleEventQueue::Put(TConsoleEvent* event) {
  lock_.Lock();
  events_.Append(event);
  lock_.Unlock();
  arrived_.Signal();
}

bool CConsoleEventQueue::IsEmpty() { return Count() == 0; }

int CConsoleEventQueue::Count() {
  lock_.Lock();
  int n = events_.Count();
  lock_.Unlock();
  return n;
}

void CConsoleEventQueue::Clear() {
  lock_.Lock();
  events_.FreeAll();
  lock_.Unlock();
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
  lock_.Lock();
  events_.First();
  TConsoleEvent* event = events_.DetachCurrent();
  lock_.Unlock();
  return event;
}
