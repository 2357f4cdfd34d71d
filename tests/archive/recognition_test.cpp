// Which reader decides a file: the fixed order, the single-member formats
// and their member names, and files that are no archive at all.

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "archive/archive_names.h"
#include "tests/archive/archive_fixtures.h"
#include "tests/archive/archive_test_support.h"

namespace {

using Strings = std::vector<std::string>;

class ArchiveRecognitionTest : public ArchiveTest {};

TEST_F(ArchiveRecognitionTest, CompressedSingleFilesAndCompressedTars) {
  REQUIRE_PROGRAM("tar");
  REQUIRE_PROGRAM("gzip");
  REQUIRE_PROGRAM("bzip2");
  REQUIRE_PROGRAM("xz");
  REQUIRE_PROGRAM("zstd");
  std::string text;
  // Numbered lines until the text reaches at least 3000 bytes; the exact size is taken from
  // text.size() below.
  for (int i = 0; text.size() < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  WriteBytes(dir_ / "notes.txt", text);
  // The commands are joined with &&, so a failing program stops the ones after it.
  Shell(dir_,
        "gzip -c notes.txt > notes.txt.gz && bzip2 -c notes.txt > notes.txt.bz2 && xz -c notes.txt > notes.txt.xz"
        " && tar cf notes.tar notes.txt && gzip -c notes.tar > backup.tgz && bzip2 -c notes.tar > backup.tbz"
        " && xz -c notes.tar > backup.txz && gzip -c notes.txt > REPORT.GZ && xz -c notes.tar > backup.tar.xz"
        " && zstd -q -c notes.tar > backup.tar.zst && zstd -q -c notes.tar > backup.tzst"
        " && zstd -q -c notes.txt > notes.txt.zst");
  struct Case {
    const char* file;
    int format;
    const char* member;
    uint64_t size;
  } cases[] = {
      {"notes.txt.gz", kArchiveGzip, "notes.txt", text.size()},  // gzip keeps the size in its trailer
      {"REPORT.GZ", kArchiveGzip, "REPORT", text.size()},
      {"notes.txt.bz2", kArchiveBzip2, "notes.txt", kUnknownArchiveSize},
      {"notes.txt.xz", kArchiveXz, "notes.txt", kUnknownArchiveSize},
      {"backup.tgz", kArchiveTarGzip, "notes.txt", text.size()},
      {"backup.tbz", kArchiveTarBzip2, "notes.txt", text.size()},
      {"backup.txz", kArchiveTarXz, "notes.txt", text.size()},
      {"backup.tar.xz", kArchiveTarXz, "notes.txt", text.size()},
      {"backup.tar.zst", kArchiveTarZstd, "notes.txt", text.size()},
      {"backup.tzst", kArchiveTarZstd, "notes.txt", text.size()},
      {"notes.txt.zst", kArchiveZstd, "notes.txt", kUnknownArchiveSize},
  };
  for (const Case& c : cases) {
    ArchiveEntryStore store;
    ASSERT_TRUE(Open(store, c.file)) << c.file;
    EXPECT_EQ(store.Format(), c.format) << c.file;
    EXPECT_EQ(Paths(store), Strings{c.member}) << c.file;
    EXPECT_EQ(store.At(0)->size, c.size) << c.file;
    // For the single-file formats, the entry's packed size and time are those of the compressed
    // file on disk.
    if (c.format == kArchiveGzip || c.format == kArchiveBzip2 || c.format == kArchiveXz || c.format == kArchiveZstd) {
      struct stat status;
      ASSERT_EQ(stat((dir_ / c.file).c_str(), &status), 0);
      EXPECT_EQ(store.At(0)->packedSize, uint64_t(status.st_size)) << c.file;
      EXPECT_EQ(store.At(0)->mtime.seconds, status.st_mtime) << c.file;
    }
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiveRecognitionTest, SingleMemberNames) {
  struct Case {
    const wchar_t* archive;
    const wchar_t* member;
  } cases[] = {
      {L"a.gz", L"a"},         {L"a.txt.GZ", L"a.txt"},  {L"a.bz2", L"a"},     {L"a.xz", L"a"},
      {L"b.tgz", L"b.tar"},    {L"b.TBZ", L"b.tar"},     {L"b.tbz2", L"b.tar"}, {L"b.txz", L"b.tar"},
      {L"plain", L"plain"},    {L"odd.zip", L"odd.zip"}, {L".gz", L".gz"},      {L"a.b.gz", L"a.b"},
      {L"a.zst", L"a"},        {L"b.tzst", L"b.tar"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::wstring(SingleMemberName(Westring(c.archive)).c_str()), c.member) << Utf8(c.archive);
}

TEST_F(ArchiveRecognitionTest, TheFixedOrderDecides) {
  // A tar whose first member's name starts with "HA": the HA reader must
  // not take it, TAR comes later in the order and does.
  Write("happy.tar", fixture::TarMember(fixture::Header("HAPPY.TXT", '0', 5), "happy") + fixture::TarEnd());
  // A RAR archive behind an executable: ZIP looks first and passes quietly.
  Write("setup.exe", "MZ" + std::string(1000, '\0') +
                         fixture::RarArchive({[] {
                           fixture::RarMember m;
                           m.name = "x";
                           return m;
                         }()}));
  struct Case {
    const char* file;
    int format;
  } cases[] = {{"happy.tar", kArchiveTar}, {"setup.exe", kArchiveRar}};
  for (const Case& c : cases) {
    ArchiveEntryStore store;
    ASSERT_TRUE(Open(store, c.file)) << c.file;
    EXPECT_EQ(store.Format(), c.format) << c.file;
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiveRecognitionTest, FilesThatAreNoArchive) {
  WriteBytes(dir_ / "text.txt", "just some text\n");
  WriteBytes(dir_ / "empty", "");
  // 100000 zero bytes.
  WriteBytes(dir_ / "zeros", std::string(100000, '\0'));
  dir_.Dir("directory");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // "missing" is never created. Every name must fail quietly and leave the store at kNotAnArchive.
  for (const char* name : {"text.txt", "empty", "zeros", "directory", "fifo", "missing"}) {
    ArchiveEntryStore store;
    // A FIFO without a writer must not block the open.
    EXPECT_FALSE(Open(store, name)) << name;
    EXPECT_FALSE(store.IsArchive()) << name;
    EXPECT_EQ(store.Format(), kNotAnArchive) << name;
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiveRecognitionTest, ARelativePathIsMadeAbsolute) {
  Write("one.zip", fixture::ZipArchive({{"a", "a"}}));
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // Moves into the temporary directory so that the relative path resolves there.
  ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
  ArchiveEntryStore store;
  const bool opened = store.Open(Westring(L"./sub/../one.zip"), 0);
  // The working directory is restored before the next ASSERT, which could end the test early and
  // leave the process in the wrong directory.
  ASSERT_EQ(chdir(saved), 0);
  ASSERT_TRUE(opened);
  // "." and ".." must be gone from the stored path, which must equal the absolute path of the
  // file.
  EXPECT_EQ(Utf8(store.Path().c_str()), dir_ / "one.zip");
}

TEST_F(ArchiveRecognitionTest, AChangedOrRemovedArchiveIsNoticed) {
  Write("one.zip", fixture::ZipArchive({{"a", "a"}}));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "one.zip"));
  bool exists = false;
  // Straight after the open nothing has changed, and the out-parameter reports that the file
  // exists.
  EXPECT_FALSE(store.HasChanged(&exists));
  EXPECT_TRUE(exists);
  // Rewriting the archive with a second member must count as a change.
  Write("one.zip", fixture::ZipArchive({{"a", "a"}, {"b", "b"}}));
  EXPECT_TRUE(store.HasChanged(&exists));
  EXPECT_TRUE(exists);
  dir_.Remove("one.zip");
  EXPECT_TRUE(store.HasChanged(&exists));
  EXPECT_FALSE(exists);
}

TEST_F(ArchiveRecognitionTest, ABreakStopsTheReadWithoutAMessage) {
  std::vector<fixture::ZipMember> members;
  members.reserve(1000);
  for (int i = 0; i < 1000; ++i) members.push_back({"f" + std::to_string(i), ""});
  Write("many.zip", fixture::ZipArchive(members));
  // Installs empty hooks and keeps the ones they replace. Those are copied, changed and restored
  // at the end.
  TArchiveHooks hooks = SetArchiveHooks(TArchiveHooks());
  TArchiveHooks stopping = hooks;
  // Every check for a break says yes, so the read stops, leaves no entries and gives no message.
  stopping.breakRequested = [] { return true; };
  SetArchiveHooks(stopping);
  ArchiveEntryStore store;
  EXPECT_FALSE(Open(store, "many.zip"));
  EXPECT_EQ(store.Count(), 0);
  SetArchiveHooks(hooks);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiveRecognitionTest, AProgressWindowWatchesTheRead) {
  Write("one.zip", fixture::ZipArchive({{"a", "a"}}));
  std::vector<uint32_t> waits;
  TArchiveHooks hooks = SetArchiveHooks(TArchiveHooks());
  TArchiveHooks watched = hooks;
  // The first wait "times out", so the window is updated once before the
  // read is seen to be over.
  watched.progressWait = [&waits](CEvent&, uint32_t ms) {
    waits.push_back(ms);
    return waits.size() > 1;
  };
  SetArchiveHooks(watched);
  ArchiveEntryStore store;
  EXPECT_TRUE(Open(store, "one.zip"));
  SetArchiveHooks(hooks);
  // The first wait asks for 1000 ms and returns false, because waits then has only one value. The
  // second asks for 250 ms and returns true.
  EXPECT_EQ(waits, (std::vector<uint32_t>{1000, 250}));
}

}  // namespace
