// Sequential byte streams for the archive readers: one over a file opened
// for random access, and filters that decompress another stream on the
// fly (archive/streams_filters.h). Failures are a false result and the
// stream's error record, never an exception.
#pragma once

#include <cstdint>

#include "core/estring.h"

class CRandomFile;

enum StreamErrorKind : int32_t {
  kStreamErrorNone = 0,
  kStreamErrorFile = 1,
  kStreamErrorDecompression = 2,
};

struct StreamError {
  int32_t kind = kStreamErrorNone;
  // The system's error number; 0 when none (a decompression error, or the
  // end of a file reached).
  int32_t number = 0;
  // The system's text for number; "Decompression error"; "End of file".
  Estring message;

  bool IsSet() const noexcept { return kind != kStreamErrorNone; }
};

class IStreamRead {
 public:
  virtual ~IStreamRead() = default;

  // Reads up to count bytes and sets count to the bytes delivered. False on
  // a failure (the error record says which) and also when a filter has
  // already delivered its last byte (the record then stays empty).
  virtual bool Read(void* buffer, int& count) = 0;
  // Read until count bytes have arrived, one after the other in buffer;
  // false when a Read fails first. A count of 0 or less succeeds at once.
  virtual bool ReadExact(void* buffer, int count) = 0;
  // Moves forward without delivering the bytes. A count of 0 or less
  // succeeds at once.
  virtual bool Skip(int64_t count) = 0;
  virtual const StreamError& GetError() const = 0;
};

// The error record and ReadExact for streams that read a file.
class CStreamReadBase : public IStreamRead {
 public:
  bool ReadExact(void* buffer, int count) override;
  const StreamError& GetError() const override { return error_; }

 protected:
  void SetError(int32_t kind, int32_t number, const Estring& message);
  StreamError error_;
};

// A stream over a CRandomFile (not owned), starting at the file's position
// and moving it.
class CRandomFileStreamRead : public CStreamReadBase {
 public:
  explicit CRandomFileStreamRead(CRandomFile& file) : file_(file) {}

  // Nothing read at the end of the file is a failure ("End of file").
  bool Read(void* buffer, int& count) override;
  // Succeeds when the new position is within the file (its end included);
  // beyond it the position stays and the stream fails.
  bool Skip(int64_t count) override;

 private:
  CRandomFile& file_;
};

class IStreamReadFilter : public IStreamRead {
 public:
  // Where the compressed input comes from; not owned.
  virtual void SetSource(IStreamRead* source) = 0;
};

class CStreamReadFilterBase : public IStreamReadFilter {
 public:
  static constexpr int kSkipPiece = 4096;

  bool ReadExact(void* buffer, int count) override;
  const StreamError& GetError() const override { return error_; }
  void SetSource(IStreamRead* source) override { source_ = source; }
  // Reads and discards, at most kSkipPiece bytes at a time.
  bool Skip(int64_t count) override;

 protected:
  explicit CStreamReadFilterBase(IStreamRead* source) : source_(source) {}

  IStreamRead* source_;
  StreamError error_;
};

// The loop of ReadExact over any stream's Read; a Read that reports
// success without a byte counts as a failure, so that it cannot spin.
bool ReadExactFrom(IStreamRead& stream, void* buffer, int count);
