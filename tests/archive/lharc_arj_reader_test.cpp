// LHARC and ARJ listings. lhasa only extracts, so LHA archives are built
// by the test and cross-checked by lhasa's own listing; ARJ archives are
// made by arj.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/time.h"
#include "tests/archive/archive_fixtures.h"
#include "tests/archive/archive_test_support.h"

namespace {

using fixture::LhaMember;
using Strings = std::vector<std::string>;

// Builds an LhaMember from a name, its data and an optional directory; every other field keeps its
// default, so tests set isDirectory or unixMode on the result afterwards.
LhaMember Lha(const std::string& name, const std::string& data, const std::string& directory = std::string()) {
  LhaMember m;
  m.name = name;
  m.data = data;
  m.directory = directory;
  return m;
}

// Collects everything the command writes to its standard output, in reads of up to 4096 bytes
// until fread returns 0. If popen fails the result is empty, and the command's exit status is
// never looked at.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

class LharcArchiveTest : public ArchiveTest {};

TEST_F(LharcArchiveTest, HeaderLevelsZeroOneAndTwo) {
  REQUIRE_PROGRAM("lha");
  // A member with an empty name, a directory of "docs/old" and isDirectory set; it is listed as
  // "docs/old/".
  LhaMember directory = Lha("", "", "docs/old");
  directory.isDirectory = true;
  LhaMember level1 = Lha("notes.txt", "level one", "docs");
  level1.unixMode = 0100600;
  LhaMember level2 = Lha("guide.txt", std::string(300, 'g'), "docs/old");
  level2.unixMode = 0100640;
  // The headers run level 0, level 0, level 1, level 2, level 2, and a single zero byte stands
  // where a further header would begin.
  const std::string archive = fixture::LhaLevel0(Lha("readme.txt", "level zero")) +
                              fixture::LhaLevel0(Lha("dos\\path.txt", "backslash")) + fixture::LhaLevel1(level1) +
                              fixture::LhaLevel2(level2) + fixture::LhaLevel2(directory) + std::string(1, '\0');
  Write("t.lzh", archive);
  // The archive is what lhasa reads too.
  const std::string listing = CommandOutput("lha l '" + (dir_ / "t.lzh") + "' 2>&1");
  for (const char* name : {"readme.txt", "notes.txt", "guide.txt"})
    EXPECT_NE(listing.find(name), std::string::npos) << listing;

  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "t.lzh"));
  EXPECT_EQ(store.Format(), kArchiveLharc);
  // The member stored as "dos\\path.txt" is listed as "dos/path.txt": the backslash is taken as a
  // path separator.
  EXPECT_EQ(Paths(store),
            (Strings{"readme.txt", "docs/notes.txt", "docs/old/", "docs/old/guide.txt", "dos/path.txt"}));
  const TArchiveEntry* zero = FindPath(store, "", "readme.txt");
  // 10 is the length of "level zero"; a level 0 header keeps an MS-DOS date and time, compared
  // through DosToTimestamp.
  EXPECT_EQ(zero->size, 10u);
  EXPECT_EQ(zero->mtime, DosToTimestamp(fixture::kDosDate, fixture::kDosTime));
  const TArchiveEntry* one = FindPath(store, "docs", "notes.txt");
  // 9 is the length of "level one".
  EXPECT_EQ(one->size, 9u);
  EXPECT_EQ(one->packedSize, 9u);  // the extended headers are not the member's data
  EXPECT_EQ(one->mode, 0100600);
  const TArchiveEntry* two = FindPath(store, "docs/old", "guide.txt");
  // 300 is the length of the 'g' data. Unlike level zero, the time here is checked directly as
  // Unix seconds.
  EXPECT_EQ(two->size, 300u);
  EXPECT_EQ(two->mode, 0100640);
  EXPECT_EQ(two->mtime.seconds, 1600000000);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(LharcArchiveTest, SelfExtractingAndDamagedArchives) {
  // No REQUIRE_PROGRAM here, because nothing outside the test writes or reads these archives.
  const std::string body = fixture::LhaLevel0(Lha("a.txt", "a")) + fixture::LhaLevel1(Lha("b.txt", "b", "dir"));
  // "MZ" and 30000 filler bytes come before the archive, so the reader has to find the first
  // header behind them.
  Write("setup.exe", "MZ" + std::string(30000, '\x90') + body + std::string(1, '\0'));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "setup.exe"));
  EXPECT_EQ(Paths(store), (Strings{"a.txt", "dir/b.txt"}));

  // The second header's extended header announces one more that would
  // reach beyond the member's data.
  std::string damaged = body;
  // The length of the first complete member, which is the offset where the level 1 header of
  // "b.txt" starts.
  const size_t second = fixture::LhaLevel0(Lha("a.txt", "a")).size();
  fixture::Put16(damaged, second + 32 + 5, 0x7000);
  Write("damaged.lzh", damaged);
  // A damaged header fails the whole open instead of listing "a.txt" alone. Contrast this with the
  // cut archive below.
  EXPECT_FALSE(Open(store, "damaged.lzh"));
  EXPECT_EQ(messages_, Strings{"Error in LHARC header"});

  messages_.clear();
  // The cut falls 10 bytes into the second header. The member before it is still listed, and no
  // message is given.
  Write("cut.lzh", body.substr(0, second + 10));
  ASSERT_TRUE(Open(store, "cut.lzh"));
  EXPECT_EQ(Paths(store), Strings{"a.txt"});
  EXPECT_TRUE(messages_.empty());
}

class ArjArchiveTest : public ArchiveTest {};

TEST_F(ArjArchiveTest, ListsARealArchive) {
  REQUIRE_PROGRAM("arj");
  dir_.Dir("src");
  dir_.Dir("src/a");
  dir_.Dir("src/a/b");
  WriteBytes(dir_ / "src/top.txt", "top\n");
  WriteBytes(dir_ / "src/a/b/deep.txt", std::string(5000, 'd'));
  // Run from inside src with ".", so the stored paths are relative to src.
  Shell(dir_, "cd src && arj a -r ../t.arj .");
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "t.arj"));
  EXPECT_EQ(store.Format(), kArchiveArj);
  // No entries for the directories a and a/b show up here.
  EXPECT_EQ(Paths(store), (Strings{"top.txt", "a/b/deep.txt"}));
  const TArchiveEntry* deep = FindPath(store, "a/b", "deep.txt");
  EXPECT_EQ(deep->size, 5000u);
  // 5000 copies of one byte compress, so the packed size must be smaller.
  EXPECT_LT(deep->packedSize, 5000u);
  EXPECT_EQ(deep->mode, S_IFREG | 0644);  // arj's Unix host keeps the permissions
  struct stat status;
  ASSERT_EQ(stat((dir_ / "src/top.txt").c_str(), &status), 0);
  EXPECT_EQ(FindPath(store, "", "top.txt")->mtime.seconds, status.st_mtime);  // and a Unix time
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArjArchiveTest, DamageBehindAValidMainHeader) {
  REQUIRE_PROGRAM("arj");
  WriteBytes(dir_ / "one.txt", "one");
  WriteBytes(dir_ / "two.txt", "two");
  Shell(dir_, "arj a t.arj one.txt two.txt");
  const std::string good = ReadBytes(dir_ / "t.arj");
  // The first local header's CRC no longer matches.
  std::string damaged = good;
  // Makes sure the two-byte sequence occurs somewhere before the first "one.txt", so the test
  // stops loudly if arj lays the file out differently.
  ASSERT_NE(good.rfind("\x60\xEA", good.find("one.txt")), std::string::npos);
  // Changes a single byte of the first stored name.
  damaged[good.find("one.txt")] = 'X';
  Write("damaged.arj", damaged);
  ArchiveEntryStore store;
  // Damage after a valid main header fails the open with exactly one message; nothing is listed.
  EXPECT_FALSE(Open(store, "damaged.arj"));
  EXPECT_EQ(messages_, Strings{"Error in ARJ header"});

  messages_.clear();
  // The undamaged archive is still found behind 40000 bytes of leading code.
  Write("setup.exe", "MZ" + std::string(40000, '\x90') + good);
  ASSERT_TRUE(Open(store, "setup.exe"));
  EXPECT_EQ(Paths(store), (Strings{"one.txt", "two.txt"}));
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
