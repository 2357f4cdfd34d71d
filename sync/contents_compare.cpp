#include "sync/contents_compare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "console/console.h"
#include "console/operation_state.h"
#include "core/error_text.h"
#include "core/utf8.h"
#include "fileops/prompts.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/progress_indicator.h"
#include "ui/static_text.h"

namespace {

// Many small files compare in far less time than a frame: the bar is drawn
// at most this often.
constexpr double kRedrawSeconds = 0.05;

constexpr int kTextIndex = 0;
constexpr int kBarIndex = 1;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class FileHolder {
 public:
  explicit FileHolder(int fd) noexcept : fd_(fd) {}
  ~FileHolder() {
    if (fd_ >= 0) close(fd_);
  }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  int Get() const noexcept { return fd_; }

 private:
  int fd_;
};

// Fills buffer with up to size bytes, fewer only at the end of the file
// (a pipe or a network file system may return less per read). The count,
// or -errno.
int ReadBlock(int fd, char* buffer, int size) {
  int got = 0;
  while (got < size) {
    const ssize_t n = read(fd, buffer + got, size_t(size - got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    if (n == 0) break;
    got += int(n);
  }
  return got;
}

int ShowError(int error, const Westring& path) {
  AskFileOps(FromUtf8(ErrorText(error)), path, kAnswersOk, true);
  return -1;
}

int OpenForReading(const Westring& path) {
  return open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

CContentsComparer::CContentsComparer()
    // One byte more than a block, as room for a terminator that a reader
    // of the buffer might want.
    : first_(new char[kBlockSize + 1]), second_(new char[kBlockSize + 1]) {}

CContentsComparer::~CContentsComparer() {
  // Putting back what the window covered needs the console.
  if (!g_console) (void)window_.release();
}

void CContentsComparer::ShowDirectory(const Westring& file) {
  if (!g_console) return;
  const Westring directory = file.DirectoryPart().IsEmpty() ? Westring(L"/") : file.DirectoryPart();
  if (!window_) {
    window_.reset(new Dialog(kWindowWidth, kWindowHeight, Colour(kColourMessages), Westring(L"Comparing")));
    window_->Add<StaticText>(1, 1, Westring());
    window_->Add<ProgressIndicator>(1, 2, kBarWidth, &fraction_);
    window_->Show();
    drawnCells_ = -1;
  }
  if (!shownDirectory_.EqualsExact(directory)) {
    shownDirectory_ = directory;
    static_cast<StaticText*>(window_->Element(kTextIndex))->SetText(ShortenMiddle(directory, kBarWidth));
  }
}

void CContentsComparer::ShowProgress(uint64_t done, uint64_t total, bool force) {
  if (!window_) return;
  fraction_ = total > 0 ? double(done) / double(total) : 1.0;
  const int cells = ProgressIndicator::FilledCells(kBarWidth, fraction_);
  if (cells == drawnCells_) return;
  const double now = Now();
  if (!force && now - drawnAt_ < kRedrawSeconds) return;
  ScreenUpdate update;
  window_->Redraw(kBarIndex);
  drawnCells_ = cells;
  drawnAt_ = now;
}

int CContentsComparer::Compare(const Westring& first, const Westring& second) {
  ShowDirectory(first);
  FileHolder a(OpenForReading(first));
  if (a.Get() < 0) return ShowError(errno, first);
  FileHolder b(OpenForReading(second));
  if (b.Get() < 0) return ShowError(errno, second);
  posix_fadvise(a.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  posix_fadvise(b.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  struct stat status;
  const uint64_t total = fstat(a.Get(), &status) == 0 && status.st_size > 0 ? uint64_t(status.st_size) : 0;
  ShowProgress(0, total, drawnCells_ < 0);

  uint64_t done = 0;
  for (;;) {
    const int n1 = ReadBlock(a.Get(), first_.get(), kBlockSize);
    if (n1 < 0) return ShowError(-n1, first);
    const int n2 = ReadBlock(b.Get(), second_.get(), kBlockSize);
    if (n2 < 0) return ShowError(-n2, second);
    // A second file that goes on after the first has ended is different
    // too, not only one that ends first.
    if (n1 != n2) return 1;
    if (n1 == 0) return 0;
    if (std::memcmp(first_.get(), second_.get(), size_t(n1)) != 0) return 1;
    done += uint64_t(n1);
    ShowProgress(done, total, false);
    if (EscapePressed()) return -1;
  }
}

int CompareFileContents(const Westring& first, const Westring& second) {
  CContentsComparer comparer;
  return comparer.Compare(first, second);
}
