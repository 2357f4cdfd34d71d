// Remote mode from the front end's side, with real children: scripts in
// place of the remote command, on a real pseudo-terminal and real pipes,
// serving a headless console.

#include "console/remote/connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/headless_device.h"
#include "console/screen_text.h"
#include "core/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;

// Frames a scripted engine writes with printf (octal escapes, little-endian).
const char kHello[] = "\\277\\373\\000\\000\\001\\000\\000\\000\\004\\000\\001\\000\\000\\000";
const char kBeginEnd[] = "\\277\\373\\001\\000\\000\\000\\277\\373\\002\\000\\000\\000";
// GetCells of the whole 80 x 25 screen: a reply of about 4 KB.
const char kGetCells[] =
    "\\277\\373\\022\\000\\004\\000"
    "\\000\\000\\004\\000\\000\\000\\000\\000"
    "\\000\\000\\004\\000\\000\\000\\000\\000"
    "\\000\\000\\004\\000\\120\\000\\000\\000"
    "\\000\\000\\004\\000\\031\\000\\000\\000";

class RemoteSession : public ::testing::Test {
 protected:
  RemoteSession() : console_(std::make_unique<HeadlessDevice>()) {}

  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    char pattern[] = "/tmp/vkl-session-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }

  void TearDown() override {
    // A session that did not end in time is ended by ending its command.
    std::ifstream in(dir_ + "/pid");
    pid_t pid = 0;
    if (in >> pid && pid > 0 && !done_) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
    }
    if (session_.joinable()) session_.join();
    ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }

  // An executable script that plays the remote command; it writes its
  // process id first, so that a hung test can end it.
  std::string Script(const std::string& body) {
    std::string path = dir_ + "/command";
    std::ofstream(path) << "#!/bin/sh\necho $$ > '" << dir_ << "/pid'\n" << body << "\n";
    chmod(path.c_str(), 0700);
    return path;
  }

  void Start(const std::string& command) {
    session_ = std::thread([this, command] {
      outcome_ = OpenConnection(console_, FromUtf8(Estring(command.c_str())), options_);
      done_ = true;
    });
  }

  bool Within(double seconds, const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
      if (Clock::now() > deadline) return false;
      usleep(10000);
    }
    return true;
  }
  bool Ends() { return Within(10, [this] { return done_.load(); }); }
  bool Shows(const std::string& text) {
    return Within(10, [&] { return Screen().find(text) != std::string::npos; });
  }
  // The hello has been served once the login terminal is gone.
  bool Established() {
    return Within(10, [this] {
      std::lock_guard<ConsoleDevice> lock(*console_.Device());
      return console_.Terminal() == nullptr;
    });
  }

  std::string Screen() {
    std::lock_guard<ConsoleDevice> lock(*console_.Device());
    return ScreenText(console_).c_str();
  }
  // Keys as the window delivers them: under the device lock.
  void Type(const std::string& text) {
    for (char c : text) {
      std::lock_guard<ConsoleDevice> lock(*console_.Device());
      console_.DeliverKey(c == '\n' ? KC_ENTER : KeyCode(c), 0, c == '\n' ? 0 : wchar_t(c));
    }
  }

  CConsole console_;
  RemoteSessionOptions options_;
  RemoteOutcome outcome_;
  std::atomic<bool> done_{false};
  std::thread session_;
  std::string dir_;
};

// ssh closes every descriptor it inherits and then asks for the password
// on /dev/tty: the terminal must still be read while nothing but the front
// end holds it open.
TEST_F(RemoteSession, PromptOfACommandThatClosesItsDescriptorsIsShownAndAnswered) {
  Start(Script(
      "exec 0<&- 1>&- 2>&-\n"
      "sleep 0.3\n"
      "printf 'Password: ' >/dev/tty\n"
      "read -r answer </dev/tty\n"
      "printf 'got %s\\n' \"$answer\" >/dev/tty\n"
      "sleep 0.2"));
  ASSERT_TRUE(Shows("Password: ")) << Screen();
  Type("abc\n");
  EXPECT_TRUE(Shows("got abc")) << Screen();
  ASSERT_TRUE(Ends());
  EXPECT_FALSE(outcome_.established);
  EXPECT_FALSE(outcome_.lost);
}

// The same with a real ssh against a private sshd on the loopback address,
// where both are installed: its host-key question shows on the console.
TEST_F(RemoteSession, RealSshAsksItsQuestionOnTheConsole) {
  const char* const daemons[] = {"/usr/sbin/sshd", "/usr/bin/sshd"};
  std::string sshd;
  for (const char* d : daemons)
    if (access(d, X_OK) == 0) sshd = d;
  if (sshd.empty() || access("/usr/bin/ssh", X_OK) != 0 || access("/usr/bin/ssh-keygen", X_OK) != 0)
    GTEST_SKIP() << "ssh, ssh-keygen or sshd is not installed";

  // A free port: bound once by the kernel's choice, then given to sshd.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  close(probe);

  const std::string key = dir_ + "/host_key", config = dir_ + "/sshd_config";
  ASSERT_EQ(system(("ssh-keygen -q -t ed25519 -N '' -f '" + key + "' >/dev/null 2>&1").c_str()), 0);
  std::ofstream(config) << "Port " << port << "\nListenAddress 127.0.0.1\nHostKey " << key << "\nPidFile " << dir_
                        << "/sshd.pid\nUsePAM no\nStrictModes no\nPubkeyAuthentication no\n";
  const std::string daemon = "'" + sshd + "' -f '" + config + "' -E '" + dir_ + "/sshd.log'";
  if (system(daemon.c_str()) != 0) GTEST_SKIP() << "sshd does not start here";
  const bool listening = Within(5, [&] {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
  });
  const auto stopDaemon = [&] {
    std::ifstream in(dir_ + "/sshd.pid");
    pid_t pid = 0;
    if (in >> pid && pid > 0) kill(pid, SIGTERM);
  };
  if (!listening) {
    stopDaemon();
    GTEST_SKIP() << "sshd does not listen here";
  }

  Start(Script("exec ssh -F /dev/null -p " + std::to_string(port) + " -o UserKnownHostsFile='" + dir_ +
               "/known_hosts' -o GlobalKnownHostsFile=/dev/null -o StrictHostKeyChecking=ask 127.0.0.1 vo-dovozo"));
  const bool asked = Shows("continue connecting");
  if (asked) Type("no\n");
  const bool ended = Ends();
  stopDaemon();
  EXPECT_TRUE(asked) << Screen();
  ASSERT_TRUE(ended);
  EXPECT_FALSE(outcome_.established);
}

// Before the hello a remote shell's message or the engine's usage text
// arrives with bare line feeds; each line starts at the left edge.
TEST_F(RemoteSession, LinesBeforeTheHelloStartAtTheLeftEdge) {
  Start(Script("printf 'first line\\nsecond\\nthird\\n'\nexit 2"));
  ASSERT_TRUE(Ends());
  const std::string screen = Screen();
  for (const char* line : {"\nsecond", "\nthird"}) EXPECT_NE(screen.find(line), std::string::npos) << screen;
  EXPECT_FALSE(outcome_.established);
  EXPECT_FALSE(outcome_.lost);
}

// After the hello only an engine that ends with status 0 has ended well.
TEST_F(RemoteSession, AnEndAfterTheHelloOtherThanStatusZeroIsALostConnection) {
  const struct {
    const char* name;
    const char* end;
    bool lost;
  } cases[] = {
      {"the engine quits", "exit 0", false},
      {"the engine fails", "exit 1", true},
      {"ssh reports the connection gone", "exit 255", true},
      {"the engine is killed", "kill -9 $$", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    done_ = false;
    Start(Script(std::string("printf '") + kHello + "'\nsleep 0.2\n" + c.end));
    ASSERT_TRUE(Ends());
    session_.join();
    EXPECT_TRUE(outcome_.established);
    EXPECT_EQ(outcome_.lost, c.lost);
    EXPECT_FALSE(outcome_.endedLocally);
  }
}

// An engine that stops reading its input (and then either says nothing or
// floods the front end with requests whose replies it never reads) must
// neither block the front end nor keep the window from closing: a second
// close request, after the engine has not answered the first for a while,
// offers to end the session here.
TEST_F(RemoteSession, ASecondUnansweredCloseOffersToEndTheSession) {
  const struct {
    const char* name;
    std::string engine;
  } cases[] = {
      {"an engine that says nothing", std::string("printf '") + kHello + "'\nexec sleep 60"},
      {"an engine that floods requests and reads nothing",
       std::string("printf '") + kHello + "'\nwhile :; do printf '" + kGetCells + "' || exit; done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    done_ = false;
    std::atomic<int> asked{0};
    std::atomic<bool> answer{false};
    options_.stallMs = 300;
    options_.confirmLocalEnd = [&] {
      ++asked;
      return answer.load();
    };
    Start(Script(c.engine));
    ASSERT_TRUE(Established());
    // The first request is the engine's to answer, and so is a second one
    // that follows at once.
    console_.CloseRequested();
    usleep(100000);
    console_.CloseRequested();
    usleep(100000);
    EXPECT_EQ(asked, 0);
    // Later the user is asked (as soon as a flood has filled what the front
    // end queues for it and the engine falls silent); "no" goes on waiting.
    const auto closeUntilAsked = [&](int times) {
      return Within(10, [&] {
        if (asked == times) return true;
        console_.CloseRequested();
        usleep(350000);
        return asked == times;
      });
    };
    ASSERT_TRUE(closeUntilAsked(1)) << "the front end does not react";
    usleep(100000);
    EXPECT_FALSE(done_);
    answer = true;
    ASSERT_TRUE(closeUntilAsked(2));
    ASSERT_TRUE(Ends());
    session_.join();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(outcome_.endedLocally);
    EXPECT_FALSE(outcome_.lost);
  }
}

TEST_F(RemoteSession, AnEngineThatKeepsTalkingIsNeverOfferedToBeEnded) {
  std::atomic<int> asked{0};
  options_.stallMs = 200;
  options_.confirmLocalEnd = [&] {
    ++asked;
    return true;
  };
  Start(Script(std::string("printf '") + kHello + "'\nwhile :; do printf '" + kBeginEnd + "' || exit; sleep 0.05; done"));
  ASSERT_TRUE(Established());
  for (int i = 0; i < 3; ++i) {
    console_.CloseRequested();
    usleep(300000);
  }
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(done_);
}

}  // namespace
