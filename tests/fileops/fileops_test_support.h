/*
 * Gives each file-operation test a ConsoleTest-based fixture that clears the shared engine globals
 * (copy and delete command state, fault injection, operation state, interrupt flag) before and
 * after every test. It also swaps the engine's two prompt hooks for lambdas that record each
 * question and return the next scripted answer. A test queues answers with Answer() or
 * treeAnswers_, calls the engine, then checks asked_ and treeQuestions_. The path helpers resolve
 * every relative name against root_, the per-test directory. WriterProcess forks a child that
 * holds a file open for writing until the object is destroyed.
 */
#pragma once
// A fresh temporary directory per test, a headless console for the
// progress and delete windows, and scripted answers for every question the
// engine asks (an unexpected question fails the test and is answered with
// Cancel).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/operation_state.h"
#include "fileops/copy.h"
#include "fileops/delete.h"
#include "fileops/fault_injection.h"
#include "fileops/prompts.h"
#include "tests/support/console_test.h"
#include "tests/support/run_as_nobody.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

// One recorded call of the ask hook. Message and detail are copied into std::wstring so tests can
// compare them after the engine's strings are gone. The answers pointer is compared by identity
// with the button tables.
struct AskedQuestion {
  std::wstring message;
  std::wstring detail;
  const TButtonDef* answers;
  bool error;
};

class FileOpsTest : public ConsoleTest {
 protected:
  // The resets run after ConsoleTest::SetUp and again in TearDown because these are globals, so
  // state left by one test would otherwise reach the next.
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetCopyCommand();
    ResetDeleteCommand();
    g_fileOpsFaults = FileOpsFaults();
    g_operationState = kOperationIdle;
    g_interruptFlag = 0;
    // The question is recorded before the queue is checked, so even an unexpected question shows
    // up in asked_. onAnswer_ runs after the answer is popped, which lets a test act at the moment
    // the engine receives it.
    g_fileOpsPrompts.ask = [this](const Westring& message, const Westring& detail, const TButtonDef* answers,
                                  bool error) {
      asked_.push_back({message.c_str(), detail.c_str(), answers, error});
      if (answersToGive_.empty()) {
        ADD_FAILURE() << "unexpected question: " << Utf8(message) << " / " << Utf8(detail);
        return kAnswerCancel;
      }
      const int answer = answersToGive_.front();
      answersToGive_.pop_front();
      if (onAnswer_) onAnswer_(answer);
      return answer;
    };
    // Records whether a typed word was asked for. With no queued answer the test fails and the
    // question gets 'n'.
    g_fileOpsPrompts.confirmTree = [this](const Westring& path, bool typedWord) {
      treeQuestions_.push_back(typedWord);
      if (treeAnswers_.empty()) {
        ADD_FAILURE() << "unexpected tree question: " << Utf8(path);
        return int('n');
      }
      const int answer = treeAnswers_.front();
      treeAnswers_.pop_front();
      return answer;
    };
  }

  // The prompt hooks are reset first because the lambdas installed in SetUp capture this.
  void TearDown() override {
    ResetFileOpsPrompts();
    ResetCopyCommand();
    ResetDeleteCommand();
    g_fileOpsFaults = FileOpsFaults();
    g_operationState = kOperationIdle;
    g_interruptFlag = 0;
    ConsoleTest::TearDown();
  }

  // An empty name gives root_ itself; P("d/x") gives root_ + "/d/x".
  std::string P(const std::string& relative) const { return relative.empty() ? root_ : root_ + "/" + relative; }
  Westring W(const std::string& relative) const { return Westring(P(relative).c_str()); }

  // chmod runs after the content is written, so the final mode is exactly the one given, whatever
  // the umask.
  void Write(const std::string& relative, const std::string& content, mode_t mode = 0644) const {
    const std::string path = P(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    chmod(path.c_str(), mode);
  }
  // A missing file reads as an empty string.
  std::string Read(const std::string& relative) const {
    std::ifstream in(P(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // lstat counts a link as existing even when its target is missing.
  bool Exists(const std::string& relative) const {
    struct stat st;
    return lstat(P(relative).c_str(), &st) == 0;
  }
  // Only the last component gets the mode; any parents made along the way keep the defaults.
  void MakeDir(const std::string& relative, mode_t mode = 0755) const {
    std::filesystem::create_directories(P(relative));
    chmod(P(relative).c_str(), mode);
  }
  void Link(const std::string& target, const std::string& relative) const {
    ASSERT_EQ(symlink(target.c_str(), P(relative).c_str()), 0);
  }
  // Zero-initialised, so for a missing path st_mode is 0 and every S_IS test is false.
  struct stat Stat(const std::string& relative) const {
    struct stat st {};
    lstat(P(relative).c_str(), &st);
    return st;
  }
  // times[0] is the access time and times[1] the modification time. An accessSeconds of 0 means
  // "same as seconds", so access time 0 cannot be set. AT_SYMLINK_NOFOLLOW changes a link's own
  // times.
  void SetTimes(const std::string& relative, time_t seconds, long nanoseconds = 0, time_t accessSeconds = 0) const {
    const timespec times[2] = {{accessSeconds ? accessSeconds : seconds, 0}, {seconds, nanoseconds}};
    utimensat(AT_FDCWD, P(relative).c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  // Names of the engine's temporary files left in a directory.
  std::vector<std::string> Temporaries(const std::string& relative = std::string()) const {
    std::vector<std::string> found;
    // rfind(prefix, 0) == 0 is a starts-with test.
    for (const auto& e : std::filesystem::directory_iterator(P(relative)))
      if (e.path().filename().string().rfind(".vkl-", 0) == 0) found.push_back(e.path().filename().string());
    return found;
  }
  // Byte i is (i*131 + i/4096) & 0xFF. Byte 0 is 0 but byte 4096 is 1, because 4096*131 is a
  // multiple of 256. A 4 KiB block written at the wrong offset therefore changes the data.
  static std::string Pattern(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = char((i * 131 + i / 4096) & 0xFF);
    return data;
  }

  // Appends to the queue, so answers from several calls accumulate in order.
  void Answer(std::initializer_list<int> answers) { answersToGive_.insert(answersToGive_.end(), answers); }
  bool ScreenContains(const std::wstring& text) const {
    for (int line = 0; line < console_.Lines(); ++line)
      if (Row(line).find(text) != std::wstring::npos) return true;
    return false;
  }

  // Runs body in a child process that dropped to uid and gid 65534, and
  // returns its exit status (0..255), or -1 when it did not exit normally.
  static int RunAsNobody(const std::function<int()>& body) { return ::RunAsNobody(body); }
  // 65534 is the uid and gid that RunAsNobody drops to.
  void GiveToNobody(const std::string& relative) const { ASSERT_EQ(lchown(P(relative).c_str(), 65534, 65534), 0); }

  std::vector<AskedQuestion> asked_;
  std::deque<int> answersToGive_;
  std::function<void(int answer)> onAnswer_;
  std::vector<bool> treeQuestions_;
  std::deque<int> treeAnswers_;
  // dir_ must be declared before root_, because members are built in declaration order and root_
  // is initialised from dir_.Path().
  TempDir dir_;
  std::string root_ = dir_.Path();  // a test may move it to another file system
};

// Holds a file open for writing in a child process until destroyed.
class WriterProcess {
 public:
  // The child opens the file, reports 'y' or 'n' through ready, then blocks reading release. The
  // constructor returns only after the open was tried. If a pipe cannot be made, IsOpen stays
  // false.
  explicit WriterProcess(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      const int fd = open(path.c_str(), O_WRONLY);
      char c = fd >= 0 ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1) _exit(1);
      if (read(release[0], &c, 1) < 0) _exit(1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char c = 0;
    if (read(ready[0], &c, 1) == 1) open_ = c == 'y';
    close(ready[0]);
    release_ = release[1];
  }
  // Closing release gives the child EOF so it exits. Waiting first would block for ever.
  ~WriterProcess() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;
  bool IsOpen() const { return open_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool open_ = false;
};
