// The directory tree's scan of a tree of 100,000 directories (100 of 1,000
// each, built once), against `find DIR -type d` over the same tree in the
// same run. Prints the best of five runs of each and the ratio (goal: at
// most 1.5).
//
//   tree_scan_bench [directory]

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/shell_quoted.h"
#include "core/utf8.h"
#include "panels/tree.h"
#include "panels/tree_scan.h"
#include "settings/settings.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTop = 100, kEach = 1000;

void MakeTree(const std::string& root) {
  mkdir(root.c_str(), 0755);
  const std::string done = root + "/.complete";
  if (access(done.c_str(), F_OK) == 0) return;
  char name[64];
  for (int i = 0; i < kTop; ++i) {
    snprintf(name, sizeof name, "/d%03d", i);
    const std::string top = root + name;
    mkdir(top.c_str(), 0755);
    for (int j = 0; j < kEach - 1; ++j) {
      snprintf(name, sizeof name, "/sub%04d", j);
      mkdir((top + name).c_str(), 0755);
    }
  }
  // A file marks a finished tree, so that an interrupted build is redone.
  if (FILE* f = fopen(done.c_str(), "w")) fclose(f);
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Find(const std::string& root) {
  const std::string command = "find " + bench::ShellQuoted(root) + " -type d > /dev/null";
  const auto start = Clock::now();
  if (system(command.c_str()) != 0) fprintf(stderr, "find failed\n");
  return Seconds(start);
}

double Scan(const std::string& root, int& directories) {
  CTree tree(L'/', 0);
  TTreeScanCount count;
  const auto start = Clock::now();
  ScanTreeBranch(tree, PathFromBytes(root.c_str()), false, nullptr, &count);
  tree.SortChildren();
  const double seconds = Seconds(start);
  directories = count.directories;
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : "/tmp/vkl-tree-bench";
  g_settings.SetDefaults();
  MakeTree(root);
  double find = 1e9, scan = 1e9;
  int directories = 0;
  for (int run = 0; run < 5; ++run) {
    find = std::min(find, Find(root));
    scan = std::min(scan, Scan(root, directories));
  }
  printf("directories: %d\n", directories);
  printf("find -type d: %.1f ms   tree scan: %.1f ms   ratio: %.2f (goal <= 1.5)\n", find * 1000, scan * 1000,
         scan / find);
  return 0;
}
