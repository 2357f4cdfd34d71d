// The engine's console device over a real link: an engine console in this
// process draws through CRemoteEngineLink and pipes to a front end that a
// thread of the test serves on a headless console. What the front end
// shows must always equal what the engine holds, also while two engine
// threads draw at once.

#include "console/remote/engine_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/headless_device.h"
#include "console/remote/engine_link.h"
#include "console/remote/front_end.h"
#include "console/remote/request_ids.h"
#include "core/utf8.h"
#include "fileops/copy.h"
#include "fileops/copy_progress.h"
#include "settings/settings.h"
#include "ui/win.h"

namespace {

// The front end of the test: serves the link's requests on a headless
// console of its own, in a thread.
class ScriptedFrontEnd {
 public:
  explicit ScriptedFrontEnd(int columns = 80, int lines = 25) : console_(std::make_unique<HeadlessDevice>()) {
    console_.SetSize(columns, lines);
    int toFront[2], toEngine[2];
    EXPECT_EQ(pipe2(toFront, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(toEngine, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(stop_, O_CLOEXEC), 0);
    engineReads_ = toEngine[0];
    engineWrites_ = toFront[1];
    frontReads_ = toFront[0];
    frontWrites_ = toEngine[1];
    writer_ = std::make_unique<CFdFrameWriter>(frontWrites_);
    frontEnd_ = std::make_unique<CRemoteFrontEnd>(console_, *writer_);
    thread_ = std::thread(&ScriptedFrontEnd::Serve, this);
  }
  ~ScriptedFrontEnd() {
    const char stop = 1;
    EXPECT_EQ(write(stop_[1], &stop, 1), 1);
    thread_.join();
    for (int fd : {engineReads_, engineWrites_, frontReads_, frontWrites_, stop_[0], stop_[1]}) close(fd);
  }

  int EngineReads() const { return engineReads_; }
  int EngineWrites() const { return engineWrites_; }
  CConsole& Console() { return console_; }
  HeadlessDevice& Device() { return *static_cast<HeadlessDevice*>(console_.Device()); }

 private:
  void Serve() {
    char buffer[65536];
    for (;;) {
      pollfd fds[2] = {{frontReads_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      const ssize_t n = read(frontReads_, buffer, sizeof buffer);
      if (n <= 0) return;
      frontEnd_->ProcessInput(buffer, int(n));
    }
  }

  CConsole console_;
  int engineReads_ = -1, engineWrites_ = -1, frontReads_ = -1, frontWrites_ = -1;
  int stop_[2] = {-1, -1};
  std::unique_ptr<CFdFrameWriter> writer_;
  std::unique_ptr<CRemoteFrontEnd> frontEnd_;
  std::thread thread_;
};

// An engine console on the link, set up as vo-dovozo sets up its own.
struct EngineScreen {
  explicit EngineScreen(ScriptedFrontEnd& front) : link(front.EngineReads(), front.EngineWrites()) {
    link.Start();
    EXPECT_TRUE(link.Hello());
    auto owned = std::make_unique<CRemoteEngineDevice>(link);
    device = owned.get();
    console = std::make_unique<CConsole>(std::move(owned));
    console->SetSize(front.Console().Columns(), front.Console().Lines());
    device->SetAdopting(false);
    link.SetEventQueue(&console->Queue());
  }
  // Returns once the front end has executed everything sent so far.
  void Sync() {
    console->Device()->Flush();
    CParameterList reply;
    EXPECT_TRUE(link.Query(kReqGetCursorSize, CParameterList(), reply));
  }

  CRemoteEngineLink link;
  CRemoteEngineDevice* device = nullptr;
  std::unique_ptr<CConsole> console;
};

std::string Differences(CConsole& engine, CConsole& front) {
  if (engine.Columns() != front.Columns() || engine.Lines() != front.Lines())
    return "sizes differ: " + std::to_string(engine.Columns()) + "x" + std::to_string(engine.Lines()) + " and " +
           std::to_string(front.Columns()) + "x" + std::to_string(front.Lines());
  for (int line = 0; line < engine.Lines(); ++line)
    for (int column = 0; column < engine.Columns(); ++column)
      if (!(engine.CellAt(column, line) == front.CellAt(column, line)))
        return "first difference at " + std::to_string(column) + "," + std::to_string(line);
  return "";
}

class RemoteDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    g_settings.SetDefaults();
    char pattern[] = "/tmp/vkl-remote-copy-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    g_console = nullptr;
    ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  std::string dir_;
};

// The copying thread flushes the link each time it looks for Esc while the
// progress thread draws into the same link: every frame must arrive whole
// and in order.
TEST_F(RemoteDevice, ACopyWithItsProgressWindowShowsTheSameScreenAtTheFrontEnd) {
  ScriptedFrontEnd front;
  EngineScreen engine(front);
  g_console = engine.console.get();
  engine.console->WriteText(0, 0, L"the panels beneath", 0x1e);

  const std::string source = dir_ + "/source.bin";
  {
    std::ofstream out(source, std::ios::binary);
    const std::string block(1 << 16, 'x');
    for (int i = 0; i < 256; ++i) out << block;
  }
  CopyProgress progress;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    progress.Begin(int64_t(1) << 24);
    const std::string target = dir_ + "/target" + std::to_string(round);
    ASSERT_EQ(CopyOneFile(PathFromBytes(source.c_str()), PathFromBytes(target.c_str()), round + 1, 3, &progress,
                          nullptr, 0),
              0);
    progress.StopThread();
    engine.Sync();
    EXPECT_EQ(Differences(*engine.console, front.Console()), "");
  }
  progress.Close();
  engine.Sync();
  EXPECT_EQ(Differences(*engine.console, front.Console()), "");
  g_console = nullptr;
}

// A front end that cannot show the size the engine asks for refuses it; the
// engine then keeps the size the front end has.
TEST_F(RemoteDevice, ASizeTheFrontEndRefusesLeavesTheEngineAtTheFrontEndsSize) {
  ScriptedFrontEnd front;
  front.Device().maxColumns = 120;
  front.Device().maxLines = 40;
  EngineScreen engine(front);
  const struct {
    int columns, lines;
    int expectedColumns, expectedLines;
  } cases[] = {
      {100, 30, 100, 30},
      {1000, 30, 100, 30},
      {110, 300, 100, 30},
      {120, 40, 120, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.lines));
    engine.console->SetSize(c.columns, c.lines);
    engine.Sync();
    EXPECT_EQ(engine.console->Columns(), c.expectedColumns);
    EXPECT_EQ(engine.console->Lines(), c.expectedLines);
    EXPECT_EQ(Differences(*engine.console, front.Console()), "");
  }
}

}  // namespace
