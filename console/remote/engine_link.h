#pragma once
// The engine's half of the remote console protocol: requests go out on one
// descriptor (batched between BeginUpdate and EndUpdate), replies and input
// events come in on another, read by a thread of its own.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "console/console_event.h"
#include "console/event_queue.h"
#include "console/remote/frame_parser.h"
#include "console/remote/frame_writer.h"
#include "core/event.h"
#include "core/mutex.h"

class CRemoteEngineLink : private FrameSink {
 public:
  CRemoteEngineLink(int inputFd, int outputFd);
  ~CRemoteEngineLink();
  CRemoteEngineLink(const CRemoteEngineLink&) = delete;
  CRemoteEngineLink& operator=(const CRemoteEngineLink&) = delete;

  // Starts reading; events go to queue (those that arrive earlier wait).
  // A null queue stops the delivery before the queue is destroyed.
  void Start();
  void SetEventQueue(CConsoleEventQueue* queue);

  // Sends hello with this protocol's version; true when the front end
  // accepted it.
  bool Hello();

  // Every call below may come from any thread: the engine's and a progress
  // window's draw at once.

  // Adds a request to the batch.
  void Request(uint16_t id, const CParameterList& parameters);
  // Sends the batch and this request, then waits for its reply (replies
  // come in the order of the queries, so one query waits at a time). False
  // when the link has closed or no reply came in time.
  bool Query(uint16_t id, const CParameterList& parameters, CParameterList& reply);
  // Sends what is batched.
  void Flush();

  bool IsClosed() const { return closed_; }

  // Takes bytes read from the front end: replies are queued for Query,
  // events go to the event queue. The reader thread calls it; a fuzzer may
  // call it directly when no reader runs.
  void Receive(const void* bytes, int count) { parser_.Feed(bytes, count, *this); }

  // Time a query waits for its reply before the link gives up on it.
  static constexpr uint32_t kReplyTimeoutMs = 30000;
  // A batch is sent once it grows past this, so that no write is huge.
  static constexpr int kBatchLimit = 32768;

 private:
  void ReadLoop();
  void OnFrame(TFrame& frame) override;
  void OnText(const char*, int) override {}
  void PutEvent(const TConsoleEvent& event);

  int inputFd_;
  CFdFrameWriter writer_;
  CFrameParser parser_;
  std::thread reader_;
  int wakePipe_[2] = {-1, -1};  // tells the reader to stop

  std::recursive_mutex batchLock_;  // guards batch_, and keeps its frames in order on the wire
  Estring batch_;                   // encoded requests not yet sent, after a BeginUpdate

  std::mutex queryLock_;  // one query at a time: the next reply is its answer

  CMutex lock_;  // guards what follows
  CEvent replyArrived_;
  std::deque<std::unique_ptr<CParameterList>> replies_;
  CConsoleEventQueue* queue_ = nullptr;
  std::vector<TConsoleEvent> early_;
  std::atomic<bool> closed_{false};
};
