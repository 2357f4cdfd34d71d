/*
 * Checks StdFile, a buffered file over a POSIX descriptor, against real files in a temporary
 * directory. The cases fix how text mode writes line ends, how ReadLine splits lines, and how Read
 * reports short reads and the end of the file (0 and -1). They also cover refilling and seeking
 * the buffer, switching between reading and writing, open flags, modes, close-on-exec, and a
 * failure that sticks until the next Open. The static FailWriteOnce seam makes the n-th write
 * system call fail, which shows such a failure surfacing at Close. Results are errno values, with
 * -1 marking the end of the file.
 */
#include "core/std_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// dir_ is initialized from temp_, which only works because temp_ is declared first and so is
// constructed first.
class StdFileTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  void Put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  TempDir temp_;
  const std::string dir_ = temp_.Path();
};

// WriteLine appends a line end, and in text mode every LF is written as CR LF. So "a\nb", then "c"
// plus a line end, then "\n\n" becomes "a\r\nbc\r\n\r\n\r\n".
TEST_F(StdFileTest, TextModeWritesCrLf) {
  std::string text = Path("text");
  std::string binary = Path("binary");
  for (const std::string& path : {text, binary}) {
    StdFile file;
    int flags = StdFile::kWrite | StdFile::kCreate | (path == text ? StdFile::kText : 0);
    ASSERT_EQ(file.Open(path.c_str(), flags), 0);
    EXPECT_EQ(file.WriteString("a\nb"), 0);
    EXPECT_EQ(file.WriteLine(Estring("c")), 0);
    EXPECT_EQ(file.WriteString("\n\n"), 0);
    EXPECT_EQ(file.Close(), 0);
  }
  EXPECT_EQ(Get(text), "a\r\nbc\r\n\r\n\r\n");
  EXPECT_EQ(Get(binary), "a\nbc\n\n\n");
}

// size is the buffer handed to ReadLine, counting its terminating NUL.
struct LineCase {
  const char* what;
  std::string content;
  int size;
  std::vector<std::string> lines;
};

// With size 4, each piece holds 3 characters and a NUL, so "abcdef\nx" gives "abc", "def", then an
// empty line for the LF that follows, then "x".
const LineCase kLineCases[] = {
    {"LF and CR LF", "one\r\ntwo\nthree", 100, {"one", "two", "three"}},
    {"all trailing CRs go", "a\r\r\n\nb", 100, {"a", "", "b"}},
    {"a NUL byte ends a line", std::string("ab\0cd\n", 6), 100, {"ab", "cd"}},
    {"the size limit splits a line", "abcdef\nx", 4, {"abc", "def", "", "x"}},
    {"a final line end gives no extra line", "x\n", 100, {"x"}},
    {"empty file", "", 100, {}},
};

TEST_F(StdFileTest, ReadLine) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.what);
    std::string path = Path("lines");
    Put(path, c.content);
    StdFile file;
    ASSERT_EQ(file.Open(path.c_str(), StdFile::kRead), 0);
    std::vector<std::string> lines;
    std::vector<char> buffer(static_cast<size_t>(c.size));
    int result;
    while ((result = file.ReadLine(buffer.data(), c.size)) == 0) lines.push_back(buffer.data());
    // The end of the file ends the loop with -1 and also sets Error() to -1.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(file.Error(), -1);
    EXPECT_EQ(lines, c.lines);

    // The unlimited form splits the same way where no line is too long.
    if (c.size == 100) {
      // Seek(0) rewinds, so the Estring overload, which has no size limit, reads the same content
      // again.
      file.Seek(0);
      std::vector<std::string> again;
      Estring line;
      while (file.ReadLine(line) == 0) again.push_back(line.c_str());
      EXPECT_EQ(again, c.lines);
    }
  }
}

// Read with a count returns 0 even for a short read, and 0 with count 0 at the end. Without a
// count, from offset 7 asking for 5 gets only "789" and still returns 0. A further Read returns -1
// and leaves -1 in Error until a successful call.
TEST_F(StdFileTest, ShortReadsAndTheEndOfTheFile) {
  std::string path = Path("ten");
  Put(path, "0123456789");
  StdFile file;
  ASSERT_EQ(file.Open(path.c_str(), StdFile::kRead), 0);
  char buffer[16];
  int count = -1;
  EXPECT_EQ(file.Read(buffer, 4, count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(file.Read(buffer, 10, count), 0);  // short: 0 all the same
  EXPECT_EQ(count, 6);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(file.Read(buffer, 4, count), 0);   // with a count, the end is not an error
  EXPECT_EQ(count, 0);

  ASSERT_EQ(file.Seek(7), 0);
  EXPECT_EQ(file.Read(buffer, 5), 0);          // short without a count: still 0
  EXPECT_EQ(file.Read(buffer, 5), -1);         // nothing at all: -1
  EXPECT_EQ(file.Error(), -1);
  EXPECT_EQ(file.Seek(0), 0);                  // a successful call clears it
  EXPECT_EQ(file.Error(), 0);
}

TEST_F(StdFileTest, ReadsAcrossBufferRefillsAndSeeks) {
  std::string path = Path("big");
  std::string content;
  for (int i = 0; i < 10000; ++i) content += static_cast<char>('a' + i % 26);
  Put(path, content);
  StdFile file;
  ASSERT_EQ(file.Open(path.c_str(), StdFile::kRead), 0);
  std::string back;
  char chunk[3000];
  int count;
  // 3000-byte chunks come back as 3000, 3000, 3000, 1000, then 0, which ends the loop after
  // appending nothing.
  do {
    file.Read(chunk, sizeof(chunk), count);
    back.append(chunk, static_cast<size_t>(count));
  } while (count > 0);
  EXPECT_EQ(back, content);
  EXPECT_EQ(file.Tell(), 10000);

  struct SeekCase {
    int64_t offset;
  } seeks[] = {{9000}, {8200}, {100}, {4095}, {4096}, {9999}, {0}};
  for (const SeekCase& s : seeks) {
    ASSERT_EQ(file.Seek(s.offset), 0) << s.offset;
    EXPECT_EQ(file.Tell(), s.offset);
    char c;
    ASSERT_EQ(file.Read(&c, 1), 0) << s.offset;
    EXPECT_EQ(c, content[static_cast<size_t>(s.offset)]) << s.offset;
  }
  // The loop ended after reading the byte at 0, so the position is 1. SeekBy(-1) brings it to 0,
  // and SeekBy(26) to 26, where content[26] is 'a' + 26 % 26, i.e. 'a'.
  ASSERT_EQ(file.SeekBy(-1), 0);
  EXPECT_EQ(file.Tell(), 0);
  ASSERT_EQ(file.SeekBy(26), 0);
  char c;
  file.Read(&c, 1);
  EXPECT_EQ(c, 'a');
}

// 9000 bytes in 700-byte pieces are 12 full pieces and a last piece of 600. Size counts bytes
// still waiting in the buffer.
TEST_F(StdFileTest, WritesMoreThanOneBuffer) {
  std::string path = Path("written");
  std::string content;
  for (int i = 0; i < 9000; ++i) content += static_cast<char>('0' + i % 10);
  StdFile file;
  ASSERT_EQ(file.Open(path.c_str(), StdFile::kWrite | StdFile::kCreate), 0);
  for (size_t at = 0; at < content.size(); at += 700)
    EXPECT_EQ(file.Write(content.data() + at, static_cast<int>(std::min<size_t>(700, content.size() - at))), 0);
  EXPECT_EQ(file.Tell(), 9000);
  EXPECT_EQ(file.Size(), 9000);  // buffered bytes count
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(Get(path), content);
}

// kAppend opens at the end (Tell 10), but after Seek(0) writes go to the current position. Reading
// 3 bytes puts it at 3, "XY" overwrites offsets 3 and 4, and the next read returns '5'.
TEST_F(StdFileTest, WritingAfterReadingGoesToTheLogicalPosition) {
  std::string path = Path("mixed");
  Put(path, "0123456789");
  StdFile file;
  ASSERT_EQ(file.Open(path.c_str(), StdFile::kRead | StdFile::kWrite | StdFile::kAppend), 0);
  EXPECT_EQ(file.Tell(), 10);
  ASSERT_EQ(file.Seek(0), 0);
  char buffer[3];
  ASSERT_EQ(file.Read(buffer, 3), 0);
  EXPECT_EQ(file.Write("XY", 2), 0);
  EXPECT_EQ(file.Tell(), 5);
  char next;
  ASSERT_EQ(file.Read(&next, 1), 0);  // back to reading: flushes first
  EXPECT_EQ(next, '5');
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(Get(path), "012XY56789");
}

struct OpenCase {
  const char* what;
  bool exists;
  int flags;
  int result;
  const char* contentAfter;  // null: no file
};

const OpenCase kOpenCases[] = {
    {"read keeps the contents", true, StdFile::kRead, 0, "old"},
    {"write alone truncates", true, StdFile::kWrite, 0, ""},
    {"read and write without append truncates", true, StdFile::kRead | StdFile::kWrite, 0, ""},
    {"append keeps the contents", true, StdFile::kWrite | StdFile::kAppend, 0, "old"},
    {"missing file without create", false, StdFile::kWrite, ENOENT, nullptr},
    {"missing file for reading", false, StdFile::kRead | StdFile::kCreate, 0, ""},
    {"create makes a missing file", false, StdFile::kWrite | StdFile::kCreate, 0, ""},
};

TEST_F(StdFileTest, OpenFlags) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.what);
    std::string path = Path("open");
    // The unlink result is ignored, because the file is often already missing. Each case then
    // creates the file only if it should exist.
    unlink(path.c_str());
    if (c.exists) Put(path, "old");
    StdFile file;
    EXPECT_EQ(file.Open(path.c_str(), c.flags), c.result);
    EXPECT_EQ(file.IsOpen(), c.result == 0);
    // Close is called even when Open failed, and its result is not checked.
    file.Close();
    if (c.contentAfter)
      EXPECT_EQ(Get(path), c.contentAfter);
    else
      EXPECT_NE(access(path.c_str(), F_OK), 0);
  }
}

// umask 0 makes the created modes exact: 0664 normally and 0775 with kExecutable. Close-on-exec is
// set unless kKeepOnExec is given.
TEST_F(StdFileTest, PermissionsAndCloseOnExec) {
  mode_t old = umask(0);
  struct Case {
    const char* name;
    int flags;
    mode_t mode;
    bool closeOnExec;
  } cases[] = {
      {"plain", StdFile::kWrite | StdFile::kCreate, 0664, true},
      {"exec", StdFile::kWrite | StdFile::kCreate | StdFile::kExecutable, 0775, true},
      {"kept", StdFile::kWrite | StdFile::kCreate | StdFile::kKeepOnExec, 0664, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StdFile file;
    ASSERT_EQ(file.Open(Path(c.name).c_str(), c.flags), 0);
    EXPECT_EQ((fcntl(file.Descriptor(), F_GETFD) & FD_CLOEXEC) != 0, c.closeOnExec);
    struct stat status;
    ASSERT_EQ(stat(Path(c.name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, c.mode);
  }
  umask(old);
}

// Whether any descriptor of the process refers to path.
bool IsOpenInProcess(const std::string& path) {
  // /proc/self/fd links name resolved absolute paths, so path is resolved first. A path that does
  // not exist counts as not open.
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return false;
  // Only descriptors 0 to 1023 are scanned, and only where /proc/self/fd exists, as on Linux.
  for (int fd = 0; fd < 1024; ++fd) {
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    // readlink does not NUL-terminate, so one byte is kept free for the terminator. Unused
    // descriptor numbers fail and are skipped.
    ssize_t n = readlink(link, target, sizeof(target) - 1);
    if (n <= 0) continue;
    target[n] = 0;
    if (std::string(target) == resolved) return true;
  }
  return false;
}

// Opening an already open StdFile closes the first descriptor. Name then reports the second path,
// given here through the Westring overload.
TEST_F(StdFileTest, OpeningAgainClosesTheFirstFile) {
  Put(Path("a"), "A");
  Put(Path("b"), "B");
  StdFile file;
  ASSERT_EQ(file.Open(Path("a").c_str(), StdFile::kRead), 0);
  EXPECT_TRUE(IsOpenInProcess(Path("a")));
  ASSERT_EQ(file.Open(Westring(Path("b").c_str()), StdFile::kRead), 0);
  EXPECT_FALSE(IsOpenInProcess(Path("a")));
  EXPECT_TRUE(file.Name().EqualsExact(Westring(Path("b").c_str())));
  char c;
  ASSERT_EQ(file.Read(&c, 1), 0);
  EXPECT_EQ(c, 'B');
  file.Close();
  EXPECT_FALSE(IsOpenInProcess(Path("b")));
}

// The Read leaves the position at 4. After truncating to 10, only 6 bytes (offsets 4 to 9) come
// back, though the buffer held 100.
TEST_F(StdFileTest, TruncateAndSize) {
  std::string path = Path("trunc");
  Put(path, std::string(100, 'x'));
  StdFile file;
  ASSERT_EQ(file.Open(path.c_str(), StdFile::kRead | StdFile::kWrite | StdFile::kAppend), 0);
  EXPECT_EQ(file.Size(), 100);
  ASSERT_EQ(file.Seek(0), 0);
  char buffer[4];
  file.Read(buffer, 4);  // the buffer now holds all 100 bytes
  EXPECT_EQ(file.Truncate(10), 0);
  EXPECT_EQ(file.Size(), 10);
  int count;
  char rest[100];
  EXPECT_EQ(file.Read(rest, 100, count), 0);
  EXPECT_EQ(count, 6);  // nothing past the new end comes from the buffer
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(Get(path), std::string(10, 'x'));
}

// The second time, 4102444800 seconds, is above 2147483647, the largest 32-bit signed value. Both
// the time and the 7 pending bytes must survive Close, as the stat afterwards checks.
TEST_F(StdFileTest, ModificationTimeSurvivesBufferedWritesAnd2038) {
  const Timestamp times[] = {{500, 1300000000}, {0, 4102444800LL}};  // 2011, and 2100
  for (const Timestamp& t : times) {
    SCOPED_TRACE(t.seconds);
    std::string path = Path("times");
    StdFile file;
    ASSERT_EQ(file.Open(path.c_str(), StdFile::kWrite | StdFile::kCreate), 0);
    file.WriteString("pending");
    EXPECT_EQ(file.SetModificationTime(t), 0);
    Timestamp read{};
    EXPECT_EQ(file.ModificationTime(read), 0);
    EXPECT_EQ(read, t);
    EXPECT_EQ(file.Close(), 0);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(static_cast<int64_t>(status.st_mtim.tv_sec), t.seconds);
    EXPECT_EQ(status.st_size, 7);
  }
}

// The read-only descriptor makes the first real write fail with EBADF. From then on every call
// returns that error, until Open starts over.
TEST_F(StdFileTest, AFailureSticksUntilTheFileIsClosed) {
  std::string path = Path("readonly");
  Put(path, "data");
  StdFile file;
  ASSERT_EQ(file.Open(path.c_str(), StdFile::kRead), 0);
  EXPECT_EQ(file.Write("x", 1), 0);       // only buffered so far
  EXPECT_EQ(file.Flush(), EBADF);         // the descriptor is read-only
  EXPECT_EQ(file.Write("y", 1), EBADF);   // nothing more is taken
  Timestamp time;
  EXPECT_EQ(file.ModificationTime(time), EBADF);  // fstat works, the file stays failed
  EXPECT_EQ(file.Seek(0), EBADF);
  char c;
  EXPECT_EQ(file.Read(&c, 1), EBADF);
  EXPECT_EQ(file.Close(), EBADF);
  EXPECT_EQ(Get(path), "data");
  // Opening again starts clean.
  ASSERT_EQ(file.Open(path.c_str(), StdFile::kRead), 0);
  EXPECT_EQ(file.Read(&c, 1), 0);
  EXPECT_EQ(file.Close(), 0);
}

// Reading past the end returns -1 without failing the file. Seek(1) clears that mark, and a Write
// after the end mark appends "c".
TEST_F(StdFileTest, TheEndOfTheFileIsNoFailure) {
  std::string path = Path("short");
  Put(path, "ab");
  StdFile file;
  ASSERT_EQ(file.Open(path.c_str(), StdFile::kRead | StdFile::kWrite | StdFile::kAppend), 0);
  ASSERT_EQ(file.Seek(0), 0);
  char buffer[4];
  EXPECT_EQ(file.Read(buffer, 2), 0);
  EXPECT_EQ(file.Read(buffer, 1), -1);
  EXPECT_EQ(file.Seek(1), 0);  // inside the buffer: the mark goes
  EXPECT_EQ(file.Read(buffer, 1), 0);
  EXPECT_EQ(buffer[0], 'b');
  EXPECT_EQ(file.Read(buffer, 1), -1);
  EXPECT_EQ(file.Write("c", 1), 0);  // writing on at the end
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(Get(path), "abc");
}

// The seam fails one write system call; everything after it in that file
// is refused, and Close tells, however many writes went well after it.
TEST_F(StdFileTest, AWriteThatFailsOnceIsNeverLost) {
  // The 1000-byte Writes leave as system writes of 4096, 4096 and then 1808 at Close. sizeAfter is
  // what reached the file before the failing call: 0, 4096 or 8192. A fault set for a 4th write
  // never fires.
  const struct {
    const char* name;
    int failingWrite;  // 0: none
    int error;
    int closeResult;
    size_t sizeAfter;
  } cases[] = {
      {"no fault", 0, 0, 0, 10000},
      {"the first write", 1, ENOSPC, ENOSPC, 0},
      {"the second write", 2, EIO, EIO, 4096},
      {"the last write, at close", 3, ENOSPC, ENOSPC, 8192},
      {"a fault past the last write never comes", 4, ENOSPC, 0, 10000},
  };
  std::string content;
  for (int i = 0; i < 10000; ++i) content += char('a' + i % 26);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("faulty");
    StdFile file;
    ASSERT_EQ(file.Open(path.c_str(), StdFile::kWrite | StdFile::kCreate), 0);
    StdFile::FailWriteOnce(c.failingWrite, c.error);
    // The Write results are ignored on purpose, because the failure must still come out of Close.
    for (size_t at = 0; at < content.size(); at += 1000) file.Write(content.data() + at, 1000);
    EXPECT_EQ(file.Close(), c.closeResult);
    // Reset before Get and the next case, so an unfired seam cannot hit a later write.
    StdFile::FailWriteOnce(0, 0);
    EXPECT_EQ(Get(path), content.substr(0, c.sizeAfter));
  }
}

// A StdFile that was never opened answers Read with EBADF. A failed Open returns the errno and
// also leaves it in Error.
TEST_F(StdFileTest, ClosedFileReportsBadDescriptor) {
  StdFile file;
  char c;
  EXPECT_EQ(file.Read(&c, 1), EBADF);
  EXPECT_EQ(file.Open(Path("missing").c_str(), StdFile::kRead), ENOENT);
  EXPECT_EQ(file.Error(), ENOENT);
}

}  // namespace
