// The progress window: its statistics line and what it shows of a copy.

#include <gtest/gtest.h>

#include "fileops/copy_progress.h"
#include "fileops_test_support.h"

namespace {

// Each case gives elapsed seconds, bytes done, bytes in all and the exact line. At 5 s with 1000
// of 3000 done, the rate is 200, and the 2000 bytes left take 10 s. 65.9 s shows as 1:05, and a
// rate under one byte a second shows as 0. 1953K is 2000000/1024 and 190M is 200000000/1048576,
// both cut down. No bytes done, or no time passed, gives an empty line.
TEST(ProgressStatistics, FormatsTimeRateAndEstimate) {
  const struct {
    double elapsed;
    int64_t done, total;
    const char* expected;
  } cases[] = {
      {5, 1000, 3000, "Time: 0:05  BPS:     200  ETA: 0:10"},
      {65.9, 65, 130, "Time: 1:05  BPS:       0  ETA: 1:05"},
      {3725, 3725000000LL, 3725000000LL, "Time: 1:02:05  BPS: 1000000  ETA: 0:00"},
      {1, 999999, 2999997, "Time: 0:01  BPS:  999999  ETA: 0:01"},
      {1, 2000000, 4000000, "Time: 0:01  BPS:   1953K  ETA: 0:01"},
      {1, 102400000, 102400000, "Time: 0:01  BPS: 100000K  ETA: 0:00"},
      {1, 200000000, 400000000, "Time: 0:01  BPS:    190M  ETA: 0:01"},
      {7200, 1, 2, "Time: 2:00:00  BPS:       0  ETA: 2:00:00"},
      {5, 0, 100, ""},
      {0, 100, 100, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_STREQ(FormatProgressStatistics(c.elapsed, c.done, c.total).c_str(), c.expected);
  }
}

class ProgressWindowTest : public FileOpsTest {};

TEST_F(ProgressWindowTest, ShowsNamesCountAndAFullBarAndLeavesNoTrace) {
  // The cells are copied before any window opens so they can be compared with the screen after
  // Close.
  const std::vector<Cell> before(console_.Cells(), console_.Cells() + console_.Columns() * console_.Lines());
  const std::string data = Pattern(1 << 20);
  Write("source.bin", data);
  CopyProgress progress;
  progress.Begin(int64_t(data.size()));
  // The 1 and 2 appear on screen as "(1 of 2)"; 0 is the result the test expects for a finished
  // copy.
  EXPECT_EQ(CopyOneFile(W("source.bin"), W("target.bin"), 1, 2, &progress, nullptr, 0), 0);
  progress.StopThread();
  EXPECT_EQ(progress.Done(), int64_t(data.size()));
  EXPECT_TRUE(ScreenContains(L"Copying"));
  EXPECT_TRUE(ScreenContains(Westring(W("source.bin")).c_str()));
  EXPECT_TRUE(ScreenContains(Westring(W("target.bin")).c_str()));
  EXPECT_TRUE(ScreenContains(L"(1 of 2)"));
  EXPECT_TRUE(ScreenContains(L"Time: "));
  Win* window = progress.Window();
  ASSERT_NE(window, nullptr);
  // The bar starts one column into the client area, on its sixth row, and is three columns
  // narrower than the client width. After the whole file is copied, every cell of it holds the
  // filled character.
  const int width = window->ClientWidth() - 3;
  EXPECT_EQ(Row(window->ClientTop() + 5).substr(size_t(window->ClientLeft()) + 1, size_t(width)),
            std::wstring(size_t(width), wchar_t(0x2588)));

  Write("second.bin", "x");
  // The same window is reused for a move, which shows its own verb and the second count.
  EXPECT_EQ(MoveEntry(W("second.bin"), W("moved.bin"), 2, 2, &progress, nullptr, 0), 0);
  progress.StopThread();
  EXPECT_TRUE(ScreenContains(L"Moving"));
  EXPECT_TRUE(ScreenContains(L"(2 of 2)"));

  progress.Close();
  const std::vector<Cell> after(console_.Cells(), console_.Cells() + console_.Columns() * console_.Lines());
  EXPECT_TRUE(before == after) << "the screen beneath comes back";
}

TEST_F(ProgressWindowTest, AHalfDoneBarIsHalfFull) {
  CopyProgress progress;
  progress.Begin(1000);
  progress.ShowEntry(L"/a", L"/b", 1, 1, L"Copying");
  progress.AddDone(500);
  progress.StopThread();
  Win* window = progress.Window();
  ASSERT_NE(window, nullptr);
  const int width = window->ClientWidth() - 3;
  const std::wstring bar = Row(window->ClientTop() + 5).substr(size_t(window->ClientLeft()) + 1, size_t(width));
  const int filled = int(std::count(bar.begin(), bar.end(), wchar_t(0x2588)));
  // Half of 1000 fills width/2 cells rounded down, for example 20 of a 41-cell bar, and every
  // other cell holds the second character.
  EXPECT_EQ(filled, width / 2);
  EXPECT_EQ(int(std::count(bar.begin(), bar.end(), wchar_t(0x2591))), width - filled);
  EXPECT_FALSE(ScreenContains(L"of 1)")) << "one entry shows no count";
}

}  // namespace
