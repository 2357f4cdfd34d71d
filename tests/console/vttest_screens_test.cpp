// vttest (Debian's VT100 test program) run on a real pseudo-terminal and
// drawn by the emulator on a headless console of 80x24: the screens of its
// cursor-movement and screen-feature tests are compared with golden files
// in tests/console/data/vttest, each checked against what vttest says the
// screen should show. VKL_VTTEST_WRITE=1 writes the screens there instead.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/pty_child.h"
#include "core/utf8.h"
#include "tests/console/terminal_test_support.h"

namespace {

constexpr const char kVttest[] = "/usr/bin/vttest";
// vttest pauses while it draws some screens: a screen is whole when the
// output has been quiet this long and vttest waits in a read of its
// terminal.
constexpr int kQuietMs = 50;
constexpr int kMaxWaitMs = 10000;
constexpr int kMaxScreens = 30;

std::string GoldenPath(const std::string& name) {
  return std::string(VKL_SOURCE_DIR) + "/tests/console/data/vttest/" + name + ".txt";
}

std::string ScreenText(const CConsole& console) {
  std::string text;
  for (const std::wstring& line : ScreenLines(console)) {
    text += ToUtf8(Westring(line.c_str(), int(line.size()))).c_str();
    text += '\n';
  }
  return text;
}

class Vttest : public ::testing::Test {
 protected:
  Vttest() : console_(std::make_unique<HeadlessDevice>()) {}

  void SetUp() override {
    if (access(kVttest, X_OK) != 0) GTEST_SKIP() << "vttest is not installed";
    console_.SetSize(80, 24);
    ASSERT_TRUE(child_.Open(80, 24));
    // 80 columns at most: this terminal does not switch to 132.
    const ChildArguments arguments({Estring(kVttest), Estring("24x80.80")},
                                   {Estring("TERM=xterm"), Estring("PATH=/usr/bin:/bin")});
    const int onTerminal[3] = {-1, -1, -1};
    ASSERT_TRUE(child_.Start(arguments, false, onTerminal));
    console_.AttachTerminal(CreatePtyTerminal(console_, child_.Master(), TTerminalOptions()));
    write_ = getenv("VKL_VTTEST_WRITE") != nullptr;
  }
  void TearDown() override { console_.DetachTerminal(); }

  // Whether vttest waits in a read of its terminal (as far as the kernel
  // tells; without an answer, yes).
  bool WaitsForInput() const {
    std::ifstream in("/proc/" + std::to_string(child_.Pid()) + "/wchan");
    std::string where;
    std::getline(in, where);
    return where.empty() || where == "0" || where == "wait_woken" || where.find("tty") != std::string::npos;
  }

  // Shows what vttest writes until the screen holds prompt and vttest
  // waits for a key.
  void Settle(const char* prompt) {
    std::vector<pollfd> none;
    const auto output = [this](const char* bytes, int count) {
      console_.Output(bytes, count);
      wrote_ = true;
    };
    for (int waited = 0; waited < kMaxWaitMs; waited += kQuietMs) {
      wrote_ = false;
      if (!child_.Step(none, kQuietMs, output)) return;
      if (!wrote_ && (Shows(prompt) || Shows(kMenu)) && WaitsForInput()) return;
    }
  }
  void Type(const std::string& keys, const char* prompt) {
    ASSERT_EQ(write(child_.Master(), keys.data(), keys.size()), ssize_t(keys.size()));
    Settle(prompt);
  }
  bool Shows(const char* text) { return ScreenText(console_).find(text) != std::string::npos; }

  // Compares the screen with the golden file name (or writes it).
  void Expect(const std::string& name) {
    const std::string screen = ScreenText(console_);
    if (write_) {
      std::ofstream(GoldenPath(name), std::ios::binary) << screen;
      return;
    }
    std::ifstream in(GoldenPath(name), std::ios::binary);
    ASSERT_TRUE(in.good()) << "no golden screen " << name;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(screen, golden.str()) << "screen " << name;
  }

  // Runs menu item, comparing each screen (each waits for Return) until
  // the menu is back; there must be as many screens as golden files.
  void RunMenuItem(const std::string& item, const std::string& prefix) {
    Settle(kMenu);
    ASSERT_TRUE(Shows(kMenu)) << ScreenText(console_);
    Type(item + "\r", kReturn);
    int n = 1;
    for (; n <= kMaxScreens && !Shows(kMenu); ++n) {
      SCOPED_TRACE(prefix + "-" + std::to_string(n));
      Expect(prefix + "-" + std::to_string(n));
      Type("\r", kReturn);
    }
    EXPECT_TRUE(Shows(kMenu)) << ScreenText(console_);
    if (!write_) {
      EXPECT_FALSE(std::ifstream(GoldenPath(prefix + "-" + std::to_string(n))).good()) << "screens missing";
    }
  }

  static constexpr const char* kMenu = "Enter choice number";
  static constexpr const char* kReturn = "RETURN>";

  CConsole console_;
  PtyChild child_;
  bool wrote_ = false;
  bool write_ = false;
};

TEST_F(Vttest, CursorMovements) { RunMenuItem("1", "cursor"); }

TEST_F(Vttest, ScreenFeatures) { RunMenuItem("2", "screen"); }

}  // namespace
