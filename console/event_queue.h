#pragma once
// The queue between whoever produces input (the GUI thread, a remote link, a
// test) and the engine thread that consumes it.

#include <cstdint>

#include "console/console_event.h"
#include "core/event.h"
#include "core/mutex.h"
#include "core/object_store.h"

class CConsoleEventQueue {
 public:
  // Takes ownership of event.
  void Put(TConsoleEvent* event);
  void Put(const TConsoleEvent& event) { Put(new TConsoleEvent(event)); }

  // Waits up to timeoutMs (kWaitForever: no limit, 0: poll) for an event; the
  // caller owns the result. Only one consumer may wait at a time.
  TConsoleEvent* Get(uint32_t timeoutMs);

  bool IsEmpty();
  int Count();
  void Clear();

 private:
  TObjectStore<TConsoleEvent> events_;
  CMutex lock_;
  CEvent arrived_;
};
