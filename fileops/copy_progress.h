#pragma once
// The progress of one copy or move command: byte counters that the copying
// thread advances, and a window ("Copying" or "Moving") that a thread of
// its own redraws at most every 100 ms, and then only what changed: source
// and destination names, "(n of m)", a bar of full and light-shade blocks,
// and "Time: ... BPS: ... ETA: ...".

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "core/estring.h"
#include "core/event.h"
#include "core/westring.h"

class Win;

// Seconds on the monotonic clock.
double MonotonicSeconds() noexcept;

// The statistics line for elapsed seconds and done of total bytes: elapsed
// as "%d:%02d" (or "%d:%02d:%02d" from an hour on), the rate right-aligned
// in 7 columns (plain up to 1,000,000, then in K up to 100,000 K, then in M)
// and the estimated time left. Empty when nothing is done yet.
Estring FormatProgressStatistics(double elapsed, int64_t done, int64_t total);

class CopyProgress {
 public:
  CopyProgress() = default;
  ~CopyProgress();
  CopyProgress(const CopyProgress&) = delete;
  CopyProgress& operator=(const CopyProgress&) = delete;

  // The command's totals; the statistics count from now.
  void Begin(int64_t totalBytes);

  void AddDone(int64_t bytes) noexcept {
    done_ += bytes;
    dirty_ = true;
  }
  int64_t Done() const noexcept { return done_; }

  // The entry being worked on: names (shortened for the screen), "(number
  // of count)" when count is above 1, and the title. Makes the window (or
  // widens it) and starts the thread.
  void ShowEntry(const Westring& source, const Westring& destination, int number, int count, const Westring& title);
  // The width the names are shortened to (callers that shorten long paths
  // cheaply themselves pass them already this short).
  static int NameWidth();

  // The thread draws once more and ends; the window stays.
  void StopThread();
  void StartThread();
  bool ThreadRunning() const noexcept { return thread_.joinable(); }
  // Stops the thread and takes the window away.
  void Close();

  // What the window shows, for tests.
  Westring SourceText();
  Westring DestinationText();
  Win* Window() noexcept { return window_.get(); }

 private:
  void ThreadMain();
  // Draws what changed since the last draw.
  void Draw();

  std::atomic<int64_t> done_{0};
  std::atomic<int64_t> total_{0};
  std::atomic<double> startTime_{0};
  // Set by the copying thread, cleared by the progress thread.
  std::atomic<bool> dirty_{true};

  // Guards the texts and the window against the two threads.
  std::mutex lock_;
  Westring source_, destination_, countText_, title_;
  std::unique_ptr<Win> window_;
  // What the window shows now; a fresh window shows nothing yet.
  bool windowDrawn_ = false;
  Westring drawnSource_, drawnDestination_, drawnCount_;
  int drawnFilled_ = -1, drawnWidth_ = -1;  // -1: no bar drawn
  Estring drawnStatistics_;

  std::thread thread_;
  CEvent stop_;
};

// Stops a progress thread while a question is on the screen (so that the
// window is not drawn over the question) and starts it again afterwards.
class ProgressPause {
 public:
  explicit ProgressPause(CopyProgress* progress)
      : progress_(progress && progress->ThreadRunning() ? progress : nullptr) {
    if (progress_) progress_->StopThread();
  }
  ~ProgressPause() {
    if (progress_) progress_->StartThread();
  }
  ProgressPause(const ProgressPause&) = delete;
  ProgressPause& operator=(const ProgressPause&) = delete;

 private:
  CopyProgress* progress_;
};
