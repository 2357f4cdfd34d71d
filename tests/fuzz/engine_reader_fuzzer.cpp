// The engine's side: whatever a front end writes goes through the link that
// vo-dovozo reads replies and input events with.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "console/event_queue.h"
#include "console/remote/engine_link.h"
#include "pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  CConsoleEventQueue queue;
  {
    // No reader thread: the bytes are handed to the link as it would read them.
    CRemoteEngineLink link(devNull, devNull);
    link.SetEventQueue(&queue);
    FeedInPieces(data, size, [&](const uint8_t* bytes, int count) { link.Receive(bytes, count); });
  }
  // Only the event types the engine knows may reach its input.
  while (TConsoleEvent* event = queue.Get(0)) {
    const bool known = event->type >= TConsoleEvent::kKey && event->type <= TConsoleEvent::kTerminate;
    delete event;
    if (!known) __builtin_trap();
  }
  return 0;
}
