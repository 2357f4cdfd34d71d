/*
 * Builds frames of the remote console protocol and hands each one whole to a byte sink. The Send
 * methods encode into a fresh string and pass it to SendEncoded. SendEncoded holds lock_ across a
 * single WriteBytes call, so frames from two threads never interleave. CFdFrameWriter writes until
 * all bytes are out or an error occurs. CQueuedFrameWriter never blocks: it keeps what the
 * descriptor refuses in queue_ under queueLock_ and signals a wake pipe, so the poll loop can call
 * Drain once the descriptor is writable.
 */
#include "console/remote/frame_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "console/remote/frame_parser.h"

namespace {

void EncodeParameters(Estring& out, const CParameterList& parameters) {
  // The count is cut to 16 bits; each parameter then appends its own type, length and value.
  AppendU16(out, uint16_t(parameters.Count()));
  for (int i = 0; i < parameters.Count(); ++i) parameters.At(i)->Encode(out);
}

}  // namespace

void CFrameWriter::EncodeRequest(Estring& out, uint16_t id, const CParameterList& parameters) {
  AppendU16(out, CFrameParser::kRequestMarker);
  AppendU16(out, id);
  EncodeParameters(out, parameters);
}

void CFrameWriter::EncodeReply(Estring& out, const CParameterList& parameters) {
  AppendU16(out, CFrameParser::kRequestMarker);
  EncodeParameters(out, parameters);
}

void CFrameWriter::EncodeEvent(Estring& out, const CParameterList& parameters) {
  AppendU16(out, CFrameParser::kEventMarker);
  EncodeParameters(out, parameters);
}

bool CFrameWriter::SendEncoded(const Estring& frames) {
  lock_.Lock();
  const bool ok = WriteBytes(frames.c_str(), frames.Length());
  lock_.Unlock();
  return ok;
}

void CFrameWriter::SendRequest(uint16_t id, const CParameterList& parameters) {
  Estring frame;
  EncodeRequest(frame, id, parameters);
  SendEncoded(frame);
}

void CFrameWriter::SendReply(const CParameterList& parameters) {
  Estring frame;
  EncodeReply(frame, parameters);
  SendEncoded(frame);
}

void CFrameWriter::SendEvent(const CParameterList& parameters) {
  Estring frame;
  EncodeEvent(frame, parameters);
  SendEncoded(frame);
}

// Failure is sticky: once failed_ is set, later frames are refused without a write, so no frame
// follows the bytes of one cut short.
bool CFdFrameWriter::WriteBytes(const char* bytes, int count) {
  if (failed_) return false;
  while (count > 0) {
    const ssize_t n = write(fd_, bytes, size_t(count));
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return false;
    }
    bytes += n;
    count -= int(n);
  }
  return true;
}

CQueuedFrameWriter::CQueuedFrameWriter(int fd) : fd_(fd) {
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

CQueuedFrameWriter::~CQueuedFrameWriter() {
  for (int fd : wake_)
    if (fd >= 0) close(fd);
}

size_t CQueuedFrameWriter::Queued() const {
  std::lock_guard<std::mutex> hold(queueLock_);
  return queue_.size() - sent_;
}

bool CQueuedFrameWriter::Failed() const {
  std::lock_guard<std::mutex> hold(queueLock_);
  return failed_;
}

void CQueuedFrameWriter::WriteQueued() {
  // Short writes advance sent_. EAGAIN leaves the rest queued for the next Drain, while any other
  // error marks the writer failed.
  while (!failed_ && sent_ < queue_.size()) {
    const ssize_t n = write(fd_, queue_.data() + sent_, queue_.size() - sent_);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) failed_ = true;
      break;
    }
    sent_ += size_t(n);
  }
  // Compaction example: with 100 bytes queued and 60 sent, the 60 are erased at once; with 40 sent
  // they stay until more than half is out.
  if (failed_ || sent_ == queue_.size()) {
    queue_.clear();
    sent_ = 0;
  } else if (sent_ > queue_.size() / 2) {
    queue_.erase(0, sent_);
    sent_ = 0;
  }
}

bool CQueuedFrameWriter::Drain() {
  std::lock_guard<std::mutex> hold(queueLock_);
  WriteQueued();
  return !failed_;
}

void CQueuedFrameWriter::ClearWake() {
  char buffer[64];
  while (wake_[0] >= 0 && read(wake_[0], buffer, sizeof buffer) > 0) {
  }
}

bool CQueuedFrameWriter::WriteBytes(const char* bytes, int count) {
  std::lock_guard<std::mutex> hold(queueLock_);
  if (failed_) return false;
  // Behind what waits already, so that frames stay in order.
  queue_.append(bytes, size_t(count));
  WriteQueued();
  // The byte only tells a poll loop that bytes remain. If the pipe is full the write fails, but
  // its read end is then already readable.
  if (!failed_ && sent_ < queue_.size() && wake_[1] >= 0) {
    const char wake = 1;
    ssize_t ignored = write(wake_[1], &wake, 1);
    (void)ignored;
  }
  return !failed_;
}
