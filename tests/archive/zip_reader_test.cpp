// ZIP listings: archives made by zip, and hand-made ones for what zip
// does not write (ZIP64 sizes in a small file, damage, hostile names).

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/archive/archive_fixtures.h"
#include "tests/archive/archive_test_support.h"

namespace {

using fixture::ZipArchive;
using fixture::ZipMember;
using fixture::ZipOptions;
using Strings = std::vector<std::string>;

// Hand-made archives come from fixture::ZipArchive, real ones from the zip program run in dir_;
// each test checks messages_ where a report would matter.
class ZipArchiveTest : public ArchiveTest {
 protected:
  // A small tree: files at three depths and an empty directory.
  void MakeTree() {
    dir_.Dir("src");
    dir_.Dir("src/a");
    dir_.Dir("src/a/b");
    // An empty directory can appear in a listing only as its own member, empty/.
    dir_.Dir("src/empty");
    WriteBytes(dir_ / "src/top.txt", "top\n");
    WriteBytes(dir_ / "src/a/one.txt", std::string(1000, 'x'));
    WriteBytes(dir_ / "src/a/b/deep.txt", "deep\n");
  }
};

TEST_F(ZipArchiveTest, ListsEveryMemberOfARealArchiveInArchiveOrder) {
  REQUIRE_PROGRAM("zip");
  MakeTree();
  // Run from inside src with ., so member names have no src/ prefix and zip adds a member for each
  // directory.
  Shell(dir_, "cd src && zip -q -r ../tree.zip .");
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "tree.zip"));
  EXPECT_EQ(store.Format(), kArchiveZip);
  // '/' below every other character: a directory's subtree follows it.
  EXPECT_EQ(Paths(store), (Strings{"top.txt", "a/", "a/one.txt", "a/b/", "a/b/deep.txt", "empty/"}));
  const TArchiveEntry* one = FindPath(store, "a", "one.txt");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->size, 1000u);
  // 1000 identical bytes compress well, so the packed size must be smaller than the real one.
  EXPECT_LT(one->packedSize, 1000u);
  EXPECT_EQ(one->mode & 0777, 0644);
  EXPECT_TRUE(S_ISREG(one->mode));
  EXPECT_EQ(one->owner, getuid());  // from the Unix ids field zip writes
  EXPECT_EQ(one->group, getgid());
  // An empty name finds the directory member a/b itself.
  const TArchiveEntry* directory = FindPath(store, "a/b", "");
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(directory->attributes & kArchiveAttrDirectory, kArchiveAttrDirectory);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ZipArchiveTest, SymbolicLinkMembersAreLinks) {
  REQUIRE_PROGRAM("zip");
  MakeTree();
  // -y stores the link itself instead of the file it points to.
  Shell(dir_, "cd src && ln -s top.txt link && zip -q -y -r ../links.zip top.txt link");
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "links.zip"));
  const TArchiveEntry* link = FindPath(store, "", "link");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->attributes & kArchiveAttrSymlink, kArchiveAttrSymlink);
  EXPECT_TRUE(S_ISLNK(link->mode));
  const TArchiveEntry* file = FindPath(store, "", "top.txt");
  ASSERT_NE(file, nullptr);
  // The file the link names must not carry the link bit.
  EXPECT_EQ(file->attributes & kArchiveAttrSymlink, 0);
}

TEST_F(ZipArchiveTest, DirectoriesWithoutMembersOfTheirOwnAreImplied) {
  REQUIRE_PROGRAM("zip");
  MakeTree();
  // -D leaves out directory members, so a and a/b exist only through the paths under them, and
  // empty, which holds no file, is gone.
  Shell(dir_, "cd src && zip -q -r -D ../files.zip .");
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "files.zip"));
  EXPECT_EQ(Paths(store), (Strings{"top.txt", "a/one.txt", "a/b/deep.txt"}));
  // Implied directories answer IsDirectory, and so does the empty path, the archive's root.
  EXPECT_TRUE(store.IsDirectory(Westring(L"a")));
  EXPECT_TRUE(store.IsDirectory(Westring(L"a/b")));
  EXPECT_TRUE(store.IsDirectory(Westring(L"")));
  EXPECT_FALSE(store.IsDirectory(Westring(L"a/b/deep.txt")));
  // A trailing slash, a file path and a name that is only a deeper component all fail.
  EXPECT_FALSE(store.IsDirectory(Westring(L"a/")));
  EXPECT_FALSE(store.IsDirectory(Westring(L"b")));
  EXPECT_TRUE(store.Exists(Westring(L"a/b/deep.txt")));
  // Exists needs a member's full path; a/deep.txt names none.
  EXPECT_FALSE(store.Exists(Westring(L"a/deep.txt")));
}

TEST_F(ZipArchiveTest, ADirectorysSubtreeFollowsItBeforeNamesThatOnlyStartLikeIt) {
  // '-' and '.' come before '/' in character order; '/' ranks below them here.
  Write("order.zip", ZipArchive({{"a-c/x", "1"}, {"a.d/z", "2"}, {"a/b/y", "3"}, {"a/y", "4"}, {"a", "5"}}));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "order.zip"));
  // a comes first with its subtree, files before the subdirectory b, and only then a-c and a.d.
  EXPECT_EQ(Paths(store), (Strings{"a", "a/y", "a/b/y", "a-c/x", "a.d/z"}));
  EXPECT_TRUE(store.IsDirectory(Westring(L"a")));
  // a- is a prefix of a-c but no whole path component.
  EXPECT_FALSE(store.IsDirectory(Westring(L"a-")));
  EXPECT_NE(FindPath(store, "a/b", "y"), nullptr);
  EXPECT_NE(FindPath(store, "a.d", "z"), nullptr);
  EXPECT_NE(FindPath(store, "", "a"), nullptr);
  // a/b is implied, not a member, so no entry is found for it.
  EXPECT_EQ(FindPath(store, "a", "b"), nullptr);
}

TEST_F(ZipArchiveTest, TheModificationTimeComesFromTheArchive) {
  REQUIRE_PROGRAM("zip");
  WriteBytes(dir_ / "dated", "x");
  // zip writes its extended time field by default; -X leaves out extra fields, so plain.zip keeps
  // only the MS-DOS time.
  Shell(dir_, "touch -d '2019-03-04 05:06:07' dated && zip -q dated.zip dated && zip -q -X plain.zip dated");
  // The archive times are compared with stat rather than a fixed number, because touch reads the
  // date in the local time zone.
  struct stat status;
  ASSERT_EQ(stat((dir_ / "dated").c_str(), &status), 0);
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "dated.zip"));
  EXPECT_EQ(FindPath(store, "", "dated")->mtime.seconds, status.st_mtime);  // the extended time field
  // The same store is opened again, now on the archive without extra fields.
  ASSERT_TRUE(Open(store, "plain.zip"));
  // Without extra fields: the MS-DOS time, to two seconds.
  EXPECT_NEAR(double(FindPath(store, "", "dated")->mtime.seconds), double(status.st_mtime), 2.0);
}

TEST_F(ZipArchiveTest, UnicodeAndLongNames) {
  REQUIRE_PROGRAM("zip");
  const std::string unicode = "Ünïcødé дом 家.txt";
  const std::string longName = std::string(200, 'n') + ".txt";
  const std::string deep = "d1/d2/d3/d4/d5/d6/d7/d8";
  Shell(dir_, "mkdir -p " + deep);
  WriteBytes(dir_ / unicode, "u");
  WriteBytes(dir_ / (deep + "/" + longName), "l");
  // The Unicode name is quoted for the shell; d1 brings in the eight nested directories and the
  // 204-byte name.
  Shell(dir_, "zip -q -r names.zip '" + unicode + "' d1");
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "names.zip"));
  EXPECT_NE(FindPath(store, "", unicode), nullptr);
  EXPECT_NE(FindPath(store, deep, longName), nullptr);
}

// With no members an archive is just the 22-byte end record, and it opens as an empty ZIP, unlike
// an empty TAR.
TEST_F(ZipArchiveTest, AnEmptyArchiveIsOnlyTheEndRecord) {
  const std::string empty = ZipArchive({});
  ASSERT_EQ(empty.size(), 22u);
  Write("empty.zip", empty);
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "empty.zip"));
  EXPECT_EQ(store.Format(), kArchiveZip);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ZipArchiveTest, SelfExtractingArchivesWithEitherKindOfOffsets) {
  REQUIRE_PROGRAM("zip");
  WriteBytes(dir_ / "inside.txt", "inside");
  // A start like an MS-DOS executable, then 5000 filler bytes, so every offset inside the ZIP data
  // is off by 5002.
  std::string stub = "MZ";
  stub += std::string(5000, '\x90');
  WriteBytes(dir_ / "stub", stub);
  // cat leaves the offsets counting from the ZIP data; zip -A adjusts them
  // to count from the start of the file.
  Shell(dir_, "zip -q plain.zip inside.txt && cat stub plain.zip > unadjusted.exe && cp unadjusted.exe adjusted.exe"
              " && zip -q -A adjusted.exe");
  for (const char* name : {"unadjusted.exe", "adjusted.exe"}) {
    ArchiveEntryStore store;
    ASSERT_TRUE(Open(store, name)) << name;
    // Both kinds of offsets must give the same listing and no message.
    EXPECT_EQ(Paths(store), Strings{"inside.txt"}) << name;
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ZipArchiveTest, AnExecutableWithoutZipDataIsNoArchiveAndNoMessage) {
  // It holds a local header signature but no central directory or end record, so it must not count
  // as a ZIP; unlike a truncated ZIP that starts with its own signature, it gives no message.
  std::string exe = "MZ" + std::string(3000, '\0') + "PK\x03\x04" + std::string(3000, '\x11');
  Write("program.exe", exe);
  ArchiveEntryStore store;
  EXPECT_FALSE(Open(store, "program.exe"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ZipArchiveTest, TheEndRecordIsFoundBehindTheLongestComment) {
  ZipOptions options;
  // 65535 is the largest comment a 16-bit length allows, so the end record lies 65557 bytes from
  // the end of the file, the farthest a search for it must reach.
  options.comment = std::string(65535, 'c');
  Write("comment.zip", ZipArchive({{"a.txt", "a"}}, options));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "comment.zip"));
  EXPECT_EQ(Paths(store), Strings{"a.txt"});
}

// Each case breaks one field of a good two-member archive: the open must fail, leave the store
// empty and not an archive, and give one message naming the file.
TEST_F(ZipArchiveTest, DamageIsReportedWithTheArchiveName) {
  const std::vector<ZipMember> members = {{"a.txt", "aaaa"}, {"b.txt", "bbbb"}};
  const std::string good = ZipArchive(members);
  // Offsets of the first central directory header and of the end record; the cases edit fields
  // relative to them.
  const size_t directory = good.find("PK\x01\x02");
  const size_t end = good.find("PK\x05\x06");
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"central header signature broken", [&] {
         std::string s = good;
         // Overwrites the third signature byte, 0x01, so the first central header is no longer
         // recognised.
         s[directory + 2] = 9;
         return s;
       }(), "ZIP corrupt, bad central directory"},
      {"second header broken", [&] {
         std::string s = good;
         // The same break in the second central header, found by searching past the first.
         s[good.find("PK\x01\x02", directory + 4) + 3] = 9;
         return s;
       }(), "ZIP corrupt, bad central directory"},
      {"end record missing", good.substr(0, end), "Central directory not found in"},
      {"directory offset past the end", [&] {
         std::string s = good;
         // Offset 16 of the end record holds the central directory's start; pointing it 100 bytes
         // past the end of the file leaves nothing to read there.
         fixture::Put32(s, end + 16, uint32_t(s.size() + 100));
         return s;
       }(), "ZIP corrupt, nonsense header read"},
      {"a name of 9000 bytes", [&] {
         std::string s = good;
         // Offset 28 of a central header is the name length; 9000 bytes is far more than the file
         // holds.
         fixture::Put16(s, directory + 28, 9000);
         return s;
       }(), "ZIP corrupt, cannot read file list"},
      {"a name running past the file", [&] {
         std::string s = good;
         // A length of 8000 on the second header runs its name past the end of the file.
         fixture::Put16(s, good.find("PK\x01\x02", directory + 4) + 28, 8000);
         return s;
       }(), "ZIP corrupt, cannot read file list"},
  };
  for (const Case& c : cases) {
    // Messages from the previous case are cleared so that each case is judged alone.
    messages_.clear();
    messageArchives_.clear();
    Write("damaged.zip", c.bytes);
    ArchiveEntryStore store;
    EXPECT_FALSE(Open(store, "damaged.zip")) << c.what;
    EXPECT_FALSE(store.IsArchive()) << c.what;
    EXPECT_EQ(store.Count(), 0) << c.what;
    EXPECT_EQ(messages_, Strings{c.message}) << c.what;
    // The message carries the archive's full path, not just its name.
    EXPECT_EQ(messageArchives_, Strings{dir_ / "damaged.zip"}) << c.what;
  }
}

TEST_F(ZipArchiveTest, Zip64EndRecordAndSizes) {
  ZipMember big{"big.bin", "small data"};
  big.zip64Sizes = true;
  // 5 GiB does not fit a 32-bit size field, so the member records it in ZIP64 fields while holding
  // only the 10 bytes of small data.
  big.declaredSize = 5ull << 30;
  ZipOptions options;
  options.zip64End = true;
  Write("big.zip", ZipArchive({{"first.txt", "1"}, big}, options));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "big.zip"));
  // Listed in name order, big.bin before first.txt, though first.txt is stored first.
  EXPECT_EQ(Paths(store), (Strings{"big.bin", "first.txt"}));
  EXPECT_EQ(FindPath(store, "", "big.bin")->size, 5ull << 30);
  // The packed size is the 10 bytes actually stored.
  EXPECT_EQ(FindPath(store, "", "big.bin")->packedSize, 10u);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ZipArchiveTest, RealZip64ArchivesAreRead) {
  REQUIRE_PROGRAM("zip");
  WriteBytes(dir_ / "a.txt", "a");
  WriteBytes(dir_ / "b.txt", "bb");
  // -fz- off, -fz on: zip writes the ZIP64 end records only when forced.
  Shell(dir_, "zip -q -fz forced.zip a.txt b.txt");
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "forced.zip"));
  EXPECT_EQ(Paths(store), (Strings{"a.txt", "b.txt"}));
  EXPECT_EQ(FindPath(store, "", "b.txt")->size, 2u);
}

TEST_F(ZipArchiveTest, BackslashesSeparateDirectoriesLikeSlashes) {
  ZipMember dos{"dir\\sub\\file.txt", "x"};
  // Host 0 is MS-DOS and 0x20 its archive attribute, so the name is read as a DOS path.
  dos.host = 0;
  dos.external = 0x20;
  Write("dos.zip", ZipArchive({dos}));
  Write("unix.zip", ZipArchive({{"dir/sub/file.txt", "x"}}));
  ArchiveEntryStore fromDos, fromUnix;
  ASSERT_TRUE(Open(fromDos, "dos.zip"));
  ASSERT_TRUE(Open(fromUnix, "unix.zip"));
  EXPECT_EQ(Paths(fromDos), Strings{"dir/sub/file.txt"});
  // Backslashes split the path like slashes, giving the same listing as the Unix archive.
  EXPECT_EQ(Paths(fromDos), Paths(fromUnix));
}

TEST_F(ZipArchiveTest, MsDosAttributesAndDirectories) {
  ZipMember hidden{"HIDDEN.SYS", "h"};
  hidden.host = 0;
  // Hidden, system and archive bits, which must come back unchanged as attributes while mode stays
  // 0, since an MS-DOS member carries no Unix mode.
  hidden.external = 0x02 | 0x04 | 0x20;
  ZipMember folder{"FOLDER", ""};  // a directory by its attribute only
  folder.host = 0;
  // 0x10 is the MS-DOS directory bit; the name has no trailing slash.
  folder.external = 0x10;
  Write("dos.zip", ZipArchive({hidden, folder}));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "dos.zip"));
  EXPECT_EQ(FindPath(store, "", "HIDDEN.SYS")->attributes, 0x02 | 0x04 | 0x20);
  EXPECT_EQ(FindPath(store, "", "HIDDEN.SYS")->mode, 0);
  // The member is found as a directory, by an empty name under FOLDER.
  ASSERT_NE(FindPath(store, "FOLDER", ""), nullptr);
}

TEST_F(ZipArchiveTest, NamesFollowTheUtf8FlagOrTheCodePage) {
  // "Дом" in code page 866 and in UTF-8.
  const std::string cp866 = "\x84\xAE\xAC.txt";
  ZipMember flagged{"\xD0\x94\xD0\xBE\xD0\xBC.txt", "u"};
  // Bit 11, 0x800, of the general purpose flags marks the name as UTF-8.
  flagged.flags = 0x800;
  Write("names.zip", ZipArchive({{cp866, "c"}, flagged}));
  ArchiveEntryStore store;
  // With code page 866 the unflagged bytes decode through it, so both names read Дом.txt.
  ASSERT_TRUE(Open(store, "names.zip", 866));
  EXPECT_EQ(Paths(store), (Strings{"Дом.txt", "Дом.txt"}));
  // Code page 0: UTF-8, and bytes that are not UTF-8 come back as themselves.
  ASSERT_TRUE(Open(store, "names.zip", 0));
  ASSERT_EQ(store.Count(), 2);
  // The test does not fix which member comes first: if member 0 reads Дом.txt it is the flagged
  // one and the unflagged one is at index 1, otherwise at index 0.
  int unflagged = std::string(Utf8(store.At(0)->name)) == "Дом.txt" ? 1 : 0;
  // The unflagged name, encoded back, must give exactly the original code page 866 bytes.
  EXPECT_EQ(Utf8Encode(store.At(unflagged)->name, -1), Estring(cp866.c_str()));
}

TEST_F(ZipArchiveTest, HostileNamesStayInsideTheArchive) {
  // Each name is made relative: leading ../ and / are dropped, .. inside a path is removed rather
  // than followed, a NUL ends the name, control characters are kept, and // and ../ leave only the
  // root.
  Write("hostile.zip", ZipArchive({{"../escape.txt", "1"},
                                   {"/etc/passwd", "2"},
                                   {"a/../../b/c.txt", "3"},
                                   {"./dot/x", "4"},
                                   {"ctl\x01\x1B[31m.txt", "5"},
                                   {std::string("nul\0hidden", 10), "6"},
                                   {"//", "7"},
                                   {"../", "8"}}));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "hostile.zip"));
  EXPECT_EQ(Paths(store), (Strings{"/", "/", "ctl\x01\x1B[31m.txt", "escape.txt", "nul", "a/b/c.txt", "dot/x",
                                   "etc/passwd"}));
  // Only a leading ./ sets leadingDotSlash; a dropped ../ does not.
  EXPECT_EQ(FindPath(store, "dot", "x")->leadingDotSlash, 1);
  EXPECT_EQ(FindPath(store, "", "escape.txt")->leadingDotSlash, 0);
}

TEST_F(ZipArchiveTest, ALeadingDotSlashIsRemovedAndRemembered) {
  // ./ alone becomes the root, listed as / and flagged like ./a/b, while a/c has no flag.
  Write("dot.zip", ZipArchive({{"./a/b", "b"}, {"./", ""}, {"a/c", "c"}}));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "dot.zip"));
  EXPECT_EQ(Paths(store), (Strings{"/", "a/b", "a/c"}));
  EXPECT_EQ(FindPath(store, "a", "b")->leadingDotSlash, 1);
  EXPECT_EQ(FindPath(store, "", "")->leadingDotSlash, 1);
  EXPECT_EQ(FindPath(store, "a", "c")->leadingDotSlash, 0);
}

}  // namespace
