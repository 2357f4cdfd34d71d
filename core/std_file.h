// StdFile: a buffered file with 64-bit offsets and a sticky error.
//
// Every operation returns the file's state: 0, the errno of the first
// system call that failed, or -1 when a read delivered nothing (the end of
// the file). A failure stays until the file is closed: once a write has
// failed, the file no longer holds what its writer meant, so every later
// read, write, flush and seek does nothing and returns that errno, and
// Close reports it. A sequence of writes is checked once, at Close. The end
// of the file (-1) is no failure: the next read or seek clears it.
#pragma once

#include <cstdint>

#include "core/estring.h"
#include "core/time.h"
#include "core/westring.h"

class StdFile {
 public:
  enum OpenFlags : int {
    kRead = 0x01,
    kWrite = 0x02,        // without kAppend the file is truncated
    kCreate = 0x04,       // create a missing file
    kAppend = 0x08,       // start at the end of the file
    kKeepOnExec = 0x10,   // otherwise the descriptor is closed on exec
    kText = 0x20,         // WriteString writes "\n" as "\r\n"
    kExecutable = 0x40,   // a created file gets 0775 instead of 0664
  };
  static constexpr int kBufferSize = 4096;

  StdFile();
  ~StdFile();
  StdFile(const StdFile&) = delete;
  StdFile& operator=(const StdFile&) = delete;

  // kRead | kWrite opens for both, kWrite alone for writing, anything else
  // for reading. An open file is closed first. 0 or the errno.
  int Open(const Westring& name, int flags);
  // The same with the name's bytes as they are.
  int Open(const char* name, int flags);

  bool IsOpen() const noexcept { return fd_ >= 0; }
  int Error() const noexcept { return error_; }
  const Westring& Name() const noexcept { return name_; }
  bool IsText() const noexcept { return text_; }
  int Descriptor() const noexcept { return fd_; }

  // Up to n bytes; count tells how many came. Returns the error: 0 also at
  // the end of the file.
  int Read(void* buffer, int n, int& count);
  // The same without the count: a short read returns the error too, but a
  // read that delivered nothing (the end of the file) sets the error to -1
  // and returns it.
  int Read(void* buffer, int n);
  // Reads up to a line feed, a NUL byte, the end of the file or size - 1
  // bytes; trailing CR and LF are removed and the line is NUL-terminated.
  // 0 when something was read, -1 at the end of the file, or the errno.
  int ReadLine(char* buffer, int size);
  // The same without a length limit.
  int ReadLine(Estring& line);

  int Write(const void* buffer, int n);
  // In text mode every "\n" is written as "\r\n".
  int WriteString(const char* text);
  int WriteString(const Estring& text) { return WriteString(text.c_str()); }
  // The text and a line end.
  int WriteLine(const char* text);
  int WriteLine(const Estring& text) { return WriteLine(text.c_str()); }

  // Inside the buffered read data only the buffer position moves.
  int Seek(int64_t offset);
  int SeekBy(int64_t delta) { return Seek(Tell() + delta); }
  int64_t Tell() const noexcept;
  // By fstat, after writing out buffered data; -1 on failure.
  int64_t Size();
  int Truncate(int64_t length);
  int ModificationTime(Timestamp& time);
  // The access time stays as it is.
  int SetModificationTime(Timestamp time);
  // Writes out buffered data.
  int Flush();
  // Flushes and closes; returns the first failure since the file was
  // opened (0 also when the end of the file was reached).
  int Close();

  // Test seam: the nth write system call from now on, counted over every
  // StdFile of the process, fails once with error (ENOSPC, EIO), as a full
  // or failing disk would. 0 disarms it. Nothing in the program calls it;
  // tests reach the failure paths of the writers through it.
  static void FailWriteOnce(int nth, int error);

 private:
  enum Direction { kReading = 0, kWriting = 1 };

  int ReadByte();  // the byte, or -1 at the end of the file or on error
  bool SwitchToReading();
  bool SwitchToWriting();
  int Fail();  // a failure: error_ = errno, unless an earlier one stands
  bool Failed() const noexcept { return error_ > 0; }
  void Succeeded() noexcept {  // a call worked: the end-of-file mark goes
    if (error_ < 0) error_ = 0;
  }

  int fd_;                // -1 when closed (0 is a valid descriptor)
  int error_;             // 0, -1 (end of file) or the first errno, sticky
  char buffer_[kBufferSize];
  int pos_;               // next byte in buffer_
  int valid_;             // bytes of buffer_ in use
  Direction direction_;   // what buffer_ holds: read data or unwritten data
  // The kernel's file position: the end of the read data while reading, the
  // place the buffer will be written to while writing.
  int64_t kernelOffset_;
  Westring name_;
  bool text_;
};
