/*
 * Moves bytes from one descriptor to another in a loop, by copy_file_range when both are regular
 * files and otherwise by read and write through a per-thread buffer. Once the kernel refuses the
 * range copy, the loop stays on the buffer for the rest of the copy. Each pass times its block on
 * the monotonic clock to size the next one, adds the bytes to CopyProgress and checks for
 * cancellation. EIO is retried twice without a word, and the third in a row goes to
 * ReportFileError while the progress thread is paused.
 */
#include "fileops/copy_data.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "console/operation_state.h"
#include "core/write_all.h"
#include "fileops/copy.h"
#include "fileops/copy_progress.h"
#include "fileops/fault_injection.h"
#include "fileops/file_error.h"

namespace fileops {

namespace {

constexpr size_t kBufferBytes = 1 << 20;
constexpr size_t kFirstBlock = 1 << 20;
constexpr size_t kSmallestBlock = 64 << 10;
constexpr size_t kLargestBlock = 64 << 20;
// A block that took less than the first grows, one that took more than the
// second shrinks: each block lasts about 50 ms, on a fast disk and on a
// slow stick alike.
constexpr double kGrowBelow = 0.025, kShrinkAbove = 0.075;
constexpr int kReadRetries = 3;

// Allocated on a thread's first buffered read and kept for that thread's life, so later copies on
// it reuse the same block.
char* Buffer() {
  thread_local std::unique_ptr<char[]> buffer;
  if (!buffer) buffer.reset(new char[kBufferBytes]);
  return buffer.get();
}

// Errors that say "not this way" rather than "the copy failed".
bool RangeUnsupported(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF ||
         error == ETXTBSY || error == EPERM;
}

}  // namespace

int CopyFileData(int in, int out, bool regularFiles, const std::function<Westring()>& shownSource,
                 CopyProgress* progress) {
  bool useRange = regularFiles;
  size_t block = kFirstBlock;
  int64_t copied = 0;
  int readErrors = 0;
  while (true) {
    // The buffer caps a read at kBufferBytes, while copy_file_range may take the whole adaptive
    // block, up to kLargestBlock.
    size_t want = useRange ? block : std::min(block, kBufferBytes);
    // With a write failure armed, the request is trimmed so that copied lands exactly on
    // failWriteAfter; e.g. failWriteAfter 1.5 MiB with 1 MiB done gives want 0.5 MiB, and the next
    // pass returns writeError.
    if (g_fileOpsFaults.failWriteAfter >= 0) {
      const int64_t left = g_fileOpsFaults.failWriteAfter - copied;
      if (left <= 0) return g_fileOpsFaults.writeError;
      want = size_t(std::min<int64_t>(int64_t(want), left));
    }

    const double started = MonotonicSeconds();
    ssize_t n;
    int error = 0;
    if (useRange) {
      n = copy_file_range(in, nullptr, out, nullptr, want, 0);
      // useRange never turns back on, and continue repeats the same block by read and write
      // without counting anything.
      if (n < 0 && RangeUnsupported(errno)) {
        useRange = false;
        continue;
      }
      // Files of /proc and /sys report no size and copy nothing this way.
      if (n == 0 && copied == 0) {
        useRange = false;
        continue;
      }
      if (n < 0) error = errno;
    } else {
      char* buffer = Buffer();
      n = read(in, buffer, want);
      if (n < 0) {
        error = errno;
      } else if (n > 0) {
        const int written = WriteAll(out, buffer, size_t(n));
        if (written != 0) return written;
      }
    }

    // EINTR repeats at once and any error other than EIO ends the copy; EIO counts against
    // kReadRetries, so only the third in a row reaches the user.
    if (n < 0) {
      if (error == EINTR) continue;
      if (error != EIO) return error;
      if (++readErrors < kReadRetries) continue;
      int code = EIO;
      bool retry;
      {
        ProgressPause pause(progress);
        retry = ReportFileError(code, shownSource());
      }
      // A negative code gives -1, matching Cancel; otherwise kResultFailedReported, matching Skip.
      if (!retry) return code < 0 ? -1 : kResultFailedReported;
      readErrors = 0;
      continue;
    }
    readErrors = 0;
    // A zero read is the end of input.
    if (n == 0) return 0;

    copied += n;
    if (progress) progress->AddDone(n);
    if (g_fileOpsFaults.afterBlock) g_fileOpsFaults.afterBlock(copied);
    // Only a full block is timed, since a short one at the end says nothing about speed; e.g. 1
    // MiB in 10 ms doubles the next block, in 100 ms halves it, never below 64 KiB.
    if (size_t(n) == want) {
      const double took = MonotonicSeconds() - started;
      if (took < kGrowBelow)
        block = std::min(block * 2, kLargestBlock);
      else if (took > kShrinkAbove)
        block = std::max(block / 2, kSmallestBlock);
    }
    // Checked after every block, so a cancel acts within about one block's time.
    if (OperationCancelled() || EscapePressed()) return -1;
  }
}

}  // namespace fileops
