// Extracting one large member (1 GiB by default, incompressible, stored in
// a plain tar) with F5 out of an archive panel, against running tar -xf
// for the same member in the same run. Prints the medians and the ratio
// (goal: at most 1.1; the member is extracted beside the destination and
// renamed into it, so the only extra cost is the archiver's start through
// the terminal and the listing).
//
//   archive_extract_bench [work directory] [MiB] [runs]

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_copy_command.h"
#include "archive/archive_support.h"
#include "console/console.h"
#include "console/headless_device.h"
#include "core/utf8.h"
#include "fileops/prompts.h"
#include "panels/change_directory.h"
#include "panels/cursor_motion.h"
#include "panels/panel.h"
#include "panels/reread.h"
#include "settings/settings.h"
#include "bench/shell_quoted.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

bool Run(const std::string& command) { return system(command.c_str()) == 0; }

// path as one shell word: the work directory comes from the command line.
using bench::ShellQuoted;

// megabytes of bytes that do not compress, then a tar holding them.
bool MakeArchive(const std::string& work, long megabytes, const std::string& archive) {
  if (access(archive.c_str(), F_OK) == 0) return true;
  mkdir(work.c_str(), 0755);
  const std::string member = work + "/big.bin";
  FILE* file = fopen(member.c_str(), "wb");
  if (!file) return false;
  std::vector<uint64_t> block(1 << 17);  // 1 MiB
  uint64_t x = 88172645463325252ull;
  for (long m = 0; m < megabytes; ++m) {
    for (uint64_t& word : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      word = x;
    }
    if (fwrite(block.data(), sizeof(uint64_t), block.size(), file) != block.size()) {
      fclose(file);
      return false;
    }
  }
  if (fclose(file) != 0) return false;
  return Run("cd " + ShellQuoted(work) + " && tar -cf " + ShellQuoted(archive) + " big.bin && rm -f big.bin");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string work = argc > 1 ? argv[1] : "/tmp/vkl-extract-bench";
  const long megabytes = argc > 2 ? std::max(1L, atol(argv[2])) : 1024;
  const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
  const std::string archive = work + "/big.tar";
  if (!MakeArchive(work, megabytes, archive)) {
    fprintf(stderr, "could not make %s (is tar installed?)\n", archive.c_str());
    return 1;
  }
  CConsole console(std::make_unique<HeadlessDevice>());
  g_console = &console;
  g_settings.SetDefaults();
  InstallArchiveSupport();
  g_fileOpsPrompts.ask = [](const Westring&, const Westring&, const TButtonDef*, bool) { return kAnswerCancel; };

  const std::string theirsDir = work + "/theirs", oursDir = work + "/ours";
  const std::string bothDirs = ShellQuoted(theirsDir) + " " + ShellQuoted(oursDir);
  const std::string freshDirs = "rm -rf " + bothDirs + " && mkdir " + bothDirs;
  const std::string untar = "cd " + ShellQuoted(theirsDir) + " && tar -xf " + ShellQuoted(archive) + " big.bin";
  std::vector<double> theirs, ours;
  for (int run = 0; run < runs; ++run) {
    Run(freshDirs);
    Run("sync");
    auto start = Clock::now();
    if (!Run(untar)) return 1;
    theirs.push_back(std::chrono::duration<double>(Clock::now() - start).count());

    Run("sync");
    Panel source, destination;
    source.directory = FromUtf8(Estring(work.c_str()));
    destination.directory = FromUtf8(Estring(oursDir.c_str()));
    start = Clock::now();
    if (!ChangeDirectory(source, FromUtf8(Estring(archive.c_str())))) return 1;
    ReReadPanel(source, 20);
    for (int i = 0; i < source.entries.Count(); ++i)
      if (Westring(source.entries.At(i)->name).EqualsExact(L"big.bin")) SetPanelCursor(source, i);
    const Westring target = destination.directory;
    ArchiveCopy(source, destination, false, &target);
    ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    struct stat st;
    if (stat((oursDir + "/big.bin").c_str(), &st) != 0 || st.st_size != megabytes * (1L << 20)) {
      fprintf(stderr, "the member did not arrive whole\n");
      return 1;
    }
  }
  g_console = nullptr;
  Run("rm -rf " + bothDirs);
  const double a = Median(ours), b = Median(theirs);
  printf("Extracting a %ld MiB member from a tar, median of %d runs\n", megabytes, runs);
  printf("  F5 out of the archive panel  %8.1f ms\n", a * 1000);
  printf("  tar -xf                      %8.1f ms\n", b * 1000);
  printf("  ratio ours / tar -xf         %8.2f\n", a / b);
  return 0;
}
