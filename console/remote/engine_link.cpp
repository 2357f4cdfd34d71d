/*
 * Runs the engine's side of the link. A reader thread polls the input descriptor and a wake pipe,
 * feeds the bytes to the frame parser, and sorts the frames into event deliveries and queued
 * replies. Requests from any thread go into one batch that opens with BeginUpdate and is closed
 * with EndUpdate when it is flushed: on an explicit Flush, when it grows past the limit, or before
 * a query. Queries run one at a time, flush first, and then poll the reply queue, waiting on
 * replyArrived_ in 100 ms steps. When the input ends, closed_ is set, any waiter is woken and a
 * terminate event is delivered.
 */
#include "console/remote/engine_link.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <unistd.h>

#include "console/remote/request_ids.h"

CRemoteEngineLink::CRemoteEngineLink(int inputFd, int outputFd)
    : inputFd_(inputFd), writer_(outputFd), parser_(CFrameParser::Side::kEngine) {
  // On failure both ends are -1: the reader then polls only the input, and the destructor writes
  // nothing.
  if (pipe(wakePipe_) != 0) wakePipe_[0] = wakePipe_[1] = -1;
}

CRemoteEngineLink::~CRemoteEngineLink() {
  if (wakePipe_[1] >= 0) {
    const char stop = 1;
    // One byte on the wake pipe makes the reader return before the join. The result of the write
    // is not needed.
    ssize_t ignored = write(wakePipe_[1], &stop, 1);
    (void)ignored;
  }
  if (reader_.joinable()) reader_.join();
  for (int fd : wakePipe_)
    if (fd >= 0) close(fd);
}

void CRemoteEngineLink::Start() { reader_ = std::thread(&CRemoteEngineLink::ReadLoop, this); }

void CRemoteEngineLink::SetEventQueue(CConsoleEventQueue* queue) {
  lock_.Lock();
  queue_ = queue;
  if (queue_) {
    // Events that came before any queue existed are delivered first, in arrival order. This
    // happens under the same lock as PutEvent, so later events cannot overtake them.
    for (const TConsoleEvent& e : early_) queue_->Put(e);
    early_.clear();
  }
  lock_.Unlock();
}

void CRemoteEngineLink::PutEvent(const TConsoleEvent& event) {
  lock_.Lock();
  if (queue_)
    queue_->Put(event);
  else
    early_.push_back(event);
  lock_.Unlock();
}

void CRemoteEngineLink::ReadLoop() {
  char buffer[65536];
  for (;;) {
    pollfd fds[2] = {{inputFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    const int ready = poll(fds, wakePipe_[0] >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A wake byte ends the loop at once and skips the closing steps below.
    if (fds[1].revents) return;
    const ssize_t n = read(inputFd_, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    // End of input or a read error closes the link.
    if (n <= 0) break;
    Receive(buffer, int(n));
  }
  // The front end is gone: whatever waits for it must end.
  closed_ = true;
  // This wakes a Query blocked in Wait, so that it sees closed_ and returns false.
  replyArrived_.Signal();
  TConsoleEvent terminate;
  terminate.type = TConsoleEvent::kTerminate;
  PutEvent(terminate);
}

void CRemoteEngineLink::OnFrame(TFrame& frame) {
  if (frame.kind == TFrame::kEvent) {
    int32_t v[6] = {};
    for (int i = 0; i < 6; ++i) frame.params.GetInteger(i, v[i]);
    // An event needs six integers, except a terminate event, which needs only its type. Values
    // that are not read stay 0, because v starts all zero.
    if (frame.params.Count() < 6 && !(frame.params.Count() >= 1 && v[0] == TConsoleEvent::kTerminate)) return;
    TConsoleEvent event;
    event.type = v[0];
    event.key = v[1];
    event.shift = v[2];
    event.column = v[3];
    event.line = v[4];
    event.character = v[5];
    // Event types outside kKey..kTerminate are dropped.
    if (event.type < TConsoleEvent::kKey || event.type > TConsoleEvent::kTerminate) return;
    PutEvent(event);
    return;
  }
  // Any other frame is a reply: its parameters are moved into a new list and queued for the
  // waiting Query.
  auto reply = std::make_unique<CParameterList>();
  while (frame.params.First()) reply->Append(frame.params.DetachCurrent());
  lock_.Lock();
  replies_.push_back(std::move(reply));
  lock_.Unlock();
  replyArrived_.Signal();
}

void CRemoteEngineLink::Request(uint16_t id, const CParameterList& parameters) {
  std::lock_guard<std::recursive_mutex> hold(batchLock_);
  // The first request of a batch is preceded by BeginUpdate, so every batch that is sent is
  // bracketed.
  if (batch_.IsEmpty()) CFrameWriter::EncodeRequest(batch_, kReqBeginUpdate, CParameterList());
  CFrameWriter::EncodeRequest(batch_, id, parameters);
  // Flush takes batchLock_ again, which the recursive mutex allows.
  if (batch_.Length() > kBatchLimit) Flush();
}

void CRemoteEngineLink::Flush() {
  std::lock_guard<std::recursive_mutex> hold(batchLock_);
  if (batch_.IsEmpty()) return;
  CFrameWriter::EncodeRequest(batch_, kReqEndUpdate, CParameterList());
  writer_.SendEncoded(batch_);
  batch_.Clear();
}

bool CRemoteEngineLink::Query(uint16_t id, const CParameterList& parameters, CParameterList& reply) {
  std::lock_guard<std::mutex> query(queryLock_);
  {
    // What was drawn before the query goes out before it.
    std::lock_guard<std::recursive_mutex> hold(batchLock_);
    // This is also done while holding batchLock_, so no request from another thread can slip in
    // between the batch and the query.
    Flush();
    if (closed_) return false;
    writer_.SendRequest(id, parameters);
  }
  uint32_t waited = 0;
  for (;;) {
    lock_.Lock();
    if (!replies_.empty()) {
      std::unique_ptr<CParameterList> first = std::move(replies_.front());
      replies_.pop_front();
      lock_.Unlock();
      reply.FreeAll();
      while (first->First()) reply.Append(first->DetachCurrent());
      return true;
    }
    // The reset happens under lock_ after the queue was found empty. A Signal from OnFrame, which
    // pushes under lock_, therefore comes after the reset and is not lost.
    replyArrived_.Reset();
    lock_.Unlock();
    // waited grows by 100 per wait, so the timeout allows about 300 waits. A closed link gives up
    // without printing anything.
    if (closed_ || waited >= kReplyTimeoutMs) {
      if (!closed_) fprintf(stderr, "vo-dovozo: no reply from the front end to request %d\n", id);
      return false;
    }
    replyArrived_.Wait(100);
    waited += 100;
  }
}

bool CRemoteEngineLink::Hello() {
  CParameterList hello, reply;
  hello.AddInteger(kProtocolVersion);
  int32_t accepted = 0;
  // True only when the first integer of the reply is 1.
  return Query(kReqHello, hello, reply) && reply.GetInteger(0, accepted) && accepted == 1;
}
