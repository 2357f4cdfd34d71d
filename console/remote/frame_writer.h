#pragma once
// Writes whole frames of the remote console protocol. Replies and events
// may come from two threads at once; the lock keeps every frame whole.

#include <cstdint>

#include "console/remote/parameters.h"
#include "core/mutex.h"

class CFrameWriter {
 public:
  virtual ~CFrameWriter() = default;

  void SendRequest(uint16_t id, const CParameterList& parameters);
  void SendReply(const CParameterList& parameters);
  void SendEvent(const CParameterList& parameters);

  // The encoded frames, for callers that batch several into one write.
  static void EncodeRequest(Estring& out, uint16_t id, const CParameterList& parameters);
  static void EncodeReply(Estring& out, const CParameterList& parameters);
  static void EncodeEvent(Estring& out, const CParameterList& parameters);

  // Writes bytes already encoded as whole frames, under the lock.
  bool SendEncoded(const Estring& frames);

 protected:
  // Writes all bytes or fails.
  virtual bool WriteBytes(const char* bytes, int count) = 0;

 private:
  CMutex lock_;
};

// Frames to a file descriptor (a pipe).
class CFdFrameWriter : public CFrameWriter {
 public:
  explicit CFdFrameWriter(int fd) : fd_(fd) {}
  bool Failed() const { return failed_; }

 protected:
  bool WriteBytes(const char* bytes, int count) override;

 private:
  int fd_;
  bool failed_ = false;
};

// Frames collected in memory (tests, fuzzing).
class CMemoryFrameWriter : public CFrameWriter {
 public:
  Estring written;

 protected:
  bool WriteBytes(const char* bytes, int count) override {
    written.Append(bytes, count);
    return true;
  }
};
