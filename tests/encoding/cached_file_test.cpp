// CachedFile on real files: block boundaries, the end of the file, files
// that grow, shrink, vanish or cannot be read, offsets beyond 4 GiB, the
// read-ahead thread and how often blocks are read.

#include "encoding/cached_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/encoding/encoding_test_support.h"

namespace {

constexpr int kBlock = CachedFile::kBlockSize;

// Every byte differs from its neighbours and from the byte a block away.
std::string Pattern(int64_t size) {
  std::string s(size_t(size), '\0');
  for (int64_t i = 0; i < size; ++i) s[size_t(i)] = char((i * 7 + i / kBlock * 13) & 0xFF);
  return s;
}

int64_t TotalReads(const CachedFile& file) {
  const CachedFile::TStats s = file.Stats();
  return s.ownReads + s.readAheadReads;
}

TEST(CachedFileTest, BytesAroundBlockBoundariesAndTheEnd) {
  TempDir dir;
  const std::string content = Pattern(3 * kBlock + 100);
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Put("f", content)), 0);
  EXPECT_EQ(file.Size(), int64_t(content.size()));
  const int64_t size = int64_t(content.size());
  struct Case {
    const char* name;
    int64_t offset;
  } const kCases[] = {
      {"first byte", 0},
      {"last of block 0", kBlock - 1},
      {"first of block 1", kBlock},
      {"last of block 2", 3 * kBlock - 1},
      {"first of the short block", 3 * kBlock},
      {"last byte", size - 1},
      {"back to block 0", 5},
      {"the size", size},
      {"past the size", size + 1},
      {"a block past the end", size + kBlock},
      {"negative", -1},
      {"far negative", INT64_MIN + 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const int expected = c.offset >= 0 && c.offset < size ? uint8_t(content[size_t(c.offset)]) : -1;
    EXPECT_EQ(file.ByteAt(c.offset), expected);
  }
  EXPECT_EQ(file.Size(), size);
  EXPECT_EQ(file.LastError(), 0);
}

TEST(CachedFileTest, NothingOpen) {
  CachedFile file;
  EXPECT_EQ(file.ByteAt(0), -1);
  int available = 7;
  EXPECT_EQ(file.Span(0, available), nullptr);
  EXPECT_EQ(available, 0);
  char buffer[4];
  EXPECT_EQ(file.Read(buffer, 4), 0);
}

TEST(CachedFileTest, EmptyFile) {
  TempDir dir;
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Put("f", "")), 0);
  EXPECT_EQ(file.Size(), 0);
  EXPECT_EQ(file.ByteAt(0), -1);
}

TEST(CachedFileTest, SpanRunsToTheEndOfTheBlock) {
  TempDir dir;
  const std::string content = Pattern(kBlock + 10);
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Put("f", content)), 0);
  int available = 0;
  const uint8_t* p = file.Span(kBlock - 3, available);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(available, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 3), content.substr(kBlock - 3, 3));
  p = file.Span(kBlock + 4, available);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(available, 6);
  EXPECT_EQ(file.Span(kBlock + 10, available), nullptr);
}

TEST(CachedFileTest, SequentialReadsAcrossBlocks) {
  TempDir dir;
  const std::string content = Pattern(5 * kBlock + 333);
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Put("f", content)), 0);
  std::string read;
  std::vector<char> buffer(7000);
  for (;;) {
    const int n = file.Read(buffer.data(), int(buffer.size()));
    if (n == 0) break;
    read.append(buffer.data(), size_t(n));
  }
  EXPECT_EQ(read == content, true);
  EXPECT_EQ(file.Position(), int64_t(content.size()));
  file.Seek(kBlock - 2);
  char four[4];
  ASSERT_EQ(file.Read(four, 4), 4);
  EXPECT_EQ(std::string(four, 4), content.substr(kBlock - 2, 4));
  file.Seek(-5);
  EXPECT_EQ(file.Position(), 0);
}

// Reading a file byte by byte, forward or backward, reads each block once
// (from the file by the owner or the thread) and never holds more than the
// four blocks and the read-ahead buffer.
TEST(CachedFileTest, EachBlockReadOncePerPass) {
  TempDir dir;
  struct Case {
    const char* name;
    int64_t size;
    bool backward;
  } const kCases[] = {
      {"forward, whole blocks", 40 * int64_t(kBlock), false},
      {"forward, a short last block", 40 * int64_t(kBlock) + 77, false},
      {"backward, whole blocks", 40 * int64_t(kBlock), true},
      {"backward, a short last block", 40 * int64_t(kBlock) + 77, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string content = Pattern(c.size);
    CachedFile file;
    ASSERT_EQ(file.Open(dir.Put("f", content)), 0);
    bool same = true;
    int maxBuffers = 0;
    for (int64_t i = 0; i < c.size; ++i) {
      const int64_t at = c.backward ? c.size - 1 - i : i;
      same = same && file.ByteAt(at) == uint8_t(content[size_t(at)]);
      if (i % 1000 == 0 && file.BuffersHeld() > maxBuffers) maxBuffers = file.BuffersHeld();
    }
    EXPECT_TRUE(same);
    const int64_t blocks = (c.size + kBlock - 1) / kBlock;
    EXPECT_LE(TotalReads(file), blocks + 1);
    EXPECT_GE(file.Stats().ownReads + file.Stats().readAheadHits, blocks);
    EXPECT_LE(maxBuffers, 5);
    EXPECT_LE(file.BuffersHeld(), 5);
  }
}

// Going back and forth within four blocks reads nothing again.
TEST(CachedFileTest, FourBlocksStayCached) {
  TempDir dir;
  const std::string content = Pattern(10 * kBlock);
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Put("f", content)), 0);
  for (int64_t b = 2; b < 6; ++b) file.ByteAt(b * kBlock + 1);
  const int64_t before = file.Stats().ownReads + file.Stats().readAheadHits;
  for (int round = 0; round < 3; ++round)
    for (int64_t b : {5, 2, 4, 3})
      for (int64_t i = b * kBlock; i < (b + 1) * kBlock; i += 97)
        EXPECT_EQ(file.ByteAt(i), uint8_t(content[size_t(i)]));
  EXPECT_EQ(file.Stats().ownReads + file.Stats().readAheadHits, before);
}

// Jumps, forward and backward runs, mixed, against the file's bytes: the
// read-ahead thread's buffer swaps must never hand over the wrong block.
TEST(CachedFileTest, RandomWalkMatchesTheFile) {
  TempDir dir;
  const int64_t size = 64 * int64_t(kBlock) + 1234;
  const std::string content = Pattern(size);
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Put("f", content)), 0);
  uint32_t x = 99;
  int64_t at = 0;
  int mismatches = 0;
  for (int step = 0; step < 400; ++step) {
    x = x * 1103515245 + 12345;
    const int kind = (x >> 16) % 4;
    if (kind == 0) at = int64_t((x >> 8) % uint32_t(size));
    const int run = int((x >> 4) % 3000) + 1;
    const int direction = kind == 1 ? -1 : 1;
    for (int i = 0; i < run; ++i, at += direction) {
      const int expected = at >= 0 && at < size ? uint8_t(content[size_t(at)]) : -1;
      if (file.ByteAt(at) != expected) ++mismatches;
    }
    if (at < 0) at = 0;
    if (at >= size) at = size - 1;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(CachedFileTest, GrowingFile) {
  TempDir dir;
  struct Case {
    const char* name;
    bool mayGrow;
    int expected;
    int64_t size;
  } const kCases[] = {
      {"without MayGrow the end stays", false, -1, 100},
      {"with MayGrow the new bytes are read", true, 'x', 150},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CachedFile file;
    ASSERT_EQ(file.Open(dir.Put("log", std::string(100, 'a'))), 0);
    file.SetMayGrow(c.mayGrow);
    EXPECT_EQ(file.ByteAt(99), 'a');
    EXPECT_EQ(file.ByteAt(100), -1);
    dir.Append("log", std::string(50, 'x'));
    EXPECT_EQ(file.ByteAt(100), c.expected);
    EXPECT_EQ(file.Size(), c.size);
  }
}

TEST(CachedFileTest, GrowthFoundByANewBlockIsBelievedWithoutMayGrow) {
  TempDir dir;
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Put("log", std::string(100, 'a'))), 0);
  EXPECT_EQ(file.ByteAt(0), 'a');
  dir.Append("log", std::string(3 * kBlock, 'y'));
  // Block 1 was never cached: reading it finds the file longer.
  EXPECT_EQ(file.ByteAt(kBlock + 5), 'y');
  EXPECT_EQ(file.Size(), 2 * int64_t(kBlock));
  // Now the known size covers the rest of block 0, which is read again.
  EXPECT_EQ(file.ByteAt(100), 'y');
}

TEST(CachedFileTest, ProbingFarPastTheEndDoesNotGrowTheSize) {
  TempDir dir;
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Put("f", "abc")), 0);
  file.SetMayGrow(true);
  EXPECT_EQ(file.ByteAt(10 * int64_t(kBlock)), -1);
  EXPECT_EQ(file.Size(), 3);
  EXPECT_EQ(file.ByteAt(2), 'c');
}

// A file cut short while open: bytes beyond the new end are not made up
// from the unread part of a block.
TEST(CachedFileTest, ShrinkingFile) {
  TempDir dir;
  const std::string content = Pattern(20000);
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Put("f", content)), 0);
  EXPECT_EQ(file.ByteAt(19000), uint8_t(content[19000]));
  ASSERT_EQ(truncate((dir / "f").c_str(), 5000), 0);
  EXPECT_EQ(file.ByteAt(3000), uint8_t(content[3000]));
  EXPECT_EQ(file.ByteAt(6000), -1);
  EXPECT_EQ(file.Size(), 5000);
  EXPECT_EQ(file.ByteAt(19000), -1);
}

TEST(CachedFileTest, RemovedWhileOpenStaysReadable) {
  TempDir dir;
  const std::string content = Pattern(3 * kBlock);
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Put("f", content)), 0);
  ASSERT_EQ(unlink((dir / "f").c_str()), 0);
  EXPECT_EQ(file.ByteAt(2 * kBlock + 9), uint8_t(content[2 * kBlock + 9]));
  EXPECT_EQ(file.LastError(), 0);
}

TEST(CachedFileTest, OpenFailures) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  struct Case {
    const char* name;
    Westring path;
    int error;
  } const kCases[] = {
      {"missing", dir.Wide("missing"), ENOENT},
      {"below a missing directory", dir.Wide("missing/below"), ENOENT},
      {"a directory", dir.Wide("sub"), EISDIR},
      // Opening a FIFO would wait for a writer.
      {"a FIFO", dir.Wide("fifo"), EINVAL},
      {"a terminal or another character device", Westring(L"/dev/null"), EINVAL},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CachedFile file;
    EXPECT_EQ(file.Open(c.path), c.error);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.ByteAt(0), -1);
  }
}

// A read error reads as the end, is kept in LastError, and a failed block
// is not read again for every byte asked of it.
TEST(CachedFileTest, UnreadableFile) {
  TempDir dir;
  struct Case {
    const char* name;
    Westring path;
    int mode;
    int error;
  } const kCases[] = {
      // A regular file whose reads fail: memory at address 0 is never mapped.
      {"a read error", Westring(L"/proc/self/mem"), StdFile::kRead, EIO},
      {"a file open for writing only", dir.Put("w", std::string(100, 'a')), StdFile::kWrite | StdFile::kAppend,
       EBADF},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CachedFile file;
    ASSERT_EQ(file.Open(c.path, c.mode), 0);
    EXPECT_EQ(file.ByteAt(0), -1);
    EXPECT_EQ(file.LastError(), c.error);
    const int64_t reads = file.Stats().ownReads;
    EXPECT_EQ(file.ByteAt(1), -1);
    EXPECT_EQ(file.ByteAt(0), -1);
    EXPECT_EQ(file.Stats().ownReads, reads);
  }
}

// A sparse file of 5 GiB: offsets past 32 bits address the right bytes.
TEST(CachedFileTest, OffsetsBeyondFourGiB) {
  TempDir dir;
  const std::string path = dir / "sparse";
  const int64_t size = (int64_t(5) << 30) + 10;
  const int64_t mark = (int64_t(4) << 30) + 3;
  {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    ASSERT_EQ(pwrite(fd, "M", 1, mark), 1);
    ASSERT_EQ(pwrite(fd, "E", 1, size - 1), 1);
    close(fd);
  }
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Wide("sparse")), 0);
  EXPECT_EQ(file.Size(), size);
  EXPECT_EQ(file.ByteAt(mark), 'M');
  EXPECT_EQ(file.ByteAt(mark - 1), 0);
  EXPECT_EQ(file.ByteAt(mark & 0xFFFFFFFF), 0);  // the same offset cut to 32 bits
  EXPECT_EQ(file.ByteAt(size - 1), 'E');
  EXPECT_EQ(file.ByteAt(size), -1);
  file.Seek(mark - 1);
  char two[2];
  ASSERT_EQ(file.Read(two, 2), 2);
  EXPECT_EQ(two[1], 'M');
  EXPECT_EQ(file.Position(), mark + 1);
}

TEST(CachedFileTest, ReopenAndCloseWithReadAheadUnderWay) {
  TempDir dir;
  const std::string a = Pattern(8 * kBlock);
  const std::string b(8 * kBlock, 'b');
  dir.Put("b", b);
  CachedFile file;
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(file.Open(dir.Put("a", a)), 0);
    for (int64_t i = 0; i < 3 * kBlock; i += 512) ASSERT_EQ(file.ByteAt(i), uint8_t(a[size_t(i)]));
    // Open closes the old file, its thread and its cache first.
    ASSERT_EQ(file.Open(dir.Wide("b")), 0);
    for (int64_t i = 0; i < 3 * kBlock; i += 512) ASSERT_EQ(file.ByteAt(i), 'b');
    file.Close();
    EXPECT_EQ(file.ByteAt(0), -1);
  }
}

TEST(CachedFileTest, EmptyCacheForgetsOldBytes) {
  TempDir dir;
  CachedFile file;
  ASSERT_EQ(file.Open(dir.Put("f", std::string(3 * kBlock, 'a')), StdFile::kRead), 0);
  EXPECT_EQ(file.ByteAt(kBlock + 1), 'a');
  {
    const int fd = open((dir / "f").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "zz", 2, kBlock), 2);
    ASSERT_EQ(ftruncate(fd, kBlock + 2), 0);
    close(fd);
  }
  EXPECT_EQ(file.ByteAt(kBlock + 1), 'a');  // still the cached block
  file.EmptyCache();
  EXPECT_EQ(file.Size(), kBlock + 2);
  EXPECT_EQ(file.ByteAt(kBlock + 1), 'z');
  EXPECT_EQ(file.ByteAt(kBlock + 2), -1);
}

}  // namespace
