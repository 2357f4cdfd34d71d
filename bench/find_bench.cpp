// File find and Compare Directories on large trees, each against the
// standard tool doing the same work in the same run (medians of five runs,
// everything in the page cache):
//   1. contents: the files containing a string in a tree of 10,000 text
//      files in 100 directories, against `grep -rl` (goal: ratio <= 2);
//   2. names: the files matching "*.c" (a third of them) and "f6.c" (one
//      in a hundred) in a tree of 100,000 entries, against `find -name`
//      (goal: ratio <= 2);
//   3. compare: two identical directories of 10,000 files compared by
//      contents (both panels read, then Compare Contents), against
//      `diff -rq` (goal: ratio <= 1.5).
//
//   find_bench [directory (default /tmp/vkl-find-bench)] [contents|names|compare]
//
// The trees are kept for the next run; the first run writes them.

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "console/console.h"
#include "console/headless_device.h"
#include "core/utf8.h"
#include "find/file_search.h"
#include "find/found_files.h"
#include "panels/panel.h"
#include "panels/reread.h"
#include "settings/settings.h"
#include "sync/compare_directories.h"
#include "sync/contents_compare.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::RunProgram;
using bench::Seconds;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void WriteFile(const std::string& path, const std::string& data) {
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (fd < 0) return;
  if (write(fd, data.data(), data.size()) != ssize_t(data.size())) perror(path.c_str());
  close(fd);
}

// Source-like text of about size bytes: lines of words.
std::string Text(uint32_t& x, size_t size) {
  auto next = [&x]() {
    x = x * 1103515245 + 12345;
    return x >> 16;
  };
  std::string text;
  while (text.size() < size) {
    const int words = 1 + int(next() % 12);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += ' ';
      const int letters = 1 + int(next() % 9);
      for (int i = 0; i < letters; ++i) text += char('a' + next() % 26);
    }
    text += next() % 3 == 0 ? ";\n" : "\n";
  }
  return text;
}

constexpr const char* kNeedle = "xyzzyneedle";

// 100 directories of 100 files of 1 to 16 KB; every 50th file holds the
// needle somewhere in its middle.
void MakeTextTree(const std::string& root) {
  if (Exists(root + "/d99/f99.txt")) return;
  mkdir(root.c_str(), 0755);
  uint32_t x = 7;
  for (int d = 0; d < 100; ++d) {
    const std::string dir = root + "/d" + std::to_string(d);
    mkdir(dir.c_str(), 0755);
    for (int f = 0; f < 100; ++f) {
      std::string text = Text(x, 1024 + (x >> 4) % 15360);
      if ((d * 100 + f) % 50 == 0) text.insert(text.size() / 2, std::string(" ") + kNeedle + " ");
      WriteFile(dir + "/f" + std::to_string(f) + ".txt", text);
    }
  }
}

// 1,000 directories of 99 empty files (a third of them .c): 100,000 entries.
void MakeNameTree(const std::string& root) {
  if (Exists(root + "/d999/f98.o")) return;
  mkdir(root.c_str(), 0755);
  static const char* const kExtensions[] = {".c", ".h", ".o"};
  for (int d = 0; d < 1000; ++d) {
    const std::string dir = root + "/d" + std::to_string(d);
    mkdir(dir.c_str(), 0755);
    for (int f = 0; f < 99; ++f) WriteFile(dir + "/f" + std::to_string(f) + kExtensions[f % 3], std::string());
  }
}

// Two directories holding the same 10,000 files of 1 to 8 KB.
void MakeTwins(const std::string& a, const std::string& b) {
  if (Exists(b + "/f9999.dat")) return;
  mkdir(a.c_str(), 0755);
  mkdir(b.c_str(), 0755);
  uint32_t x = 11;
  for (int f = 0; f < 10000; ++f) {
    const std::string text = Text(x, 1024 + (x >> 4) % 7168);
    const std::string name = "/f" + std::to_string(f) + ".dat";
    WriteFile(a + name, text);
    WriteFile(b + name, text);
  }
}

// One whole search; the number of records found.
int Search(const std::string& root, const wchar_t* mask, const wchar_t* text, bool caseSensitive, double& seconds) {
  TFoundFiles& found = FoundFiles();
  found.Clear();
  TFindRequest request;
  request.start = PathFromBytes(root.c_str());
  request.mask = Westring(mask);
  request.text = Westring(text);
  request.caseSensitive = caseSensitive;
  const auto start = Clock::now();
  CFileSearch search(found);
  search.Start(request);
  search.Wait();
  seconds = Seconds(start);
  return found.Count();
}

void Contents(const std::string& base) {
  const std::string root = base + "/text";
  MakeTextTree(root);
  const Westring needle = FromUtf8(Estring(kNeedle));
  RunProgram({"grep", "-rl", kNeedle, root});  // into the page cache
  std::vector<double> grep, exact, folded;
  int count = 0;
  for (int run = 0; run < 5; ++run) {
    grep.push_back(RunProgram({"grep", "-rl", kNeedle, root}));
    double s = 0;
    count = Search(root, L"*", needle.c_str(), true, s);
    exact.push_back(s);
    Search(root, L"*", needle.c_str(), false, s);
    folded.push_back(s);
  }
  const double g = Median(grep), e = Median(exact), f = Median(folded);
  printf("contents of 10,000 files (%d found): grep -rl %.1f ms   find %.1f ms, ratio %.2f (goal <= 2); "
         "without Case sensitive %.1f ms, ratio %.2f\n",
         count, g * 1000, e * 1000, e / g, f * 1000, f / g);
}

void Names(const std::string& base) {
  const std::string root = base + "/names";
  MakeNameTree(root);
  RunProgram({"find", root, "-name", "*.c"});
  // A third of the entries match, and one in a hundred.
  for (const char* pattern : {"*.c", "f6.c"}) {
    const Westring mask = FromUtf8(Estring(pattern));
    std::vector<double> find, ours;
    int count = 0;
    for (int run = 0; run < 5; ++run) {
      find.push_back(RunProgram({"find", root, "-name", pattern}));
      double s = 0;
      count = Search(root, mask.c_str(), L"", false, s);
      ours.push_back(s);
    }
    const double f = Median(find), o = Median(ours);
    printf("names in 100,000 entries, \"%s\" (%d found): find -name %.1f ms   find %.1f ms, ratio %.2f (goal <= 2)\n",
           pattern, count, f * 1000, o * 1000, o / f);
  }
}

void Compare(const std::string& base) {
  const std::string a = base + "/twin-a", b = base + "/twin-b";
  MakeTwins(a, b);
  RunProgram({"diff", "-rq", a, b});
  TCompareOptions options;
  options.time = kCompareIgnoreDate;
  options.size = kCompareIgnoreSize;
  options.unmatched = true;
  options.contents = true;
  std::vector<double> diff, ours;
  int tagged = -1;
  for (int run = 0; run < 5; ++run) {
    diff.push_back(RunProgram({"diff", "-rq", a, b}));
    Panel left, right;
    left.directory = PathFromBytes(a.c_str());
    right.directory = PathFromBytes(b.c_str());
    const auto start = Clock::now();
    ReReadPanel(left, 0);
    ReReadPanel(right, 0);
    CContentsComparer comparer;
    const TCompareOutcome outcome = TagDifferences(left, right, options, [&comparer](const Westring& x, const Westring& y) {
      return comparer.Compare(x, y);
    });
    ours.push_back(Seconds(start));
    tagged = outcome.taggedA + outcome.taggedB;
  }
  const double d = Median(diff), o = Median(ours);
  printf("compare 2 x 10,000 files by contents (%d tagged): diff -rq %.1f ms   compare %.1f ms, ratio %.2f "
         "(goal <= 1.5)\n",
         tagged, d * 1000, o * 1000, o / d);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : "/tmp/vkl-find-bench";
  const std::string only = argc > 2 ? argv[2] : "";
  mkdir(base.c_str(), 0755);
  CConsole console(std::make_unique<HeadlessDevice>());
  g_console = &console;
  g_settings.SetDefaults();
  if (only.empty() || only == "contents") Contents(base);
  if (only.empty() || only == "names") Names(base);
  if (only.empty() || only == "compare") Compare(base);
  g_console = nullptr;
  return 0;
}
