// The internal editor on the headless console, against baselines timed in
// the same run:
//
//   load    a 100 MiB UTF-8 text file opened in the editor, against wc -l
//           of the same file (goal: a ratio of at most 4), in wall time
//           and in processor time (steadier on a shared machine);
//   memory  what the process holds more while an ASCII file of the same
//           size is loaded, per byte of the file (goal: at most 6; the
//           lines are wide characters, 4 bytes each, plus the records);
//   keys    typing a character and moving a page in a file of 1,000,000
//           lines, each with the redraw it causes (goal: well under one
//           frame, 16.7 ms, also at the slowest).
//
//   [PARTS="memory load keys"] editor_bench [size in MiB (default 100)] [directory (default /tmp)]
//
// The files are kept for the next run; the first run writes them.

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/sample_text.h"
#include "console/console.h"
#include "console/headless_device.h"
#include "console/key_codes.h"
#include "core/memory_pool.h"
#include "core/utf8.h"
#include "editor/editor.h"
#include "editor/syntax_loader.h"
#include "settings/settings.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Wall and processor seconds: on a machine that others share, the
// processor time of each side is the steadier figure.
struct TCost {
  double wall = 1e30, cpu = 1e30;
  void KeepBest(const TCost& other) {
    wall = std::min(wall, other.wall);
    cpu = std::min(cpu, other.cpu);
  }
};

double ProcessCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// wc -l on the file, its output thrown away.
TCost WcLines(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char wc[] = "wc", option[] = "-l";
  std::vector<char> name(path.begin(), path.end());
  name.push_back(0);
  char* argv[] = {wc, option, name.data(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  TCost cost;
  if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) != 0) return cost;
  int status = 0;
  rusage usage;
  wait4(pid, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&actions);
  if (status != 0) return cost;
  cost.wall = Seconds(start);
  cost.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return cost;
}

int64_t ResidentBytes() {
  FILE* f = fopen("/proc/self/statm", "r");
  long long pages = 0, resident = 0;
  if (f) {
    if (fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
}

// Opens path in a fresh editor; what it cost (left at "never" when it
// failed).
TCost OpenEditor(std::unique_ptr<VKEditor::CEditor>& editor, const std::string& path) {
  editor.reset(new VKEditor::CEditor);
  const auto start = Clock::now();
  const double cpu = ProcessCpuSeconds();
  TCost cost;
  if (!editor->Open(PathFromBytes(path.c_str()))) return cost;
  editor->Draw();
  cost.wall = Seconds(start);
  cost.cpu = ProcessCpuSeconds() - cpu;
  return cost;
}

// Fresh memory of bytes, taken and touched as the line pool takes it: on a
// virtual machine whose host takes back freed memory, providing it is most
// of what loading costs, and a baseline of its own.
double FreshMemory(size_t bytes) {
  const size_t block = size_t(4) << 20;
  const auto start = Clock::now();
  {
    MemoryPool pool(block);
    for (size_t done = 0; done < bytes; done += block) {
      char* p = static_cast<char*>(pool.Allocate(block));
      if (!p) return -1;
      for (size_t i = 0; i < block; i += 4096) p[i] = 1;
    }
  }
  return Seconds(start);
}

void Load(const std::string& path) {
  WcLines(path);  // brings the file into the page cache
  TCost wc, load;
  double fresh = 1e30;
  std::unique_ptr<VKEditor::CEditor> editor;
  OpenEditor(editor, path);
  const size_t bytes = editor->Lines().LiveBytes();
  editor->Close();
  editor.reset();
  // Each right before the load, so that both find the memory in the same
  // state.
  for (int run = 0; run < 5; ++run) {
    wc.KeepBest(WcLines(path));
    fresh = std::min(fresh, FreshMemory(bytes));
    load.KeepBest(OpenEditor(editor, path));
    editor->Close();
    editor.reset();
  }
  const double mib = double(FileSize(path)) / (1 << 20);
  printf("load %.0f MiB UTF-8:   wc -l %.3f s   editor %.3f s (%.0f MiB/s)   ratio %.2f (goal <= 4)\n"
         "    processor time: wc -l %.3f s   editor %.3f s   ratio %.2f\n"
         "    of which fresh memory for the %.0f MiB of lines %.3f s (a bare loop touching it); the rest %.3f s, "
         "ratio %.2f\n",
         mib, wc.wall, load.wall, mib / load.wall, load.wall / wc.wall, wc.cpu, load.cpu, load.cpu / wc.cpu,
         double(bytes) / (1 << 20), fresh, load.wall - fresh, (load.wall - fresh) / wc.wall);
}

void Memory(const std::string& path) {
  std::unique_ptr<VKEditor::CEditor> editor(new VKEditor::CEditor);
  const int64_t before = ResidentBytes();
  if (!editor->Open(PathFromBytes(path.c_str()))) return;
  editor->Draw();
  const int64_t after = ResidentBytes();
  const int64_t size = FileSize(path);
  const VKEditor::CLineBuffer& lines = editor->Lines();
  printf("memory %.0f MiB ASCII:  %d lines   resident +%.1f MiB   %.2f bytes a byte (goal <= 6; text in the pool "
         "%.2f)\n",
         double(size) / (1 << 20), lines.Count(), double(after - before) / (1 << 20), double(after - before) / size,
         double(lines.LiveBytes()) / size);
  editor->Close();
}

struct TTimes {
  double mean = 0, worst = 0;
};

template <class F>
TTimes Time(int count, F f) {
  TTimes t;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    f(i);
    const double s = Seconds(start);
    t.mean += s;
    t.worst = std::max(t.worst, s);
  }
  t.mean /= count;
  return t;
}

void Keys(const std::string& path) {
  std::unique_ptr<VKEditor::CEditor> editor(new VKEditor::CEditor);
  if (!editor->Open(PathFromBytes(path.c_str()))) return;
  const MouseEvent none;
  // The middle of the file, so that the highlighting has half of it above.
  const int middle = editor->Lines().Count() / 2;
  while (editor->Cursor().line < middle) editor->HandleKey(KC_PGDN, none);
  editor->Draw();
  const TTimes typing = Time(2000, [&](int i) {
    editor->HandleKey(KeyCode(L'a' + i % 26), none);
    editor->Draw();
  });
  const TTimes paging = Time(2000, [&](int i) {
    editor->HandleKey((i / 100) % 2 ? KC_PGUP : KC_PGDN, none);
    editor->Draw();
  });
  // Typing on another line each time: the open line goes back to the pool.
  const TTimes lines = Time(2000, [&](int i) {
    editor->HandleKey(i % 2 ? KC_DOWN : KC_END, none);
    editor->HandleKey(KeyCode(L'a' + i % 26), none);
    editor->Draw();
  });
  printf("keys in %d lines (%s):   type %.3f ms (slowest %.3f)   type on a new line %.3f ms (slowest %.3f)   page "
         "%.3f ms (slowest %.3f)   a frame is 16.7 ms\n",
         editor->Lines().Count(), editor->IsHighlighting() ? "highlighted" : "plain", typing.mean * 1e3,
         typing.worst * 1e3, lines.mean * 1e3, lines.worst * 1e3, paging.mean * 1e3, paging.worst * 1e3);
  editor->Close();
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t mib = argc > 1 ? atoll(argv[1]) : 100;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  g_settings.SetDefaults();
  CConsole console(std::make_unique<HeadlessDevice>());
  g_console = &console;
  SetSyntaxDefinitionFile(Westring(VKL_SOURCE_DIR "/data/syntax.ini"));

  const std::string mixed = ToUtf8(Westring(SampleText(1 << 20, true).c_str())).c_str();
  const std::string ascii = ToUtf8(Westring(SampleText(1 << 20, false).c_str())).c_str();
  const std::string mixedPath = dir + "/vkl_editor_bench_utf8.txt";
  const std::string asciiPath = dir + "/vkl_editor_bench_ascii.txt";
  const std::string linesPath = dir + "/vkl_editor_bench_lines.c";
  const int64_t size = mib << 20;
  // A million lines of C-like text, so that the highlighting has work.
  std::string code;
  for (int i = 0; i < 1000; ++i)
    code += "  value = compute(value, " + std::to_string(i) + ");  /* step " + std::to_string(i) + " */\n";
  if (!MakeFile(mixedPath, mixed, size / int64_t(mixed.size()) * int64_t(mixed.size())) ||
      !MakeFile(asciiPath, ascii, size / int64_t(ascii.size()) * int64_t(ascii.size())) ||
      !MakeFile(linesPath, code, int64_t(code.size()) * 1000)) {
    perror("writing the test files");
    return 1;
  }
  const char* parts = getenv("PARTS");
  const std::string chosen = std::string(" ") + (parts ? parts : "memory load keys") + " ";
  auto part = [&](const char* name) { return chosen.find(std::string(" ") + name + " ") != std::string::npos; };
  if (part("memory")) Memory(asciiPath);
  if (part("load")) Load(mixedPath);
  if (part("keys")) Keys(linesPath);
  g_console = nullptr;
  return 0;
}
