/*
 * Tests the generation of a shell script that changes to a given directory. Each of a set of
 * awkward names gets a real directory, WriteChangeDirectoryScript writes the script to one shared
 * file, and a plain /bin/sh started at / sources it and reports its pwd. Other tests pin the exact
 * single-quoted script text, check that a shorter script fully replaces a longer one, and check
 * that a failed write returns the errno value.
 */
#include "app/cd_script.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "core/utf8.h"
#include "tests/support/temp_dir.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::string data;
  const int fd = open(path.c_str(), O_RDONLY);
  // The marker text makes a comparison against real script text fail visibly instead of aborting
  // the test.
  if (fd < 0) return "<cannot open>";
  char buf[512];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) data.append(buf, size_t(n));
  close(fd);
  return data;
}

// Sources script in a plain sh and returns what pwd printed, or a
// description of the failure.
std::string ShellDirectoryAfter(const std::string& script) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "<pipe failed>";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    // The shell must not start anywhere near the target.
    if (chdir("/") != 0) _exit(126);
    // The script path is passed as $0, so it is never parsed as shell text. Sourcing rather than
    // running it lets its cd change this shell, and && prints pwd only if sourcing succeeded.
    execl("/bin/sh", "sh", "-c", ". \"$0\" && pwd", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must close its copy of the write end, or read would never see end of file.
  close(pipeFds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Exit codes 126 and 127 from a failed chdir or exec end up here too, with any output kept in
  // the message.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<sh failed: " + out + ">";
  // Only pwd's own line end is stripped, so a name ending in a space still compares exactly.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class ChangeDirectoryScriptTest : public ::testing::Test {
 protected:
  TempDir temp_;
  // Members initialise in declaration order, so temp_ must stay declared before root_ and script_.
  const std::string root_ = temp_.Path();
  const std::string script_ = root_ + "/cd.sh";
};

TEST_F(ChangeDirectoryScriptTest, ShellEndsUpInTheDirectory) {
  // The names cover single quotes, expansions, command substitution, separators, a leading dash,
  // backslash, newline, a non-ASCII name and a trailing space; each would break an unquoted or
  // badly quoted cd.
  const char* const names[] = {
      "plain",       "with blank",     "it's",        "'",           "a''b",
      "$HOME",       "`echo hi`",      "$(echo hi)",  "semi;colon",  "-dash",
      "back\\slash", "double\"quote",  "new\nline",   "star*",       "\xc3\xa9t\xc3\xa9",
      "trailing ",   "!bang",          "a&b|c>d",
  };
  for (const char* name : names) {
    SCOPED_TRACE(std::string("directory \"") + name + "\"");
    const std::string directory = root_ + "/" + name;
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0) << strerror(errno);
    ASSERT_EQ(WriteChangeDirectoryScript(FromUtf8(Estring(script_.c_str())), FromUtf8(Estring(directory.c_str()))), 0);
    const std::string script = ReadFile(script_);
    EXPECT_EQ(script.find('\r'), std::string::npos) << "a CR would become part of the name";
    EXPECT_EQ(ShellDirectoryAfter(script_), directory) << "script: " << script;
  }
}

TEST_F(ChangeDirectoryScriptTest, ScriptText) {
  struct Case {
    const char* directory;
    const char* script;
  } const cases[] = {
      {"/tmp/x", "cd -- '/tmp/x'\n"},
      {"/tmp/it's", "cd -- '/tmp/it'\\''s'\n"},
      {"/", "cd -- '/'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EQ(std::string(ChangeDirectoryScript(FromUtf8(Estring(c.directory))).c_str()), c.script);
  }
}

TEST_F(ChangeDirectoryScriptTest, ReplacesALongerOldScript) {
  const Westring file = FromUtf8(Estring(script_.c_str()));
  ASSERT_EQ(WriteChangeDirectoryScript(file, FromUtf8(Estring("/a/very/long/directory/name/indeed"))), 0);
  // The second script is shorter, so any leftover bytes of the first would show up unless the file
  // is truncated.
  ASSERT_EQ(WriteChangeDirectoryScript(file, FromUtf8(Estring("/b"))), 0);
  EXPECT_EQ(ReadFile(script_), "cd -- '/b'\n");
}

TEST_F(ChangeDirectoryScriptTest, UnwritableFileGivesItsError) {
  const Westring file = FromUtf8(Estring((root_ + "/no/such/dir/cd.sh").c_str()));
  // The missing parent directory must come back as the errno value ENOENT itself, not as -1.
  EXPECT_EQ(WriteChangeDirectoryScript(file, FromUtf8(Estring("/b"))), ENOENT);
}

}  // namespace
