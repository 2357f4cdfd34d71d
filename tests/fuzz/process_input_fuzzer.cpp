// The front end's side: whatever an engine (or a broken remote shell) writes
// goes through CRemoteFrontEnd::ProcessInput onto a headless console.
//
// Hello switches the process's standard output to raw mode when it is a
// terminal: run this with standard output redirected (scripts/fuzz.sh does).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/headless_device.h"
#include "console/remote/front_end.h"
#include "pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CConsole console(std::make_unique<HeadlessDevice>());
  CMemoryFrameWriter writer;
  CRemoteFrontEnd frontEnd(console, writer);
  FeedInPieces(data, size, [&](const uint8_t* bytes, int count) { frontEnd.ProcessInput(bytes, count); });
  // What was kept must be less than the buffer, or the next read would have
  // no room.
  if (frontEnd.Parser().Pending() >= CFrameParser::kCarryOverSize) __builtin_trap();
  return 0;
}
