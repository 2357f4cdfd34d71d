// Listing a ZIP and a tar.gz of 50,000 members (500 directories of 100
// files, made by zip and tar from the same tree), against `unzip -Z1` and
// `tar -tzf` of the same archives in the same run. Also times the panel's
// first read of a directory of the ZIP. Prints the medians and the ratios
// (goal: at most 1.0, the listing no slower than the archivers' own).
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
#include "archive/archive_support.h"
#include "core/utf8.h"
#include "panels/change_directory.h"
#include "panels/panel.h"
#include "panels/reread.h"
#include "settings/settings.h"
#include "bench/shell_quoted.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDirectories = 500;
constexpr int kFilesEach = 100;

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// path as one shell word: the work directory comes from the command line.
using bench::ShellQuoted;

bool MakeArchives(const std::string& work, const std::string& zip, const std::string& tgz) {
  if (access(zip.c_str(), F_OK) == 0 && access(tgz.c_str(), F_OK) == 0) return true;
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
  const std::string command = "cd " + ShellQuoted(tree) + " && rm -f " + ShellQuoted(zip) + " " + ShellQuoted(tgz) + " && zip -q -r " +
                              ShellQuoted(zip) + " . && tar -czf " + ShellQuoted(tgz) + " .";
  return system(command.c_str()) == 0;
}

double TimeCommand(const std::string& command) {
  const auto start = Clock::now();
  if (system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Median times of our listing and of command over runs; false on a failure.
bool Compare(const std::string& archive, const std::string& command, int runs, double& ours, double& theirs,
             int& members) {
  const Westring path = FromUtf8(Estring(archive.c_str()));
  const std::string listing = command + " " + ShellQuoted(archive) + " >/dev/null";
  std::vector<double> a, b;
  for (int run = 0; run < runs; ++run) {
    ArchiveEntryStore store;
    const auto start = Clock::now();
    if (!store.Open(path, 0)) {
      fprintf(stderr, "not read as an archive: %s\n", archive.c_str());
      return false;
    }
    a.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    members = store.Count();
    const double other = TimeCommand(listing);
    if (other < 0) {
      fprintf(stderr, "%s failed\n", command.c_str());
      return false;
    }
    b.push_back(other);
  }
  ours = Median(a);
  theirs = Median(b);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string work = argc > 1 ? argv[1] : "/tmp/vkl-archive-bench";
  const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 11;
  const std::string zip = work + "/members.zip", tgz = work + "/members.tar.gz";
  if (!MakeArchives(work, zip, tgz)) {
    fprintf(stderr, "could not make the archives in %s (are zip and tar installed?)\n", work.c_str());
    return 1;
  }
  g_settings.SetDefaults();
  InstallArchiveSupport();
  const struct {
    const char* what;
    const std::string& archive;
    const char* command;
  } cases[] = {{"ZIP", zip, "unzip -Z1"}, {"tar.gz", tgz, "tar -tzf"}};
  for (const auto& c : cases) {
    double ours = 0, theirs = 0;
    int members = 0;
    if (!Compare(c.archive, c.command, runs, ours, theirs, members)) return 1;
    printf("%s of %d members, median of %d runs\n", c.what, members, runs);
    printf("  ArchiveEntryStore::Open        %8.2f ms\n", ours * 1000);
    printf("  %-30s %8.2f ms\n", c.command, theirs * 1000);
    printf("  ratio ours / %-16s %8.2f\n", c.command, ours / theirs);
  }

  // Into the ZIP and its first directory: open, sort and read.
  std::vector<double> panel;
  for (int run = 0; run < runs; ++run) {
    Panel reader;
    reader.directory = FromUtf8(Estring(work.c_str()));
    const auto entered = Clock::now();
    if (!ChangeDirectory(reader, FromUtf8(Estring(zip.c_str())) + L"/directory_000")) {
      fprintf(stderr, "could not enter %s/directory_000\n", zip.c_str());
      return 1;
    }
    ReReadPanel(reader, 20);
    panel.push_back(std::chrono::duration<double>(Clock::now() - entered).count());
  }
  printf("panel: enter the ZIP and read a directory %5.2f ms\n", Median(panel) * 1000);
  return 0;
}
