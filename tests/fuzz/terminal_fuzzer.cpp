// The terminal emulator on any byte stream: bytes in, screen out. Whatever
// a child program writes, the emulator must stay within the screen: the
// cursor on it, every line it hands to the scroll-back on it, no cell
// written outside it (AddressSanitizer sees those), and answers to status
// requests written without blocking. The first four bytes pick the screen
// size, the options and how the stream is cut into reads; with the options'
// high bit the screen changes size between reads, as a window can.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/headless_device.h"
#include "console/terminal_emulator.h"
#include "pieces.h"

namespace {

// Where the emulator's answers go; opened once.
int AnswerSink() {
  static const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  return fd;
}

bool InBounds(const CConsole& console) {
  const int columns = console.Columns(), lines = console.Lines();
  if (console.CursorColumn() < 0 || console.CursorColumn() >= columns) return false;
  if (console.CursorLine() < 0 || console.CursorLine() >= lines) return false;
  for (int i = 0; i < columns * lines; ++i) {
    const wchar_t ch = console.Cells()[i].ch;
    if (ch < 0 || ch > 0x10FFFF) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int columns = 1 + data[0] % 132, lines = 1 + data[1] % 60;
  const uint8_t options = data[2];
  data += 3;  // the cutting byte stays for FeedInPieces
  size -= 3;

  CConsole console(std::make_unique<HeadlessDevice>());
  if (!console.SetSize(columns, lines)) return 0;
  bool outside = false;
  console.SetScrollBackHook([&](int line) { outside = outside || line < 0 || line >= console.Lines(); });
  TTerminalOptions terminalOptions;
  terminalOptions.defaultAttr = Attribute(options & 0x3F ? options & 0x7F : 0x07);
  terminalOptions.scrollBack = (options & 0x40) != 0;
  console.AttachTerminal(new CTerminalEmulator(console, AnswerSink(), terminalOptions));

  const bool resize = (options & 0x80) != 0;
  FeedInPieces(data, size, [&](const uint8_t* bytes, int count) {
    console.Output(reinterpret_cast<const char*>(bytes), count);
    if (outside || !InBounds(console)) __builtin_trap();
    if (resize && count >= 2) {
      console.SetSize(1 + bytes[0] % 132, 1 + bytes[count - 1] % 60);
      if (!InBounds(console)) __builtin_trap();
    }
  });
  console.DetachTerminal();
  if (!InBounds(console)) __builtin_trap();
  return 0;
}
