/*
 * Tests the progress windows shown while a directory or a file is read. A worker thread waits
 * first 1000 ms and then 250 ms between updates, and draws a window only after the first wait
 * times out. ScriptedWait replaces the clock so that the number of timeouts is fixed. The tests
 * read the window's cells back from the console to check its text, spinner and bar. Destroying the
 * progress object must leave the screen blank.
 */
#include "panels/read_progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_device.h"
#include "settings/settings.h"
#include "tests/support/console_test.h"
#include "ui/dialog.h"

namespace {

// A clock for the worker thread: it answers "time ran out" a given number
// of times, then "the work is done", and records what it was asked.
class ScriptedWait {
 public:
  explicit ScriptedWait(int timeouts) : timeouts_(timeouts) {}
  // Each call records the requested timeout and reports the work done once it has been called more
  // than timeouts times. ScriptedWait(3) therefore times out three times and finishes on the
  // fourth call. The mutex is needed because the worker thread appends to asked_ while the test
  // may read it.
  ProgressIndicatorThread::WaitFunction Function() {
    return [this](CEvent& event, uint32_t ms) {
      std::lock_guard<std::mutex> hold(mutex_);
      asked_.push_back(ms);
      return int(asked_.size()) > timeouts_;
    };
  }
  std::vector<uint32_t> Asked() {
    std::lock_guard<std::mutex> hold(mutex_);
    return asked_;
  }

 private:
  int timeouts_;
  std::mutex mutex_;
  std::vector<uint32_t> asked_;
};

class ReadProgressTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    console_.ClearScreen();
  }

  // Reads count characters from one line of the dialog's client area, with column and line taken
  // relative to ClientLeft and ClientTop.
  std::wstring Client(const Dialog& d, int column, int line, int count) const {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += wchar_t(console_.CellAt(d.ClientLeft() + column + i, d.ClientTop() + line).ch);
    return text;
  }
  bool ScreenIsBlank() const {
    for (int line = 0; line < console_.Lines(); ++line)
      for (int column = 0; column < console_.Columns(); ++column)
        if (console_.CellAt(column, line).ch != L' ') return false;
    return true;
  }

};

TEST_F(ReadProgressTest, NothingShowsWhenTheReadEndsWithinASecond) {
  ScriptedWait wait(0);
  std::atomic<int> count{5};
  {
    DirReadProgress progress(wait.Function());
    progress.Start(&count);
    progress.Stop();
    EXPECT_EQ(progress.Window(), nullptr);
  }
  // With zero timeouts, the first 1000 ms wait already ends the work, so no window is ever made.
  EXPECT_EQ(wait.Asked(), (std::vector<uint32_t>{1000}));
  EXPECT_TRUE(ScreenIsBlank());

  // The real clock, stopped at once.
  {
    DirReadProgress progress;
    progress.Start(&count);
    progress.Stop();
    EXPECT_EQ(progress.Window(), nullptr);
  }
  EXPECT_TRUE(ScreenIsBlank());
}

TEST_F(ReadProgressTest, DirectoryWindowAfterASecondThenEveryQuarter) {
  ScriptedWait wait(3);  // 1000, 250, 250 time out; the fourth wait ends it
  std::atomic<int> count{12345};
  auto progress = std::make_unique<DirReadProgress>(wait.Function());
  progress->Start(&count);
  progress->Stop();
  EXPECT_EQ(wait.Asked(), (std::vector<uint32_t>{1000, 250, 250, 250}));
  const Dialog* window = progress->Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Width(), 35);
  EXPECT_EQ(window->Height(), 6);
  EXPECT_EQ(window->Left(), (console_.Columns() - 35) / 2);
  // The window is centred horizontally and sits two lines above the vertical centre.
  EXPECT_EQ(window->Top(), (console_.Lines() - 6) / 2 - 2);
  EXPECT_EQ(Client(*window, 4, 1, 18), L"Reading directory:");
  // Three updates: the spinner's third character.
  EXPECT_EQ(Client(*window, 23, 1, 1), L"|");
  EXPECT_EQ(Client(*window, 4, 2, 12), L"Files: 12345");
  progress.reset();
  EXPECT_TRUE(ScreenIsBlank()) << "the window goes with the object";
}

TEST_F(ReadProgressTest, FileBarShowsTheFraction) {
  struct Case {
    uint64_t done, total;
    int filled;
  } cases[] = {{50, 200, 9}, {0, 0, 0}, {200, 200, 36}};
  // 50 of 200 fills a quarter of the bar, 9 cells. A zero total leaves the bar empty, and a
  // finished read fills all of it.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.done << " of " << c.total);
    ScriptedWait wait(1);
    std::atomic<uint64_t> done{c.done}, total{c.total};
    {
      FileReadProgress progress(wait.Function());
      progress.Start(&done, &total, Westring(L"Reading"));
      progress.Stop();
      const Dialog* window = progress.Window();
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(window->Width(), 40);
      EXPECT_EQ(window->Height(), 5);
      EXPECT_STREQ(window->Title().c_str(), L"Reading");
      const std::wstring bar = Client(*window, 1, 2, FileReadProgress::kBarWidth);
      EXPECT_EQ(bar, std::wstring(size_t(c.filled), L'\u2588') +
                         std::wstring(size_t(FileReadProgress::kBarWidth - c.filled), L'\u2591'));
    }
    EXPECT_TRUE(ScreenIsBlank());
  }
}

}  // namespace
