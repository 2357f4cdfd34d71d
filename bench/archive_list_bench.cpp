// Listing a ZIP archive of 20,000 members (200 directories of 100 files,
// made by zip), against `unzip -l` of the same archive in the same run.
// Also times the panel's first read of the archive's largest directory.
// Prints the medians and the ratio (goal: the listing no slower than
// unzip -l, which pays for a process start but not for sorting).
//
//   archive_list_bench [work directory] [runs]

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "archive/archive_entry_store.h"
#include "core/utf8.h"
#include "panels/change_directory.h"
#include "panels/panel.h"
#include "panels/reread.h"
#include "settings/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDirectories = 200;
constexpr int kFilesEach = 100;

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

bool MakeArchive(const std::string& work, const std::string& archive) {
  if (access(archive.c_str(), F_OK) == 0) return true;
  const std::string tree = work + "/tree";
  mkdir(work.c_str(), 0755);
  mkdir(tree.c_str(), 0755);
  char name[256];
  for (int d = 0; d < kDirectories; ++d) {
    snprintf(name, sizeof name, "%s/directory_%03d", tree.c_str(), d);
    mkdir(name, 0755);
    for (int f = 0; f < kFilesEach; ++f) {
      snprintf(name, sizeof name, "%s/directory_%03d/file_%05d.txt", tree.c_str(), d, d * kFilesEach + f);
      if (FILE* file = fopen(name, "w")) {
        fprintf(file, "%d\n", f);
        fclose(file);
      }
    }
  }
  const std::string command = "cd '" + tree + "' && zip -q -r '" + archive + "' .";
  return system(command.c_str()) == 0;
}

double TimeCommand(const std::string& command) {
  const auto start = Clock::now();
  if (system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string work = argc > 1 ? argv[1] : "/tmp/vkl-archive-bench";
  const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 11;
  const std::string archive = work + "/members.zip";
  if (!MakeArchive(work, archive)) {
    fprintf(stderr, "could not make %s (is zip installed?)\n", archive.c_str());
    return 1;
  }
  g_settings.SetDefaults();
  const Westring path = FromUtf8(Estring(archive.c_str()));

  std::vector<double> ours, theirs, panel;
  int members = 0;
  for (int run = 0; run < runs; ++run) {
    ArchiveEntryStore store;
    const auto start = Clock::now();
    if (!store.Open(path, 0)) {
      fprintf(stderr, "not read as an archive: %s\n", archive.c_str());
      return 1;
    }
    ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    members = store.Count();
    const double unzip = TimeCommand("unzip -l '" + archive + "' >/dev/null");
    if (unzip < 0) {
      fprintf(stderr, "unzip -l failed (is unzip installed?)\n");
      return 1;
    }
    theirs.push_back(unzip);

    // Into the archive and its first directory: open, sort and read.
    Panel reader;
    reader.directory = FromUtf8(Estring(work.c_str()));
    const auto entered = Clock::now();
    if (!ChangeDirectory(reader, path + L"/directory_000")) return 1;
    ReReadPanel(reader, 20);
    panel.push_back(std::chrono::duration<double>(Clock::now() - entered).count());
  }
  const double a = Median(ours), b = Median(theirs), c = Median(panel);
  printf("ZIP of %d members, median of %d runs\n", members, runs);
  printf("  ArchiveEntryStore::Open        %8.2f ms\n", a * 1000);
  printf("  unzip -l (a process of its own) %7.2f ms\n", b * 1000);
  printf("  panel: enter and read a directory %5.2f ms\n", c * 1000);
  printf("  ratio ours / unzip -l          %8.2f\n", a / b);
  return 0;
}
