// A directory of 100,000 files: re-read, sort and first draw of a Full
// panel on the headless console, against a bare readdir + lstat loop over
// the same directory in the same run. Prints the ratio (goal: at most 1.5)
// and the memory the entries take beyond their names (goal: at most 200
// bytes an entry on average).
//
//   panel_read_bench [directory] [files]

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_device.h"
#include "core/utf8.h"
#include "panels/panel.h"
#include "panels/panel_view.h"
#include "panels/reread.h"
#include "settings/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

void MakeDirectory(const std::string& path, int files) {
  mkdir(path.c_str(), 0755);
  char name[64];
  for (int i = 0; i < files; ++i) {
    snprintf(name, sizeof name, "/file_%06d.%s", i, i % 3 == 0 ? "txt" : i % 3 == 1 ? "c" : "dat");
    const std::string full = path + name;
    if (access(full.c_str(), F_OK) == 0) continue;
    const int fd = open(full.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) close(fd);
  }
}

// What any program listing the directory must do at least.
double BareLoop(const std::string& path, long& count) {
  const auto start = Clock::now();
  DIR* dir = opendir(path.c_str());
  const int fd = dirfd(dir);
  count = 0;
  struct stat st;
  while (dirent* d = readdir(dir))
    if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) ++count;
  closedir(dir);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double PanelRead(Panel& panel) {
  const auto start = Clock::now();
  ReReadPanel(panel, 0);  // reads and sorts by name
  DrawPanel(panel, true);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "/tmp/vkl-bench-100k";
  const int files = argc > 2 ? atoi(argv[2]) : 100000;
  MakeDirectory(path, files);

  CConsole console(std::make_unique<HeadlessDevice>());
  g_console = &console;
  g_settings.SetDefaults();

  std::vector<double> bare, panelTimes;
  long count = 0;
  for (int run = 0; run < 5; ++run) {
    Panel panel;
    panel.directory = PathFromBytes(path.c_str());
    bare.push_back(BareLoop(path, count));
    panelTimes.push_back(PanelRead(panel));
  }

  // Memory: the heap the second read of the same directory holds beyond the
  // names themselves.
  Panel panel;
  panel.directory = PathFromBytes(path.c_str());
  const size_t before = mallinfo2().uordblks;
  ReReadPanel(panel, 0);
  const size_t after = mallinfo2().uordblks;
  size_t nameBytes = 0;
  for (int i = 0; i < panel.entries.Count(); ++i) {
    const entry* e = panel.entries.At(i);
    size_t length = 0;
    while (e->name[length]) ++length;
    nameBytes += (length + 1) * sizeof(wchar_t);
  }
  const double perEntry = double(after - before - nameBytes) / panel.entries.Count();

  const double b = Median(bare), p = Median(panelTimes);
  printf("entries: %ld\n", count);
  printf("readdir+lstat: %.1f ms   re-read+sort+draw: %.1f ms   ratio: %.2f (goal <= 1.5)\n", b * 1000, p * 1000,
         p / b);
  printf("memory beyond names: %.0f bytes per entry (goal <= 200)\n", perEntry);
  g_console = nullptr;
  return 0;
}
