/*
 * Formats the statistics line and runs a progress window for a copy. The copying thread updates
 * atomic counters and sets dirty_, while a separate thread wakes every 100 ms and redraws under
 * lock_ when dirty_ is set. Each redraw writes only the rows whose text differs from what was last
 * drawn. ShowEntry sets the texts, makes or widens the window and starts that thread; StopThread
 * ends the thread, and Close also takes the window away.
 */
#include "fileops/copy_progress.h"

#include <time.h>

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "settings/settings.h"
#include "ui/message_box.h"
#include "ui/win.h"

namespace {

constexpr int kMinContentWidth = 44;
constexpr int kWindowHeight = 9;
constexpr uint32_t kRedrawIntervalMs = 100;
constexpr int kSourceRow = 1, kToRow = 2, kDestinationRow = 3, kCountRow = 4, kBarRow = 5, kStatisticsRow = 6;

Estring FormatDuration(int64_t seconds) {
  // e.g. 125 s gives "2:05", and 3725 s gives "1:02:05".
  if (seconds < 3600) return Estring::Printf("%d:%02d", int(seconds / 60), int(seconds % 60));
  return Estring::Printf("%d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

Estring FormatRate(double rate) {
  // e.g. 500000 B/s prints as "500000", and 5000000 B/s as "4882K".
  if (rate <= 1000000.0) return Estring::Printf("%lld", (long long)rate);
  if (rate / 1024.0 <= 100000.0) return Estring::Printf("%lldK", (long long)(rate / 1024.0));
  return Estring::Printf("%lldM", (long long)(rate / 1048576.0));
}

}  // namespace

double MonotonicSeconds() noexcept {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

Estring FormatProgressStatistics(double elapsed, int64_t done, int64_t total) {
  // Nothing is shown before the first byte, or when elapsed is zero, negative or not finite, which
  // also keeps the divisions below finite.
  if (done <= 0 || !(elapsed > 0) || !std::isfinite(elapsed)) return Estring();
  const double rate = double(done) / elapsed;
  // Extrapolates the average so far: 10 s for 25 of 100 bytes leaves 30 s, and the result is
  // clamped at 0 when done passes total.
  const double remaining = std::max(0.0, elapsed / double(done) * double(total - done));
  return Estring::Printf("Time: %s  BPS: %7s  ETA: %s", FormatDuration(int64_t(elapsed)).c_str(),
                         FormatRate(rate).c_str(), FormatDuration(int64_t(remaining)).c_str());
}

CopyProgress::~CopyProgress() { Close(); }

void CopyProgress::Begin(int64_t totalBytes) {
  total_ = totalBytes;
  done_ = 0;
  startTime_ = MonotonicSeconds();
  dirty_ = true;
}

void CopyProgress::ShowEntry(const Westring& source, const Westring& destination, int number, int count,
                             const Westring& title) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    const int room = NameWidth();
    source_ = ShortenMiddle(source, room);
    destination_ = ShortenMiddle(destination, room);
    countText_ = count > 1 ? Westring(Estring::Printf("(%d of %d)", number, count)) : Westring();
    if (g_console) {
      int content = std::max({kMinContentWidth, source_.Length(), destination_.Length(), countText_.Length()});
      // Rounded up to even, e.g. 45 to 46; the window is rebuilt only when it is narrower than
      // content + 2, so it never shrinks during a command.
      content = (content + 1) / 2 * 2;
      if (!window_ || window_->Width() < content + 2) {
        window_.reset();  // puts back what it covered
        window_.reset(new Win(content + 4, kWindowHeight, Colour(kColourMessages), title, kQuarterUp));
        windowDrawn_ = false;
      } else if (!title_.EqualsExact(title)) {
        window_->SetTitle(title);
      }
    }
    title_ = title;
  }
  // dirty_ is atomic, so it is set outside the lock.
  dirty_ = true;
  if (g_console) StartThread();
}

int CopyProgress::NameWidth() { return g_console ? g_console->Columns() - 10 : 70; }

void CopyProgress::StartThread() {
  // A running thread is left alone, so repeated ShowEntry calls start it only once.
  if (thread_.joinable() || !g_console) return;
  // Clears the signal left by the last StopThread; otherwise the new thread would see it and stop.
  stop_.Reset();
  thread_ = std::thread([this] { ThreadMain(); });
}

void CopyProgress::StopThread() {
  if (!thread_.joinable()) return;
  stop_.Signal();
  thread_.join();
}

void CopyProgress::Close() {
  StopThread();
  std::lock_guard<std::mutex> hold(lock_);
  // Without the console there is nothing to put back, and trying would
  // crash: the window is let go instead.
  if (!g_console) static_cast<void>(window_.release());
  window_.reset();
  windowDrawn_ = false;
}

Westring CopyProgress::SourceText() {
  std::lock_guard<std::mutex> hold(lock_);
  return source_;
}

Westring CopyProgress::DestinationText() {
  std::lock_guard<std::mutex> hold(lock_);
  return destination_;
}

void CopyProgress::ThreadMain() {
  while (true) {
    if (dirty_.exchange(false)) Draw();
    // A return of 0 with the event signalled ends the loop, after one last Draw of the final
    // state.
    if (stop_.Wait(kRedrawIntervalMs) == 0 && stop_.IsSignalled()) {
      Draw();
      return;
    }
  }
}

void CopyProgress::Draw() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!window_ || !g_console) return;
  Win& w = *window_;
  ScreenUpdate batch;
  // A window that was never drawn, or is hidden now, is repainted whole: clearing the caches makes
  // every row compare unequal.
  const bool fresh = !windowDrawn_ || !w.IsShown();
  if (fresh) {
    w.Show();
    w.WriteCentred(kToRow, Westring(L"to"));
    windowDrawn_ = true;
    drawnSource_ = drawnDestination_ = drawnCount_ = Westring();
    drawnFilled_ = drawnWidth_ = -1;
    drawnStatistics_ = Estring();
  }
  const struct {
    int row;
    const Westring& text;
    Westring& drawn;
  } names[] = {{kSourceRow, source_, drawnSource_},
               {kDestinationRow, destination_, drawnDestination_},
               {kCountRow, countText_, drawnCount_}};
  for (const auto& name : names) {
    if (!fresh && name.drawn.EqualsExact(name.text)) continue;
    w.ClearLine(name.row);
    w.WriteCentred(name.row, name.text);
    name.drawn = name.text;
  }

  // The counters are read once, so the bar and the statistics agree within one draw.
  const int64_t done = done_, total = total_;
  const int width = w.ClientWidth() - 3;
  int filled = 0;
  // The 128-bit product keeps done * width from overflowing on large files; e.g. done 50, total
  // 200 and width 40 give 10 filled cells, capped at width.
  if (total > 0 && done > 0) filled = int(std::min<int64_t>(width, int64_t((__int128)done * width / total)));
  if (filled != drawnFilled_ || width != drawnWidth_) {
    w.WriteText(1, kBarRow, Westring(wchar_t(0x2588), filled) + Westring(wchar_t(0x2591), width - filled));
    drawnFilled_ = filled;
    drawnWidth_ = width;
  }

  const double start = startTime_;
  // startTime_ stays 0 until Begin, so no statistics appear before then.
  if (start != 0) {
    Estring text = FormatProgressStatistics(MonotonicSeconds() - start, done, total);
    if (!text.EqualsExact(drawnStatistics_)) {
      drawnStatistics_ = text;
      // Padded to the client width, so a shorter line covers the end of a longer one.
      text.JustifyLeft(w.ClientWidth() - 1);
      w.WriteText(1, kStatisticsRow, Westring(text));
    }
  }
}
