/*
 * Reads a regular file at any offset through one cached window of kWindowSize bytes. Open accepts
 * only regular files and resets the size, time, position and window. ReadAt copies what the window
 * already holds, reads large remainders straight into the caller's buffer, and otherwise refills
 * the window with Fill. Read is ReadAt at position_ and advances it by what came back. Failures
 * leave an errno value in error_.
 */
#include "archive/random_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/utf8.h"

CRandomFile::~CRandomFile() { Close(); }

int CRandomFile::Open(const Westring& path) {
  Close();
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  const int fd = open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // Returns the errno value on failure and 0 on success.
  if (fd < 0) return errno;
  struct stat status;
  if (fstat(fd, &status) != 0) {
    const int code = errno;
    close(fd);
    return code;
  }
  // FIFOs, devices and directories are refused with EINVAL, so the size taken from fstat describes
  // what reads will see.
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return EINVAL;
  }
  fd_ = fd;
  size_ = uint64_t(status.st_size);
  mtime_ = Timestamp{int32_t(status.st_mtim.tv_nsec), int64_t(status.st_mtim.tv_sec)};
  position_ = 0;
  error_ = 0;
  // A zero length drops the previous file's cached bytes while the buffer itself is kept for
  // reuse.
  windowLength_ = 0;
  return 0;
}

void CRandomFile::Close() noexcept {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  windowLength_ = 0;
}

int64_t CRandomFile::Fill(uint64_t offset) noexcept {
  // The buffer is allocated on the first fill. nothrow turns a failed allocation into ENOMEM
  // instead of an exception in a noexcept method.
  if (!window_) {
    window_.reset(new (std::nothrow) unsigned char[kWindowSize]);
    if (!window_) {
      error_ = ENOMEM;
      return -1;
    }
  }
  windowStart_ = offset;
  windowLength_ = 0;
  // The read is retried on EINTR. Near the end of the file the window holds fewer bytes, and none
  // at the end.
  for (;;) {
    const ssize_t got = pread(fd_, window_.get(), kWindowSize, off_t(offset));
    if (got >= 0) {
      windowLength_ = size_t(got);
      return got;
    }
    if (errno != EINTR) {
      error_ = errno;
      return -1;
    }
  }
}

int64_t CRandomFile::ReadAt(uint64_t offset, void* buffer, size_t count) noexcept {
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
  if (count == 0) return 0;
  // Offsets beyond what off_t holds cannot be read; they are past any end.
  if (offset > uint64_t(INT64_MAX) - count) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const uint64_t at = offset + done;
    const size_t want = count - done;
    // Example: with a window starting at 4096 that holds 1000 bytes, a read of 1000 bytes at 4500
    // copies 596 bytes from offset 404. The remaining 404 bytes at 5096 need a fill.
    if (at >= windowStart_ && at < windowStart_ + windowLength_) {
      const size_t from = size_t(at - windowStart_);
      const size_t take = std::min(want, windowLength_ - from);
      std::memcpy(out + done, window_.get() + from, take);
      done += take;
      continue;
    }
    // The window is bypassed only when the remainder is at least a whole window, and its contents
    // stay as they were.
    if (want >= kWindowSize) {
      // Large reads go straight to the caller's buffer.
      const ssize_t got = pread(fd_, out + done, want, off_t(at));
      if (got < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        // When bytes were already copied, their count is returned, and the error shows only in
        // error_.
        return done > 0 ? int64_t(done) : -1;
      }
      if (got == 0) break;
      done += size_t(got);
      continue;
    }
    const int64_t got = Fill(at);
    if (got < 0) return done > 0 ? int64_t(done) : -1;
    // End of file: the bytes copied so far are returned, which may be fewer than count.
    if (got == 0) break;
  }
  return int64_t(done);
}

int64_t CRandomFile::Read(void* buffer, size_t count) noexcept {
  const int64_t got = ReadAt(position_, buffer, count);
  // The position moves only when bytes were read; errors and the end of the file leave it
  // unchanged.
  if (got > 0) position_ += uint64_t(got);
  return got;
}
