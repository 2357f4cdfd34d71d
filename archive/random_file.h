// A regular file opened for reading at any offset, with a one-window read
// cache: archive readers walk small headers one after the other, and a
// system call per header would cost more than the parsing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/time.h"
#include "core/westring.h"

class CRandomFile {
 public:
  static constexpr size_t kWindowSize = 65536;

  CRandomFile() = default;
  ~CRandomFile();
  CRandomFile(const CRandomFile&) = delete;
  CRandomFile& operator=(const CRandomFile&) = delete;

  // 0, or an errno value. Anything but a regular file is refused with
  // EINVAL before a byte is read: a FIFO or a device could block forever.
  int Open(const Westring& path);
  void Close() noexcept;
  bool IsOpen() const noexcept { return fd_ >= 0; }

  // Taken when the file was opened.
  uint64_t Size() const noexcept { return size_; }
  Timestamp ModificationTime() const noexcept { return mtime_; }

  uint64_t Position() const noexcept { return position_; }
  // Any position, even past the end (reads there deliver nothing).
  void Seek(uint64_t position) noexcept { position_ = position; }

  // Up to count bytes at the position, which advances by what was read.
  // The bytes read, 0 at the end of the file, -1 on an error (LastError).
  int64_t Read(void* buffer, size_t count) noexcept;
  // The same at offset; the position stays.
  int64_t ReadAt(uint64_t offset, void* buffer, size_t count) noexcept;
  // Exactly count bytes at offset, or false.
  bool ReadExactAt(uint64_t offset, void* buffer, size_t count) noexcept {
    return ReadAt(offset, buffer, count) == int64_t(count);
  }

  // The errno of the last failed read; 0 when none failed.
  int LastError() const noexcept { return error_; }

 private:
  int64_t Fill(uint64_t offset) noexcept;

  int fd_ = -1;
  uint64_t size_ = 0;
  Timestamp mtime_{0, 0};
  uint64_t position_ = 0;
  int error_ = 0;
  // The cached window: bytes [windowStart_, windowStart_ + windowLength_).
  std::unique_ptr<unsigned char[]> window_;
  uint64_t windowStart_ = 0;
  size_t windowLength_ = 0;
};
