// The progress windows of slow reads: "Reading directory:" with a spinner
// and a file count, and a bar for reading one large file. A worker thread
// waits a second before showing anything, so that short reads show nothing,
// then updates four times a second until stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "core/event.h"
#include "core/westring.h"

class Dialog;

class ProgressIndicatorThread {
 public:
  static constexpr uint32_t kFirstShowMs = 1000;
  static constexpr uint32_t kUpdateMs = 250;

  // Waits up to ms on the event; true when it was signalled (the work is
  // done). Tests replace the clock with one of their own.
  using WaitFunction = std::function<bool(CEvent& event, uint32_t ms)>;
  // The real wait on the event; for a null WaitFunction.
  static bool WaitOnEvent(CEvent& event, uint32_t ms);

  explicit ProgressIndicatorThread(WaitFunction wait = nullptr);
  // A derived class stops the thread in its own destructor, while its
  // Update can still be called.
  virtual ~ProgressIndicatorThread();
  ProgressIndicatorThread(const ProgressIndicatorThread&) = delete;
  ProgressIndicatorThread& operator=(const ProgressIndicatorThread&) = delete;

  // Called on the worker thread; the first call creates the window.
  virtual void Update() = 0;

  // The window, once the first update made it; for tests.
  Dialog* Window() const noexcept { return dialog_.get(); }

 protected:
  void StartThread();
  // Signals the event and joins the thread; the window stays until the
  // object is destroyed.
  void StopThread();

  std::unique_ptr<Dialog> dialog_;

 private:
  void Run();

  CEvent done_;
  std::thread thread_;
  WaitFunction wait_;
};

class DirReadProgress : public ProgressIndicatorThread {
 public:
  explicit DirReadProgress(WaitFunction wait = nullptr) : ProgressIndicatorThread(std::move(wait)) {}
  ~DirReadProgress() override;

  // count is the running number of entries read; it must outlive Stop.
  void Start(const std::atomic<int>* count);
  void Stop();
  void Update() override;

  static constexpr wchar_t kSpinner[] = L"-\\|/";

 private:
  const std::atomic<int>* count_ = nullptr;
  int spin_ = 0;
};

class FileReadProgress : public ProgressIndicatorThread {
 public:
  static constexpr int kBarWidth = 36;

  explicit FileReadProgress(WaitFunction wait = nullptr) : ProgressIndicatorThread(std::move(wait)) {}
  ~FileReadProgress() override;

  // done and total are written by the reader; they must outlive Stop.
  void Start(const std::atomic<uint64_t>* done, const std::atomic<uint64_t>* total, const Westring& title);
  void Stop();
  void Update() override;

 private:
  const std::atomic<uint64_t>* done_ = nullptr;
  const std::atomic<uint64_t>* total_ = nullptr;
  Westring title_;
  double fraction_ = 0;  // what the bar shows
};
