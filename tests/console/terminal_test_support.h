#pragma once
// A small headless console with the terminal emulator attached, for scripts
// of the form "feed these chunks, expect these cells".

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_device.h"
#include "console/terminal_emulator.h"

// The characters of a console line with trailing blanks removed.
inline std::wstring LineText(const CConsole& console, int line) {
  std::wstring text;
  for (int c = 0; c < console.Columns(); ++c) text += console.CellAt(c, line).ch;
  const size_t end = text.find_last_not_of(L' ');
  text.erase(end == std::wstring::npos ? 0 : end + 1);
  return text;
}

inline std::vector<std::wstring> ScreenLines(const CConsole& console) {
  std::vector<std::wstring> lines;
  lines.reserve(size_t(console.Lines()));
  for (int l = 0; l < console.Lines(); ++l) lines.push_back(LineText(console, l));
  return lines;
}

inline std::vector<Cell> Snapshot(const CConsole& console) {
  return std::vector<Cell>(console.Cells(), console.Cells() + console.Columns() * console.Lines());
}

// Lines padded with blank lines to the screen's height.
inline std::vector<std::wstring> Padded(std::vector<std::wstring> lines, int height) {
  lines.resize(size_t(height));
  return lines;
}

// A pipe standing in for the pseudo-terminal master: what the emulator
// writes can be read back at once.
class KeyPipe {
 public:
  KeyPipe() {
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
  }
  ~KeyPipe() {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  int WriteEnd() const { return fds_[1]; }
  // Everything written so far.
  std::string Take() {
    std::string bytes;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(n));
    return bytes;
  }

 private:
  int fds_[2];
};

class TerminalScreen {
 public:
  TerminalScreen(int columns, int lines, TTerminalOptions options = TTerminalOptions(), int fd = -1)
      : device_(new HeadlessDevice), console_(std::unique_ptr<ConsoleDevice>(device_)) {
    console_.SetSize(columns, lines);
    console_.SetScrollBackHook([this](int line) { scrolledOff.push_back(LineText(console_, line)); });
    console_.AttachTerminal(CreatePtyTerminal(console_, fd, options));
  }

  void Feed(const std::vector<std::string>& chunks) {
    for (const std::string& chunk : chunks) console_.Output(chunk.data(), int(chunk.size()));
  }
  void Feed(const std::string& chunk) { console_.Output(chunk.data(), int(chunk.size())); }

  CConsole& Console() { return console_; }
  HeadlessDevice& Device() { return *device_; }

  // Lines handed to the scroll-back hook, as text.
  std::vector<std::wstring> scrolledOff;

 private:
  HeadlessDevice* device_;
  CConsole console_;
};
