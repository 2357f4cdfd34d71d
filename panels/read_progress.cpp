#include "panels/read_progress.h"

#include <mutex>
#include <system_error>

#include "console/console.h"
#include "core/estring.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/progress_indicator.h"

namespace {

// Serialises one update with anything else that touches the window (its
// mutex) and with the engine's drawing (the device lock), taken in the
// order a running dialog takes them and released the other way round.
struct UpdateLocks {
  explicit UpdateLocks(Dialog* dialog) {
    if (dialog) window = std::unique_lock<CMutex>(dialog->Mutex());
    if (g_console) device = std::unique_lock<ConsoleDevice>(*g_console->Device());
  }
  std::unique_lock<CMutex> window;
  std::unique_lock<ConsoleDevice> device;
};

}  // namespace

bool ProgressIndicatorThread::WaitOnEvent(CEvent& event, uint32_t ms) {
  // A wake-up without the flag (spurious) only brings an update forward.
  event.Wait(ms);
  return event.IsSignalled();
}

ProgressIndicatorThread::ProgressIndicatorThread(WaitFunction wait)
    : wait_(wait ? std::move(wait) : WaitFunction(&ProgressIndicatorThread::WaitOnEvent)) {}

ProgressIndicatorThread::~ProgressIndicatorThread() {
  // Normally stopped already; Update is no longer callable here.
  if (thread_.joinable()) {
    done_.Signal();
    thread_.join();
  }
}

void ProgressIndicatorThread::StartThread() {
  if (thread_.joinable()) return;
  done_.Reset();
  try {
    thread_ = std::thread(&ProgressIndicatorThread::Run, this);
  } catch (const std::system_error&) {
    // Out of threads: the work goes on, only without a progress display.
  }
}

void ProgressIndicatorThread::StopThread() {
  if (!thread_.joinable()) return;
  done_.Signal();
  thread_.join();
}

void ProgressIndicatorThread::Run() {
  if (wait_(done_, kFirstShowMs)) return;
  do {
    Update();
  } while (!wait_(done_, kUpdateMs));
}

DirReadProgress::~DirReadProgress() {
  Stop();
  dialog_.reset();
}

void DirReadProgress::Start(const std::atomic<int>* count) {
  count_ = count;
  spin_ = 0;
  StartThread();
}

void DirReadProgress::Stop() { StopThread(); }

void DirReadProgress::Update() {
  // Without a console (a test of the reading alone) there is nothing to show.
  if (!g_console) return;
  UpdateLocks locks(dialog_.get());
  if (!dialog_) {
    dialog_.reset(new Dialog(-1, -3, 35, 6, Colour(kColourMessages)));
    dialog_->Show();
    dialog_->WriteText(4, 1, Westring(L"Reading directory:"));
  }
  dialog_->FillCells(23, 1, 1, kSpinner[spin_], dialog_->Attr());
  spin_ = (spin_ + 1) % 4;
  const int count = count_ ? count_->load(std::memory_order_relaxed) : 0;
  Westring text = Westring(L"Files: ") + Westring(Estring::FromLong(count).c_str());
  // Blanks after the number cover a longer one from before (never shorter, but cheap).
  text.JustifyLeft(dialog_->ClientWidth() - 4);
  dialog_->WriteText(4, 2, text);
}

FileReadProgress::~FileReadProgress() {
  Stop();
  dialog_.reset();
}

void FileReadProgress::Start(const std::atomic<uint64_t>* done, const std::atomic<uint64_t>* total,
                             const Westring& title) {
  done_ = done;
  total_ = total;
  title_ = title;
  fraction_ = 0;
  StartThread();
}

void FileReadProgress::Stop() { StopThread(); }

void FileReadProgress::Update() {
  if (!g_console) return;
  UpdateLocks locks(dialog_.get());
  if (!dialog_) {
    dialog_.reset(new Dialog(-1, -1, 40, 5, Colour(kColourMessages), title_));
    dialog_->Add<ProgressIndicator>(1, 2, kBarWidth, &fraction_);
    dialog_->Show();
  }
  const uint64_t total = total_ ? total_->load(std::memory_order_relaxed) : 0;
  if (total > 0) {
    const uint64_t done = done_ ? done_->load(std::memory_order_relaxed) : 0;
    fraction_ = double(done) / double(total);
  }
  dialog_->Redraw();
}
