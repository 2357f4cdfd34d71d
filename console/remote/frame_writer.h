#pragma once
// Writes whole frames of the remote console protocol. Replies and events
// may come from two threads at once; the lock keeps every frame whole.

#include <cstdint>
#include <mutex>
#include <string>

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

// Frames to a descriptor that must never block the writer: the engine's
// input, which a stalled engine stops reading. What the descriptor does not
// take at once waits in a queue, which the protocol loop drains when poll
// says the descriptor is writable.
class CQueuedFrameWriter : public CFrameWriter {
 public:
  // Makes fd non-blocking; the descriptor stays the caller's to close.
  explicit CQueuedFrameWriter(int fd);
  ~CQueuedFrameWriter() override;
  CQueuedFrameWriter(const CQueuedFrameWriter&) = delete;
  CQueuedFrameWriter& operator=(const CQueuedFrameWriter&) = delete;

  int Fd() const { return fd_; }
  // Bytes waiting for the descriptor.
  size_t Queued() const;
  // Writes what is queued, as far as the descriptor takes it. False once a
  // write has failed (the reader is gone); the queue is then dropped.
  bool Drain();
  bool Failed() const;
  // Readable while frames were queued since the last ClearWake, so that a
  // loop waiting in poll learns that it must wait for POLLOUT too.
  int WakeFd() const { return wake_[0]; }
  void ClearWake();

 protected:
  bool WriteBytes(const char* bytes, int count) override;

 private:
  // Writes from queue_; lock held.
  void WriteQueued();

  int fd_;
  int wake_[2] = {-1, -1};
  mutable std::mutex queueLock_;  // guards queue_, sent_ and failed_: the event pump and the protocol loop both write
  std::string queue_;
  size_t sent_ = 0;  // bytes at the front of queue_ already written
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
