// The real engine program (vo-dovozo) driven by a front end inside the test:
// its requests are executed on a headless console, and the test's keys go
// back to it as event frames.

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_device.h"
#include "console/remote/front_end.h"
#include "console/screen_text.h"
#include "wire.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPatienceSeconds = 30;
const char kQuestion[] = "Are you sure you want to exit VK/L ?";

// VKL_BUILD_DIR in the environment names another directory that holds the
// program: the installation tests point it at an installed bin/.
std::string EnginePath() {
  if (const char* dir = getenv("VKL_BUILD_DIR")) return std::string(dir) + "/vo-dovozo";
  return std::string(VKL_BUILD_DIR) + "/vo-dovozo";
}

class EngineProcess {
 public:
  EngineProcess() : console_(std::make_unique<HeadlessDevice>()) {}

  ~EngineProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {toEngine_, fromEngine_})
      if (fd >= 0) close(fd);
    std::error_code ignored;
    if (!home_.empty()) fs::remove_all(home_, ignored);
  }

  // Starts vo-dovozo with HOME in a fresh directory and both panels on it,
  // and without a display: the engine never needs one.
  void Start() {
    char pattern[] = "/tmp/vkl-remote-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string errors = home_ + "/stderr";
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> environment = {"HOME=" + home_};
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, "HOME=", 5) != 0 && strncmp(*e, "VK_SCREEN_DUMP=", 15) != 0 && strncmp(*e, "DISPLAY=", 8) != 0)
        environment.push_back(*e);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string program = EnginePath();
    std::vector<std::string> args = {program, "-l", home_, "-r", home_};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toEngine_ = in[1];
    fromEngine_ = out[0];
    if (spawned != 0) pid_ = -1;
    ASSERT_EQ(spawned, 0) << "cannot start " << program << ": " << strerror(spawned);
    writer_ = std::make_unique<CFdFrameWriter>(toEngine_);
    frontEnd_ = std::make_unique<CRemoteFrontEnd>(console_, *writer_);
  }

  // Serves the engine's requests until done() holds or the engine's output
  // ends; false when neither happened in time.
  bool ServeUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(kPatienceSeconds);
    char buffer[65536];
    while (!done()) {
      if (outputEnded_ || Clock::now() > deadline) return false;
      pollfd fd = {fromEngine_, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      const ssize_t n = read(fromEngine_, buffer, sizeof buffer);
      if (n <= 0) {
        outputEnded_ = true;
        continue;
      }
      frontEnd_->ProcessInput(buffer, int(n));
      if (ScreenText().find(kQuestion) != std::string::npos) questionSeen_ = true;
    }
    return true;
  }
  bool ServeUntilShown(const std::string& text) {
    return ServeUntil([&] { return ScreenText().find(text) != std::string::npos; });
  }
  bool ServeUntilEnd() {
    ServeUntil([] { return false; });
    return outputEnded_;
  }

  void SendKey(int32_t key, int32_t character = 0) {
    TConsoleEvent e;
    e.type = TConsoleEvent::kKey;
    e.key = key;
    e.character = character;
    frontEnd_->SendEvent(e);
  }
  void SendTerminate() {
    TConsoleEvent e;
    e.type = TConsoleEvent::kTerminate;
    frontEnd_->SendEvent(e);
  }
  void CloseInput() {
    close(toEngine_);
    toEngine_ = -1;
  }

  // The exit status, or -1 when the engine did not end normally in time.
  int WaitForExit() {
    const auto deadline = Clock::now() + std::chrono::seconds(kPatienceSeconds);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) return -1;
      usleep(10000);
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string ScreenText() const {
    const Estring text = ::ScreenText(console_);
    return std::string(text.c_str(), size_t(text.Length()));
  }
  std::string Diagnostics() const {
    std::ifstream in(home_ + "/stderr");
    std::stringstream s;
    s << "engine's standard error:\n" << in.rdbuf() << "\nscreen:\n" << ScreenText();
    return s.str();
  }
  // Reads the engine's requests without serving them until count have
  // arrived; their descriptions, or fewer when the output ended first.
  std::vector<std::string> ReadRequests(size_t count) {
    RecordingSink sink;
    CFrameParser parser(CFrameParser::Side::kFrontEnd);
    const auto deadline = Clock::now() + std::chrono::seconds(kPatienceSeconds);
    char buffer[65536];
    while (sink.entries.size() < count && Clock::now() < deadline) {
      pollfd fd = {fromEngine_, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      const ssize_t n = read(fromEngine_, buffer, sizeof buffer);
      if (n <= 0) break;
      parser.Feed(buffer, int(n), sink);
    }
    return sink.entries;
  }
  // Answers with bytes the test built.
  void SendRaw(const std::string& bytes) { ASSERT_EQ(write(toEngine_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  std::string Errors() const {
    std::ifstream in(home_ + "/stderr");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The lines of the engine's memory map that belong to GTK or GDK.
  std::string GtkMappings() const {
    std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
    std::string line, found;
    while (std::getline(maps, line))
      if (line.find("libgtk") != std::string::npos || line.find("libgdk") != std::string::npos) found += line + "\n";
    return found;
  }

  bool QuestionSeen() const { return questionSeen_; }
  const CRemoteFrontEnd& FrontEnd() const { return *frontEnd_; }

 private:
  CConsole console_;
  std::unique_ptr<CFdFrameWriter> writer_;
  std::unique_ptr<CRemoteFrontEnd> frontEnd_;
  pid_t pid_ = -1;
  int toEngine_ = -1, fromEngine_ = -1;
  std::string home_;
  bool outputEnded_ = false;
  bool questionSeen_ = false;
};

class EngineOverProtocol : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
};

// Every way the engine ends, each from its first full screen.
TEST_F(EngineOverProtocol, Ends) {
  struct EndCase {
    const char* name;
    std::function<void(EngineProcess&)> end;
    bool asks;
  };
  const EndCase cases[] = {
      {"F10, then y",
       [](EngineProcess& engine) {
         engine.SendKey(0x10044);
         ASSERT_TRUE(engine.ServeUntilShown(kQuestion)) << engine.Diagnostics();
         engine.SendKey('y', 'y');
       },
       true},
      {"the termination event", [](EngineProcess& engine) { engine.SendTerminate(); }, false},
      {"the front end closes its side", [](EngineProcess& engine) { engine.CloseInput(); }, false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineProcess engine;
    ASSERT_NO_FATAL_FAILURE(engine.Start());
    ASSERT_TRUE(engine.ServeUntilShown("10Quit")) << engine.Diagnostics();
    EXPECT_TRUE(engine.FrontEnd().IsEstablished());
    EXPECT_FALSE(engine.FrontEnd().VersionRejected());
    // The engine runs where no GTK is installed.
    EXPECT_EQ(engine.GtkMappings(), "");
    c.end(engine);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(engine.ServeUntilEnd()) << engine.Diagnostics();
    EXPECT_EQ(engine.WaitForExit(), 0) << engine.Diagnostics();
    EXPECT_EQ(engine.QuestionSeen(), c.asks);
  }
}

// A front end that answers GetSize with a size no screen has ends the
// engine with a message, not with an allocation failure.
TEST_F(EngineOverProtocol, ScreenSizesBeyondAnyScreenEndTheEngineWithAMessage) {
  const struct {
    int32_t columns, lines;
  } cases[] = {{INT_MAX, INT_MAX}, {100000, 30}, {80, 5000}, {0, 25}, {80, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.lines));
    EngineProcess engine;
    ASSERT_NO_FATAL_FAILURE(engine.Start());
    ASSERT_EQ(engine.ReadRequests(1), std::vector<std::string>{"request 0 n=1 [i:1]"});
    engine.SendRaw(Wire().Reply(1).Int(1));
    ASSERT_EQ(engine.ReadRequests(1), std::vector<std::string>{"request 6 n=0 []"});
    engine.SendRaw(Wire().Reply(2).Int(c.columns).Int(c.lines));
    EXPECT_EQ(engine.WaitForExit(), 1) << engine.Errors();
    EXPECT_NE(engine.Errors().find("vo-dovozo: the front end tells a screen of"), std::string::npos) << engine.Errors();
  }
}

}  // namespace
