// cat of a 20 MB text file through the command line, against the same cat
// read from a bare pseudo-terminal loop in the same run. Prints the ratio
// for the headless console and, when a display is there (run it under
// Xvfb), for the real window; the goal is at most 3 for each.
//
//   command_output_bench [megabytes]

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/shell_quoted.h"
#include "console/console.h"
#include "console/gtk/gui_thread.h"
#include "console/gtk/window_console.h"
#include "console/headless_device.h"
#include "console/scroll_back.h"
#include "core/utf8.h"
#include "settings/settings.h"
#include "shell/command_run.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

// Lines of words of a few letters, 20 to 100 characters long, as in prose
// or source code.
std::string MakeText(const std::string& path, long bytes) {
  std::mt19937 random(7);
  std::string text;
  text.reserve(size_t(bytes) + 128);
  while (long(text.size()) < bytes) {
    const int length = 20 + int(random() % 81);
    int column = 0;
    while (column < length) {
      const int word = 1 + int(random() % 9);
      for (int i = 0; i < word; ++i) text += char('a' + random() % 26);
      text += ' ';
      column += word + 1;
    }
    text += '\n';
  }
  FILE* file = fopen(path.c_str(), "wb");
  if (!file || fwrite(text.data(), 1, text.size(), file) != text.size()) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    exit(1);
  }
  fclose(file);
  return text;
}

// What any terminal must do at least: run cat on a pseudo-terminal and read
// everything it writes.
double RawPty(const std::string& path, long& received) {
  const auto start = Clock::now();
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    execlp("cat", "cat", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  std::vector<char> buffer(65536);
  received = 0;
  for (;;) {
    const ssize_t n = read(master, buffer.data(), buffer.size());
    if (n > 0) {
      received += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(master);
  waitpid(pid, nullptr, 0);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Command(CConsole& console, const std::string& path) {
  const auto start = Clock::now();
  const int status = RunCommand(console, FromUtf8(Estring(("cat " + bench::ShellQuoted(path)).c_str())));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (status != 0) fprintf(stderr, "cat ended with status %d\n", status);
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs the command kRuns times on console, each right after its own
// baseline so that both see the same load on the machine, and prints the
// median times and the median of the ratios.
void Measure(const char* what, CConsole& console, const std::string& path, long bytes) {
  std::vector<double> raw, ours, ratios;
  for (int i = 0; i < kRuns; ++i) {
    long received = 0;
    raw.push_back(RawPty(path, received));
    console.SetCursorPosition(0, console.Lines() - 1);
    ours.push_back(Command(console, path));
    ratios.push_back(ours.back() / raw.back());
    g_scrollBack.RemoveNewest(g_scrollBack.Count());
  }
  const double r = Median(raw), o = Median(ours);
  printf("%-8s raw pty %.3f s (%.0f MB/s), command line %.3f s (%.1f MB/s): ratio %.2f (goal: at most 3)\n", what,
         r, bytes / r / 1e6, o, bytes / o / 1e6, Median(ratios));
}

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? atol(argv[1]) : 20;
  const long bytes = megabytes * 1000 * 1000;
  const std::string path = "/tmp/vkl-command-output-bench.txt";
  MakeText(path, bytes);
  g_settings.SetDefaults();
  {
    CConsole console(std::make_unique<HeadlessDevice>());
    g_console = &console;
    Measure("headless", console, path, bytes);
    g_console = nullptr;
  }
  Estring error;
  if (!InitializeGtk(argc, argv, error)) {
    printf("window   not measured: %s (run it under Xvfb)\n", error.c_str());
  } else {
    std::unique_ptr<CConsole> console = CreateWindowConsole();
    g_console = console.get();
    Measure("window", *console, path, bytes);
    g_console = nullptr;
  }
  unlink(path.c_str());
  return 0;
}
