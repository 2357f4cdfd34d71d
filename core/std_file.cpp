/*
 * Buffers a POSIX descriptor through one buffer that serves one direction at a time. Read and
 * Write switch direction first, flushing pending writes or seeking the kernel back to the logical
 * position. kernelOffset_ tracks where the kernel stands, so that Tell, Seek and Truncate can
 * combine it with pos_ and valid_. error_ keeps the first failure's errno and most calls return
 * it.
 */
#include "core/std_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/utf8.h"

namespace {

// The test seam: write calls left before the one that fails (0: none
// armed), and the errno it fails with.
std::atomic<int> g_writesBeforeFault{0};
std::atomic<int> g_faultError{0};

ssize_t WriteOnce(int fd, const void* data, size_t size) {
  // The relaxed load skips the decrement while no fault is armed; with nth 3, the third call sees
  // fetch_sub return 1 and fails with the chosen errno.
  if (g_writesBeforeFault.load(std::memory_order_relaxed) > 0 && g_writesBeforeFault.fetch_sub(1) == 1) {
    errno = g_faultError.load();
    return -1;
  }
  return write(fd, data, size);
}

}  // namespace

void StdFile::FailWriteOnce(int nth, int error) {
  g_faultError = error;
  g_writesBeforeFault = nth > 0 ? nth : 0;
}

StdFile::StdFile()
    : fd_(-1), error_(0), pos_(0), valid_(0), direction_(kReading), kernelOffset_(0), text_(false) {}

StdFile::~StdFile() {
  Close();
}

int StdFile::Fail() {
  // Only the first errno is kept, so a later failing call cannot hide the cause.
  if (!Failed()) error_ = errno;
  return error_;
}

int StdFile::Open(const Westring& name, int flags) {
  int result = Open(ToUtf8(name).c_str(), flags);
  name_ = name;
  return result;
}

int StdFile::Open(const char* name, int flags) {
  if (IsOpen()) Close();
  error_ = 0;
  name_ = FromUtf8(Estring(name));
  text_ = (flags & kText) != 0;
  pos_ = valid_ = 0;
  direction_ = kReading;
  kernelOffset_ = 0;

  int mode;
  if ((flags & (kRead | kWrite)) == (kRead | kWrite))
    mode = O_RDWR;
  else if (flags & kWrite)
    mode = O_WRONLY;
  else
    mode = O_RDONLY;
  // Writing without kAppend empties the file on open; with kAppend the contents stay and the
  // position moves to the end below.
  if ((flags & kWrite) && !(flags & kAppend)) mode |= O_TRUNC;
  if (flags & kCreate) mode |= O_CREAT;
  if (!(flags & kKeepOnExec)) mode |= O_CLOEXEC;
  // The permission applies only when kCreate creates the file, and the process umask still reduces
  // it.
  mode_t permission = (flags & kExecutable) ? 0775 : 0664;

  int fd;
  do fd = open64(name ? name : "", mode, permission);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return Fail();
  fd_ = fd;
  if (flags & kAppend) {
    off64_t end = lseek64(fd_, 0, SEEK_END);
    if (end < 0) return Fail();
    // The kernel is now at the end, so Tell reports the file size until the first Seek.
    kernelOffset_ = end;
  }
  return 0;
}

int StdFile::Flush() {
  // There is nothing to write outside writing mode or with an empty buffer; after a failure the
  // buffer is not retried.
  if (Failed() || direction_ != kWriting || valid_ == 0) return error_;
  int done = 0;
  while (done < valid_) {
    ssize_t written = WriteOnce(fd_, buffer_ + done, static_cast<size_t>(valid_ - done));
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail();
      break;
    }
    done += static_cast<int>(written);
  }
  // kernelOffset_ advances only by accepted bytes: if 4096 of 6000 went out before a failure, 1904
  // stay buffered.
  kernelOffset_ += done;
  // What could not be written stays in the buffer, so that Tell still
  // counts it; the failure keeps anything more from being written after it.
  std::memmove(buffer_, buffer_ + done, static_cast<size_t>(valid_ - done));
  valid_ -= done;
  pos_ = valid_;
  return error_;
}

bool StdFile::SwitchToReading() {
  if (Failed()) return false;
  if (direction_ == kReading) return true;
  if (Flush() != 0) return false;
  direction_ = kReading;
  pos_ = valid_ = 0;
  return true;
}

bool StdFile::SwitchToWriting() {
  if (Failed()) return false;
  Succeeded();
  if (direction_ == kWriting) return true;
  int64_t logical = Tell();
  // The kernel is at the end of the read data; move it back to where the
  // caller has read to.
  if (logical != kernelOffset_) {
    if (lseek64(fd_, logical, SEEK_SET) < 0) {
      Fail();
      return false;
    }
    kernelOffset_ = logical;
  }
  direction_ = kWriting;
  pos_ = valid_ = 0;
  return true;
}

int StdFile::Read(void* buffer, int n, int& count) {
  count = 0;
  if (!SwitchToReading()) return error_;
  char* to = static_cast<char*>(buffer);
  while (count < n) {
    // An empty buffer is refilled with one read of up to kBufferSize bytes; a read of 0 is end of
    // file and leaves count short of n.
    if (pos_ == valid_) {
      ssize_t got;
      do got = read(fd_, buffer_, kBufferSize);
      while (got < 0 && errno == EINTR);
      if (got < 0) {
        Fail();
        break;
      }
      Succeeded();
      pos_ = 0;
      valid_ = static_cast<int>(got);
      kernelOffset_ += got;
      if (got == 0) break;
    }
    int take = valid_ - pos_;
    if (take > n - count) take = n - count;
    std::memcpy(to + count, buffer_ + pos_, static_cast<size_t>(take));
    pos_ += take;
    count += take;
  }
  return error_;
}

int StdFile::Read(void* buffer, int n) {
  int count;
  Read(buffer, n, count);
  // Unlike the counting overload, getting no byte for a nonempty request sets error_ to -1; a
  // short but nonempty read still returns 0.
  if (count == 0 && n > 0 && error_ == 0) error_ = -1;
  return error_;
}

int StdFile::ReadByte() {
  unsigned char c;
  int count;
  Read(&c, 1, count);
  return count == 1 ? c : -1;
}

int StdFile::ReadLine(char* buffer, int size) {
  if (size <= 0) return error_;
  int length = 0;
  bool any = false;
  // At most size - 1 bytes are stored, leaving room for the terminator; a longer line is split,
  // and the next call reads the rest.
  while (length < size - 1) {
    int c = ReadByte();
    if (c < 0) break;
    any = true;
    if (c == '\n' || c == 0) break;
    buffer[length++] = static_cast<char>(c);
  }
  while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n')) --length;
  buffer[length] = 0;
  // An empty line still counts as read; only a call that got no byte at all reports -1.
  if (!any && error_ == 0) error_ = -1;
  return error_;
}

int StdFile::ReadLine(Estring& line) {
  line.Clear();
  bool any = false;
  for (;;) {
    int c = ReadByte();
    if (c < 0) break;
    any = true;
    if (c == '\n' || c == 0) break;
    line.Append(static_cast<char>(c));
  }
  int length = line.Length();
  while (length > 0 && (line.c_str()[length - 1] == '\r' || line.c_str()[length - 1] == '\n')) --length;
  line.Truncate(length);
  if (!any && error_ == 0) error_ = -1;
  return error_;
}

int StdFile::Write(const void* buffer, int n) {
  if (!SwitchToWriting()) return error_;
  const char* from = static_cast<const char*>(buffer);
  while (n > 0) {
    int take = kBufferSize - valid_;
    if (take > n) take = n;
    std::memcpy(buffer_ + valid_, from, static_cast<size_t>(take));
    valid_ += take;
    pos_ = valid_;
    from += take;
    n -= take;
    // A full buffer is flushed before more is copied; a flush failure stops the copy and leaves
    // the remaining bytes unwritten.
    if (valid_ == kBufferSize && Flush() != 0) break;
  }
  return error_;
}

int StdFile::WriteString(const char* text) {
  if (!text) return error_;
  // In text mode each LF is written as CR LF: a, LF, b goes out as a, CR, LF, b.
  if (!text_) return Write(text, static_cast<int>(std::strlen(text)));
  const char* start = text;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      Write(start, static_cast<int>(p - start));
      Write("\r\n", 2);
      start = p + 1;
    }
  }
  return Write(start, static_cast<int>(std::strlen(start)));
}

int StdFile::WriteLine(const char* text) {
  WriteString(text);
  return WriteString("\n");
}

int64_t StdFile::Tell() const noexcept {
  // Writing: the kernel holds everything before the buffer, so 100 flushed plus 20 buffered gives
  // 120. Reading: the buffer ends at the kernel offset, so kernel 4096, valid 4096, pos 10 gives
  // 10.
  if (direction_ == kWriting) return kernelOffset_ + pos_;
  return kernelOffset_ - valid_ + pos_;
}

int StdFile::Seek(int64_t offset) {
  if (Failed()) return error_;
  // A target inside the read buffer only moves pos_, with no system call: after reading 4096 bytes
  // from 0, Seek(100) sets pos_ to 100.
  if (direction_ == kReading && offset >= kernelOffset_ - valid_ && offset <= kernelOffset_) {
    pos_ = static_cast<int>(offset - (kernelOffset_ - valid_));
    Succeeded();
    return error_;
  }
  if (direction_ == kWriting && Flush() != 0) return error_;
  if (lseek64(fd_, offset, SEEK_SET) < 0) return Fail();
  Succeeded();
  kernelOffset_ = offset;
  direction_ = kReading;
  pos_ = valid_ = 0;
  return error_;
}

int64_t StdFile::Size() {
  if (direction_ == kWriting) Flush();
  struct stat64 status;
  if (fstat64(fd_, &status) != 0) {
    Fail();
    return -1;
  }
  return status.st_size;
}

int StdFile::Truncate(int64_t length) {
  if (Failed()) return error_;
  if (direction_ == kWriting && Flush() != 0) return error_;
  // Read data past the new end must not be served from the buffer.
  int64_t position = Tell();
  if (ftruncate64(fd_, length) != 0) return Fail();
  if (direction_ == kReading && valid_ > 0) {
    // The kernel stood at the end of the buffered data; it is moved to the logical position and
    // the buffer is dropped, so later reads see the truncated file.
    if (lseek64(fd_, position, SEEK_SET) < 0) return Fail();
    kernelOffset_ = position;
    pos_ = valid_ = 0;
  }
  return error_;
}

int StdFile::ModificationTime(Timestamp& time) {
  struct stat64 status;
  if (fstat64(fd_, &status) != 0) return Fail();
  time = Timestamp{static_cast<int32_t>(status.st_mtim.tv_nsec), static_cast<int64_t>(status.st_mtim.tv_sec)};
  return Failed() ? error_ : 0;
}

int StdFile::SetModificationTime(Timestamp time) {
  if (Failed()) return error_;
  // Data written later would move the time again.
  if (direction_ == kWriting && Flush() != 0) return error_;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(time.seconds);
  times[1].tv_nsec = time.nanoseconds;
  if (futimens(fd_, times) != 0) return Fail();
  return 0;
}

int StdFile::Close() {
  if (!IsOpen()) return error_;
  Flush();
  if (close(fd_) != 0) Fail();
  // The end of the file is no failure of the file.
  const int result = Failed() ? error_ : 0;
  fd_ = -1;
  pos_ = valid_ = 0;
  direction_ = kReading;
  kernelOffset_ = 0;
  // Setting error_ to the result also clears an end-of-file mark, while a failure stays readable
  // after Close.
  error_ = result;
  return result;
}
