// A large text file read by lines through TextFile, in UTF-8 and in
// UTF-16, against a plain read() loop that counts the line feeds of the
// same file in the same run; prints the ratios. Then one stretch read
// character by character forward and backward, with the blocks it cost:
// every block should come from the file once per direction.
//
//   encoding_bench [size in MiB (default 1024)] [directory (default /tmp)]
//
// The files are kept for the next run; the first run writes them.

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/sample_text.h"
#include "core/utf8.h"
#include "encoding/text_file.h"
#include "settings/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string EncodeUtf16Le(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    out += char(c & 0xFF);
    out += char((c >> 8) & 0xFF);
  }
  return out;
}

// What any program scanning the file for lines must do at least.
double PlainReadLoop(const std::string& path, int64_t& lineFeeds) {
  const auto start = Clock::now();
  const int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> buffer(1 << 16);
  lineFeeds = 0;
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) lineFeeds += buffer[size_t(i)] == '\n';
  }
  close(fd);
  return Seconds(start);
}

double TextFileLines(const std::string& path, int64_t& lines, int64_t& characters, Westring& kind) {
  const auto start = Clock::now();
  TextFile file;
  if (file.Open(PathFromBytes(path.c_str())) != 0) return -1;
  file.SetKeepNul(false);
  lines = characters = 0;
  int count = 0;
  while (file.ReadLine(1 << 20, count)) {
    ++lines;
    characters += count;
  }
  kind = file.EncodingName();
  return Seconds(start);
}

template <class F>
double Best(int runs, F f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, f());
  return best;
}

void Lines(const char* label, const std::string& path) {
  int64_t lineFeeds = 0, lines = 0, characters = 0;
  Westring kind;
  PlainReadLoop(path, lineFeeds);  // brings the file into the page cache
  const double plain = Best(3, [&] { return PlainReadLoop(path, lineFeeds); });
  const double text = Best(3, [&] { return TextFileLines(path, lines, characters, kind); });
  struct stat st;
  stat(path.c_str(), &st);
  const double mib = double(st.st_size) / (1 << 20);
  printf("%-7s %s: read() %.3f s (%.0f MiB/s, %lld line feeds)   TextFile::ReadLine %.3f s (%.0f MiB/s, %lld lines, "
         "%lld characters)   ratio %.2f\n",
         label, ToUtf8(kind).c_str(), plain, mib / plain, (long long)lineFeeds, text, mib / text, (long long)lines,
         (long long)characters, text / plain);
}

void Characters(const std::string& path, int64_t stretch) {
  TextFile file;
  if (file.Open(PathFromBytes(path.c_str())) != 0) return;
  const int64_t end = std::min(stretch, file.Size());
  const int64_t blocks = (end + CachedFile::kBlockSize - 1) / CachedFile::kBlockSize;
  int64_t chars = 0;
  auto start = Clock::now();
  while (file.Position() < end && file.NextChar() >= 0) ++chars;
  const double forward = Seconds(start);
  const CachedFile::TStats afterForward = file.Stats();
  start = Clock::now();
  while (file.PrevChar() >= 0) {
  }
  const double backward = Seconds(start);
  const CachedFile::TStats s = file.Stats();
  const long long forwardReads = afterForward.ownReads + afterForward.readAheadReads;
  const long long backwardReads = s.ownReads + s.readAheadReads - forwardReads;
  printf("%s by characters over %lld MiB (%lld blocks): forward %.3f s (%.0f Mchar/s), %lld block reads, %lld "
         "taken from the read-ahead; backward %.3f s, %lld block reads, %lld taken from the read-ahead\n",
         ToUtf8(file.EncodingName()).c_str(), (long long)(end >> 20), (long long)blocks, forward, chars / forward / 1e6,
         forwardReads, (long long)afterForward.readAheadHits, backward, backwardReads,
         (long long)(s.readAheadHits - afterForward.readAheadHits));
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t mib = argc > 1 ? atoll(argv[1]) : 1024;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  g_settings.SetDefaults();
  const std::wstring text = SampleText();
  const std::string utf8 = ToUtf8(Westring(text.c_str())).c_str();
  const std::string utf16 = EncodeUtf16Le(text);
  const std::string utf8Path = dir + "/vkl_encoding_bench_utf8.txt";
  const std::string utf16Path = dir + "/vkl_encoding_bench_utf16.txt";
  // Whole chunks, so that the files end with a line feed and UTF-16 stays
  // aligned.
  const int64_t size = mib << 20;
  if (!MakeFile(utf8Path, utf8, size / int64_t(utf8.size()) * int64_t(utf8.size())) ||
      !MakeFile(utf16Path, utf16, size / int64_t(utf16.size()) * int64_t(utf16.size()))) {
    perror("writing the test files");
    return 1;
  }
  Lines("UTF-8", utf8Path);
  Lines("UTF-16", utf16Path);
  Characters(utf8Path, int64_t(64) << 20);
  Characters(utf16Path, int64_t(64) << 20);
  return 0;
}
