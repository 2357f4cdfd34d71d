/*
 * Runs ParseCommandLine over a table of argument lists and checks each one against an Expected
 * record: the outcome, the status, the printed text and every option field. The fixture creates a
 * real file and a real directory, and Expand swaps them in for placeholders in both the arguments
 * and the expected values. Each case is prefixed with the program name "vk" and passed as a
 * null-terminated argv. Output goes to a memory stream so it can be compared exactly. A second
 * test parses in a forked child that, when run as root, becomes nobody, so a directory with mode 0
 * really cannot be read.
 */
#include "app/startup_options.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {


// The exact text the program prints for an unknown option.
const char kExpectedUsage[] =
    "Usage:\tvk [ini_file] [-v|-e file_name] [-l|-r directory] [-h remote_host]\n"
    "\t-v: invoke internal viewer\n"
    "\t-e: invoke internal editor\n"
    "\t-l: specify left panel's directory\n"
    "\t-r: specify right panel's directory\n"
    "\t-h: connect to a remote host\n";

// A real file and a real directory for the plain-argument rules; "@FILE",
// "@DIR" and "@MISSING" in a case stand for them.
class ParseCommandLineTest : public ::testing::Test {
 protected:
  // Both paths must exist before any case runs, because the parser's handling of a plain argument
  // depends on whether it names a file, a directory or nothing.
  void SetUp() override {
    FILE* f = fopen(file_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    ASSERT_EQ(mkdir(dir_.c_str(), 0755), 0);
  }

  // Used on expected values as well as arguments, so "@FILE" in an Expected field compares against
  // the same full path the parser received. "@MISSING" gives a path under root_ that is never
  // created.
  std::string Expand(const std::string& argument) const {
    if (argument == "@FILE") return file_;
    if (argument == "@DIR") return dir_;
    if (argument == "@MISSING") return root_ + "/missing.ini";
    return argument;
  }

  // The members initialise in declaration order, so temp_ must stay above root_, and root_ above
  // the paths built from it.
  TempDir temp_;
  const std::string root_ = temp_.Path();
  const std::string file_ = root_ + "/my.ini";
  const std::string dir_ = root_ + "/dir";
};

// The defaults describe a normal run: status 0, nothing printed and no option set.
struct Expected {
  ParseOutcome outcome = ParseOutcome::kRun;
  int status = 0;
  std::string output;
  std::string settingsFile, viewFile, editFile, left, right, host, script, start;
};

struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;  // after the program name
  Expected expected;
};

Expected Runs() { return Expected(); }
// Exit cases give status 1, and their option fields are never compared.
Expected Exits(const std::string& output) {
  Expected e;
  e.outcome = ParseOutcome::kExit;
  e.status = 1;
  e.output = output;
  return e;
}
// Takes e by value and sets one field through a pointer to member, so calls nest to set several
// fields, as in the "settings file among options" case.
Expected With(Expected e, std::string Expected::*field, const std::string& value) {
  e.*field = value;
  return e;
}

TEST_F(ParseCommandLineTest, Table) {
  const ParseCase cases[] = {
      {"no arguments", {}, Runs()},
      {"-v file", {"-v", "file"}, With(Runs(), &Expected::viewFile, "file")},
      {"-V file", {"-V", "file"}, With(Runs(), &Expected::viewFile, "file")},
      {"backslash v file", {"\\v", "file"}, With(Runs(), &Expected::viewFile, "file")},
      {"-e file", {"-e", "file"}, With(Runs(), &Expected::editFile, "file")},
      {"-v takes an option as its file", {"-v", "-l"}, With(Runs(), &Expected::viewFile, "-l")},
      {"-v last", {"-v"}, Exits("No file specified\n")},
      {"-e last after others", {"-l", "/tmp", "-E"}, Exits("No file specified\n")},
      {"unknown letter", {"-q"}, Exits(kExpectedUsage)},
      {"unknown letter after good ones", {"-l", "/tmp", "-z", "-v"}, Exits(kExpectedUsage)},
      {"a lone dash", {"-"}, Exits(kExpectedUsage)},
      {"-l", {"-l", "/usr"}, With(Runs(), &Expected::left, "/usr")},
      {"-R", {"-R", "/var"}, With(Runs(), &Expected::right, "/var")},
      {"-h", {"-h", "example.org"}, With(Runs(), &Expected::host, "example.org")},
      {"-x", {"-x", "/tmp/cd.sh"}, With(Runs(), &Expected::script, "/tmp/cd.sh")},
      {"a value that looks like an option", {"-x", "-q"}, With(Runs(), &Expected::script, "-q")},
      {"a value that names a file", {"-l", "@FILE"}, With(Runs(), &Expected::left, "@FILE")},
      {"-l missing value", {"-l"}, Runs()},
      {"-x missing value", {"-x"}, Runs()},
      {"-h missing value", {"-h"}, Runs()},
      {"non-ASCII value", {"-l", "/tmp/\xc3\xa9t\xc3\xa9"}, With(Runs(), &Expected::left, "/tmp/\xc3\xa9t\xc3\xa9")},
      {"existing file names the settings", {"@FILE"}, With(Runs(), &Expected::settingsFile, "@FILE")},
      {"a directory is where the active panel starts", {"@DIR"}, With(Runs(), &Expected::start, "@DIR")},
      {"the last directory counts", {"@DIR", "/usr"}, With(Runs(), &Expected::start, "/usr")},
      {"a directory and a settings file", {"@DIR", "@FILE"},
       With(With(Runs(), &Expected::start, "@DIR"), &Expected::settingsFile, "@FILE")},
      {"missing path is ignored", {"@MISSING"}, Runs()},
      {"settings file among options", {"-l", "/usr", "@FILE", "-r", "/var"},
       With(With(With(Runs(), &Expected::left, "/usr"), &Expected::settingsFile, "@FILE"), &Expected::right, "/var")},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> words{"vk"};
    for (const std::string& a : c.arguments) words.push_back(Expand(a));
    // The pointers point into words, which stays unchanged until the call returns.
    std::vector<const char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);

    char* buffer = nullptr;
    size_t size = 0;
    // The buffer and size are only valid after fclose, so the printed text is read after closing
    // and the buffer is released with free.
    FILE* out = open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    StartupOptions options;
    // Starting at -1 makes a run case fail if the parser never writes 0.
    int status = -1;
    const ParseOutcome outcome = ParseCommandLine(int(words.size()), argv.data(), options, out, status);
    fclose(out);
    const std::string printed(buffer, size);
    free(buffer);

    const Expected& e = c.expected;
    EXPECT_EQ(outcome, e.outcome);
    EXPECT_EQ(status, e.status);
    EXPECT_EQ(printed, e.output);
    if (e.outcome == ParseOutcome::kExit) continue;
    EXPECT_EQ(Wide(options.settingsFile), Wide(Westring(Expand(e.settingsFile).c_str())));
    EXPECT_EQ(Wide(options.viewFile), Wide(Westring(Expand(e.viewFile).c_str())));
    EXPECT_EQ(Wide(options.editFile), Wide(Westring(Expand(e.editFile).c_str())));
    EXPECT_EQ(Wide(options.leftDirectory), Wide(Westring(Expand(e.left).c_str())));
    EXPECT_EQ(Wide(options.rightDirectory), Wide(Westring(Expand(e.right).c_str())));
    // The host is compared as narrow text without expansion; no case uses a placeholder for it.
    EXPECT_EQ(std::string(options.remoteHost.c_str()), e.host);
    EXPECT_EQ(Wide(options.cdScript), Wide(Westring(Expand(e.script).c_str())));
    EXPECT_EQ(Wide(options.startDirectory), Wide(Westring(Expand(e.start).c_str())));
  }
}

// A directory is never taken for the settings file, even one its user may
// not read: it becomes the start directory, whose re-read then reports it.
TEST_F(ParseCommandLineTest, UnreadableDirectoryIsAStartDirectory) {
  // Root reads every directory: the check runs in a child that is nobody.
  ASSERT_EQ(chmod(dir_.c_str(), 0), 0);
  // Search permission stays for others, so the child can still reach dir_ by its path.
  ASSERT_EQ(chmod(root_.c_str(), 0711), 0);  // nobody may look into the test's own directory
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because once the user ID is dropped setgid would no longer be
    // permitted. Exit code 3 reports the failed switch as a test failure.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const char* argv[] = {"vk", dir_.c_str(), nullptr};
    StartupOptions options;
    int status = -1;
    // The child reports through its exit code and leaves with _exit, so gtest's reporting and
    // cleanup run only in the parent.
    const bool run = ParseCommandLine(2, argv, options, stdout, status) == ParseOutcome::kRun;
    _exit(run && options.settingsFile.IsEmpty() && Wide(options.startDirectory) == Wide(Westring(dir_.c_str())) ? 0
                                                                                                                 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Permissions are restored before the assertions, so the temporary directory can still be
  // removed even if one of them returns early.
  chmod(dir_.c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
