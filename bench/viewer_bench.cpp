// The viewer on the headless console with large files, each figure against
// a baseline timed in the same run:
//   1. a 4 GiB sparse file opened and End pressed, against
//      `tail -c 65536` of the same file (goal: ratio at most 5);
//   2. the resident size while viewing that file and moving about it (goal:
//      it grows by less than 1 MiB from before the file was opened);
//   3. a search (F7, the default options) for a string near the end of a
//      1 GiB text file, against `grep -F -c` of it (goal: at least half of
//      grep's throughput, a ratio of at most 2);
//   4. Page Down with highlighting in a 10 MB one-line minified JavaScript
//      file and in a 100,000-line C file (goal: under a frame, 16.7 ms),
//      against the same pages without highlighting.
//
//   viewer_bench [directory (default /tmp/vkl-viewer-bench)] [sparse|search|scroll]
//
// The files are kept for the next run; the first run writes them.

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/sample_text.h"
#include "console/console.h"
#include "console/headless_device.h"
#include "core/utf8.h"
#include "editor/file_status_store.h"
#include "editor/syntax_loader.h"
#include "editor/viewer_shared.h"
#include "settings/settings.h"
#include "viewer/text_viewer.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::RunProgram;
using bench::Seconds;

constexpr double kFrameMs = 1000.0 / 60;
constexpr KeyCode kAltO = 0x10018;

int64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// Writes path from chunks that make() returns until size bytes (or more)
// were written, unless the file is there already.
template <class Make>
bool MakeFile(const std::string& path, int64_t atLeast, Make make) {
  if (FileSize(path) >= atLeast) return true;
  printf("writing %s...\n", path.c_str());
  fflush(stdout);
  const std::string partial = path + ".part";
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  int64_t written = 0;
  bool last = false;
  while (!last) {
    const std::string chunk = make(written, last);
    if (write(fd, chunk.data(), chunk.size()) != ssize_t(chunk.size())) {
      close(fd);
      return false;
    }
    written += int64_t(chunk.size());
  }
  close(fd);
  return rename(partial.c_str(), path.c_str()) == 0;
}

long ResidentKiB() {
  FILE* f = fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class Bench {
 public:
  Bench() : console_(std::make_unique<HeadlessDevice>()) {
    g_console = &console_;
    g_settings.SetDefaults();
  }
  ~Bench() { g_console = nullptr; }

  void Key(KeyCode code, wchar_t character = 0) {
    console_.PutEvent(TConsoleEvent{TConsoleEvent::kKey, int32_t(code), 0, 0, 0, int32_t(character)});
  }
  void Type(const std::string& text) {
    for (char c : text) Key(KeyCode(c), wchar_t(c));
  }
  // A fresh viewer on path, as the user starts one: nothing remembered.
  std::unique_ptr<TextViewer> Open(const std::string& path) {
    FileStatuses().Clear();
    auto viewer = std::make_unique<TextViewer>();
    if (viewer->Open(PathFromBytes(path.c_str())) != 0) return nullptr;
    return viewer;
  }
  // Handles every queued key and draws; returns when the queue is empty.
  static void Run(TextViewer& viewer) { viewer.Run(0); }

 private:
  CConsole console_;
};

// 1 and 2: the 4 GiB sparse file.
void SparseFile(Bench& bench, const std::string& path) {
  const int64_t size = int64_t(4) << 30;
  if (FileSize(path) != size) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, size) != 0) {
      perror(path.c_str());
      if (fd >= 0) close(fd);
      return;
    }
    close(fd);
  }

  // Resident size: before the file is opened, after its first screen, and
  // the most seen while moving about it in both modes.
  const long before = ResidentKiB();
  auto v = bench.Open(path);
  if (!v) return;
  Bench::Run(*v);
  const long first = ResidentKiB();
  long most = first;
  auto step = [&](const std::vector<KeyCode>& keys) {
    for (KeyCode key : keys) bench.Key(key);
    Bench::Run(*v);
    most = std::max(most, ResidentKiB());
  };
  step({KC_END});
  for (int i = 0; i < 20; ++i) step({KC_PGUP, KC_PGUP, KC_UP});
  step({KC_F2, KC_END, KC_PGUP, KC_PGUP, KC_HOME, KC_PGDN, KC_F2});
  step({KC_F4, KC_END, KC_PGUP, KC_HOME, KC_PGDN, KC_F4});
  bench.Key(kAltO);
  bench.Type("80000000");
  bench.Key(KC_ENTER);
  step({});
  for (int i = 0; i < 20; ++i) step({KC_PGDN, KC_DOWN});
  step({KC_END, KC_HOME});
  v->Close();
  v.reset();
  printf("4 GiB sparse file, resident size: %ld KiB before opening, +%ld KiB with the first screen, +%ld KiB more at "
         "most while moving about: +%ld KiB in all (goal < 1024)\n",
         before, first - before, most - first, most - before);

  std::vector<double> tail, viewer;
  for (int run = 0; run < 7; ++run) {
    tail.push_back(RunProgram({"tail", "-c", "65536", path}));
    const auto start = Clock::now();
    auto timed = bench.Open(path);
    if (!timed) return;
    bench.Key(KC_END);
    Bench::Run(*timed);
    viewer.push_back(Seconds(start));
    if (timed->LastLineStart() != -1) printf("  (End did not reach the end)\n");
    timed->Close();
  }
  const double t = Median(tail), w = Median(viewer);
  printf("4 GiB sparse file, open + End: tail -c 65536 %.2f ms   viewer %.2f ms   ratio %.2f (goal <= 5)\n", t * 1000,
         w * 1000, w / t);
}

// 3: the search near the end of a 1 GiB text file.
void Search(Bench& bench, const std::string& path) {
  const int64_t size = int64_t(1) << 30;
  const std::string needle = "Needle-of-the-bench";
  const std::string block = ToUtf8(Westring(SampleText().c_str())).c_str();
  if (!MakeFile(path, size, [&](int64_t written, bool& last) {
        // The needle stands in the last MiB but one.
        last = written + int64_t(block.size()) >= size;
        if (written + 2 * int64_t(block.size()) >= size && written + int64_t(block.size()) < size)
          return block.substr(0, block.size() / 2) + "\n" + needle + "\n" + block.substr(block.size() / 2);
        return block;  // NOLINT(performance-no-automatic-move): captured, and every chunk reuses it: a copy
      })) {
    perror(path.c_str());
    return;
  }
  const double mib = double(FileSize(path)) / (1 << 20);
  RunProgram({"grep", "-F", "-c", needle, path});  // into the page cache

  auto viewerSearch = [&](bool caseSensitive, int64_t& found) {
    auto v = bench.Open(path);
    if (!v) return -1.0;
    g_viewerSearchOptions = ViewerSearchOptions();
    g_viewerSearchOptions.caseSensitive = caseSensitive;
    Bench::Run(*v);
    const auto start = Clock::now();
    bench.Key(KC_F7);
    bench.Type(needle);
    bench.Key(KC_ENTER);
    Bench::Run(*v);
    const double seconds = Seconds(start);
    found = v->LastFound();
    v->Close();
    return seconds;
  };
  std::vector<double> grep, folded, exact;
  int64_t found = -1;
  for (int run = 0; run < 3; ++run) {
    grep.push_back(RunProgram({"grep", "-F", "-c", needle, path}));
    folded.push_back(viewerSearch(false, found));
    exact.push_back(viewerSearch(true, found));
  }
  const double g = Median(grep), f = Median(folded), e = Median(exact);
  printf("search near the end of %.0f MiB of UTF-8 text (found at %lld): grep -F -c %.3f s (%.0f MiB/s)   viewer %.3f "
         "s (%.0f MiB/s), ratio %.2f (goal <= 2); with Case Sensitive %.3f s, ratio %.2f\n",
         mib, (long long)found, g, mib / g, f, mib / f, f / g, e, e / g);
}

// A 10 MB minified script on one line.
std::string Minified(uint32_t& x, size_t bytes) {
  auto next = [&x]() {
    x = x * 1103515245 + 12345;
    return x >> 16;
  };
  static const char* const kPieces[] = {
      "function ", "var ",   "return ", "if(",      "){",      "}else{", "for(var ", "=0;",     "<",
      ".length;",  "++){",   "}",       "new ",     "this.",   "null",   "true",     "false",   "typeof ",
      "===",       "!==",    "&&",      "||",       "(",       ")",      ",",        ";",       "=",
      "+",         "*",      "[",       "]",        "{",       ":",      ".push(",   "\"",      "'",
      "/*@*/",     "0x1F",   "3.14",    "42",       "\"use strict\";",   "'a\\'b'",  "\"\\n\""};
  std::string text;
  while (text.size() < bytes) {
    const uint32_t r = next();
    if (r % 3 == 0) {
      const int letters = 1 + int(next() % 6);
      for (int i = 0; i < letters; ++i) text += char('a' + next() % 26);
    } else {
      const char* piece = kPieces[next() % (sizeof(kPieces) / sizeof(kPieces[0]))];
      // Quotes come in pairs around a word, so that strings stay short.
      if (piece[0] == '"' && piece[1] == 0) {
        text += "\"s" + std::to_string(next() % 100) + "\"";
      } else if (piece[0] == '\'' && piece[1] == 0) {
        text += "'t'";
      } else {
        text += piece;
      }
    }
  }
  return text + "\n";
}

std::string CSource(int lines) {
  std::string text;
  for (int i = 0; i < lines / 9; ++i) {  // nine lines each
    const std::string n = std::to_string(i);
    text += "/* Function " + n + ": adds and compares\n   across two lines. */\n";
    text += "static int function_" + n + "(int a, const char *name) {\n";
    text += "  // a line comment with \"quotes\"\n";
    text += "  if (a > " + n;
    text += ") return printf(\"%s: %d\\n\", name, a + 0x" + n + ");\n";
    text += "  for (unsigned i = 0; i < 10; ++i) a += i * 3.5;\n";
    text += "  return a;\n}\n\n";
  }
  return text;
}

// 4: Page Down with and without highlighting, a dozen pages from each
// eighth of the file. Run draws the screen once before it handles the
// keys queued: that drawing is timed alone and taken off each page.
void Scrolling(Bench& bench, const char* label, const std::string& path, bool wrap) {
  g_settings.viewerWrap = wrap;
  constexpr int kPlaces = 8, kPages = 12;
  struct TPages {
    double mean = -1, p95 = 0, worst = 0;
    bool coloured = false;
  };
  auto pages = [&](bool highlight) {
    TPages result;
    auto v = bench.Open(path);
    if (!v) return result;
    Bench::Run(*v);
    if (v->IsHighlighting() != highlight) {
      bench.Key(0x10023);  // Alt+H
      Bench::Run(*v);
    }
    result.coloured = v->IsHighlighting();
    const int64_t size = v->File().Size();
    std::vector<double> times;
    for (int place = 0; place < kPlaces; ++place) {
      char offset[32];
      snprintf(offset, sizeof offset, "%llx", (unsigned long long)(size * place / kPlaces));
      bench.Key(kAltO);
      bench.Type(offset);
      bench.Key(KC_ENTER);
      Bench::Run(*v);
      for (int i = 0; i < kPages; ++i) {
        auto start = Clock::now();
        Bench::Run(*v);
        const double redraw = Seconds(start);
        start = Clock::now();
        bench.Key(KC_PGDN);
        Bench::Run(*v);
        times.push_back(std::max(0.0, Seconds(start) - redraw));
      }
    }
    v->Close();
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double t : times) total += t;
    result.mean = total / double(times.size());
    result.p95 = times[times.size() * 95 / 100];
    result.worst = times.back();
    return result;
  };
  const TPages plain = pages(false), coloured = pages(true);
  printf("%s, %s: Page Down (%d pages from each eighth; mean, 95th percentile, worst) without highlighting %.2f, "
         "%.2f, %.2f ms; with %.2f, %.2f, %.2f ms%s; the mean is %.2f of a frame, the 95th percentile %.2f (goal "
         "< 1)\n",
         label, wrap ? "wrapped" : "unwrapped", kPages, plain.mean * 1000, plain.p95 * 1000, plain.worst * 1000,
         coloured.mean * 1000, coloured.p95 * 1000, coloured.worst * 1000,
         coloured.coloured ? "" : " (NOT COLOURED)", coloured.mean * 1000 / kFrameMs, coloured.p95 * 1000 / kFrameMs);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp/vkl-viewer-bench";
  const std::string only = argc > 2 ? argv[2] : "";
  mkdir(dir.c_str(), 0755);
  Bench bench;
  SetSyntaxDefinitionFile(Westring(VKL_SOURCE_DIR "/data/syntax.ini"));

  if (only.empty() || only == "sparse") SparseFile(bench, dir + "/sparse-4g.bin");
  if (only.empty() || only == "search") Search(bench, dir + "/text-1g.txt");
  if (!only.empty() && only != "scroll") return 0;

  uint32_t seed = 5;
  const std::string js = dir + "/minified.js";
  if (!MakeFile(js, 10000000, [&](int64_t, bool& last) {
        last = true;
        return Minified(seed, 10000000);
      })) {
    perror(js.c_str());
    return 1;
  }
  const std::string c = dir + "/long.c";
  if (!MakeFile(c, 1, [&](int64_t, bool& last) {
        last = true;
        return CSource(100000);
      })) {
    perror(c.c_str());
    return 1;
  }
  Scrolling(bench, "10 MB one-line JavaScript", js, true);
  Scrolling(bench, "100,000-line C file", c, true);
  Scrolling(bench, "100,000-line C file", c, false);
  return 0;
}
