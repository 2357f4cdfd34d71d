// TAR listings, plain and through the gzip and bzip2 filters: archives
// made by tar in its three formats, and hand-made headers for sizes and
// damage tar would not write.

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/archive/archive_fixtures.h"
#include "tests/archive/archive_test_support.h"

namespace {

using fixture::Header;
using fixture::TarBlock;
using fixture::TarEnd;
using fixture::TarHeader;
using fixture::TarMember;
using Strings = std::vector<std::string>;

// A fixture that only adds MakeTree; each test names its archives relative to dir_ and checks that
// messages_ stays empty or holds exactly the reports it expects.
class TarArchiveTest : public ArchiveTest {
 protected:
  // Builds src with files at three depths (top.txt, a 1000-byte one.txt and deep.txt) and two
  // symbolic links in src/a; tests archive from inside src, so stored paths start at top.txt and
  // a, not at src.
  void MakeTree() {
    dir_.Dir("src");
    dir_.Dir("src/a");
    dir_.Dir("src/a/b");
    WriteBytes(dir_ / "src/top.txt", "top\n");
    WriteBytes(dir_ / "src/a/one.txt", std::string(1000, 'x'));
    WriteBytes(dir_ / "src/a/b/deep.txt", "deep\n");
    dir_.Link("one.txt", "src/a/link");
    // A link whose target does not exist; tar still stores it, and it must still be listed as
    // a/dangling.
    dir_.Link("missing", "src/a/dangling");
  }
};

// The same members packed plain, with gzip and with bzip2 must give one listing; report.tgz holds
// the gzip bytes under another suffix and must still be read as TAR in gzip.
TEST_F(TarArchiveTest, ListsARealArchiveInEachCompression) {
  REQUIRE_PROGRAM("tar");
  REQUIRE_PROGRAM("gzip");
  REQUIRE_PROGRAM("bzip2");
  MakeTree();
  Shell(dir_, "cd src && tar cf ../t.tar top.txt a && tar czf ../t.tar.gz top.txt a && tar cjf ../t.tar.bz2 top.txt a"
              " && cp ../t.tar.gz ../report.tgz");
  struct Case {
    const char* name;
    int format;
  } cases[] = {{"t.tar", kArchiveTar},
               {"t.tar.gz", kArchiveTarGzip},
               {"report.tgz", kArchiveTarGzip},
               {"t.tar.bz2", kArchiveTarBzip2}};
  for (const Case& c : cases) {
    ArchiveEntryStore store;
    ASSERT_TRUE(Open(store, c.name)) << c.name;
    EXPECT_EQ(store.Format(), c.format) << c.name;
    // Expected order: a directory's files by name first, then each subdirectory followed by its
    // own subtree, which is why top.txt precedes a/ and a/b/ comes after a/one.txt.
    EXPECT_EQ(Paths(store), (Strings{"top.txt", "a/", "a/dangling", "a/link", "a/one.txt", "a/b/", "a/b/deep.txt"}))
        << c.name;
    const TArchiveEntry* one = FindPath(store, "a", "one.txt");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->size, 1000u);
    // 1000 bytes take two 512-byte blocks (1024) and the header adds 512, giving 1536 in all three
    // compressions, so packedSize counts TAR bytes, not compressed ones.
    EXPECT_EQ(one->packedSize, 1536u);  // the data in whole blocks and the header
    // The files were written by this process, so tar recorded the current user's uid.
    EXPECT_EQ(one->owner, getuid());
    EXPECT_TRUE(S_ISREG(one->mode));
    const TArchiveEntry* link = FindPath(store, "a", "link");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->attributes, kArchiveAttrSymlink);
    EXPECT_EQ(Utf8(link->linkTarget), "one.txt");
    EXPECT_TRUE(S_ISLNK(link->mode));
    // An empty name looks up the directory a/b itself, whose attributes must be exactly the
    // directory bit.
    EXPECT_EQ(FindPath(store, "a/b", "")->attributes, kArchiveAttrDirectory);
  }
  EXPECT_TRUE(messages_.empty());
}

// Names longer than the 100-byte field reach the reader by a different route in each format: GNU
// long-name members, pax records, or the ustar prefix field.
TEST_F(TarArchiveTest, LongAndUnicodeNamesInEveryTarFormat) {
  REQUIRE_PROGRAM("tar");
  // The directories take 121 bytes; with /short.txt the path is 131 bytes, which ustar can still
  // hold by putting the directories in its 155-byte prefix and short.txt in the name.
  const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e');  // beyond the 100-byte name field
  // 154 bytes with no slash, so no split can fit it into ustar's 100-byte name.
  const std::string longName = std::string(150, 'n') + ".txt";
  const std::string unicode = "Ünïcødé дом.txt";
  Shell(dir_, "mkdir -p src/" + deep);
  WriteBytes(dir_ / ("src/" + deep + "/short.txt"), "s");
  WriteBytes(dir_ / ("src/" + longName), "l");
  WriteBytes(dir_ / ("src/" + unicode), "u");
  // A 120-byte target, longer than the header's 100-byte link field.
  dir_.Link(std::string(120, 't'), "src/longlink");
  for (const char* format : {"gnu", "pax", "ustar"}) {
    // ustar cannot hold a 150-byte last component or a 120-byte link target.
    const bool ustar = std::string(format) == "ustar";
    // ustar archives only the Unicode file, quoted for the shell, and the directory that holds
    // deep; the other formats take the whole tree as the single path .
    const std::string members = ustar ? "'" + unicode + "' " + std::string(60, 'd') : ".";
    Shell(dir_, std::string("cd src && tar --format=") + format + " -cf ../" + format + ".tar " + members);
    ArchiveEntryStore store;
    ASSERT_TRUE(Open(store, std::string(format) + ".tar")) << format;
    EXPECT_NE(FindPath(store, deep, "short.txt"), nullptr) << format;
    EXPECT_NE(FindPath(store, "", unicode), nullptr) << format;
    if (!ustar) {
      EXPECT_NE(FindPath(store, "", longName), nullptr) << format;
      const TArchiveEntry* link = FindPath(store, "", "longlink");
      ASSERT_NE(link, nullptr) << format;
      EXPECT_EQ(Utf8(link->linkTarget), std::string(120, 't')) << format;
      // "tar c ." stores "./" before every path.
      EXPECT_EQ(FindPath(store, deep, "short.txt")->leadingDotSlash, 1) << format;
    }
  }
  EXPECT_TRUE(messages_.empty());
}

// Hand-made headers for sizes tar would need gigabytes of data to write; each archive stops right
// after the big member's header.
TEST_F(TarArchiveTest, SizesBeyondFourGigabytesInHeaders) {
  // 70 GiB (75161927680 bytes) is more than the 8589934591 that eleven octal digits can hold, so
  // the size is written in base-256 instead.
  TarHeader binary = Header("binary.bin", '0', 70ull << 30);
  binary.base256Size = true;
  // A pax record's leading number counts the whole record: 2 digits, a space, size=, 14 digits and
  // the newline make 23.
  const std::string records = "23 size=10737418240000\n";
  const std::string small = TarMember(Header("small.txt", '0', 1), "s");
  struct Case {
    const char* name;
    std::string tar;
    uint64_t size;
  } cases[] = {
      {"octal.bin", small + TarBlock(Header("octal.bin", '0', 5ull << 30)), 5ull << 30},
      {"binary.bin", small + TarBlock(binary), 70ull << 30},
      {"pax.bin", small + TarMember(Header("PaxHeaders/pax.bin", 'x', records.size()), records) +
                      TarBlock(Header("pax.bin")), 10737418240000ull},
  };
  // The big member's data is not there: the listing ends where the file does.
  for (const Case& c : cases) {
    Write("big.tar", c.tar);
    ArchiveEntryStore store;
    ASSERT_TRUE(Open(store, "big.tar")) << c.name;
    // Listed in name order, not archive order, so the big member comes before small.txt.
    EXPECT_EQ(Paths(store), (Strings{c.name, "small.txt"}));
    // 5 GiB still fits the octal field; the other two sizes can come only from base-256 and from
    // the pax record.
    EXPECT_EQ(FindPath(store, "", c.name)->size, c.size) << c.name;
  }
  EXPECT_TRUE(messages_.empty());
}

// An archive made of nothing but end blocks opens as no archive and without a message, unlike a
// damaged header.
TEST_F(TarArchiveTest, AnEmptyTarIsNoArchive) {
  REQUIRE_PROGRAM("tar");
  Shell(dir_, "tar cf empty.tar --files-from /dev/null");
  ArchiveEntryStore store;
  EXPECT_FALSE(Open(store, "empty.tar"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(TarArchiveTest, TruncatedArchivesShowWhatTheyHave) {
  REQUIRE_PROGRAM("tar");
  // Twenty members of 5000 bytes: a 512-byte header plus data rounded up to 5120 makes eleven
  // blocks, 5632 bytes, per member.
  for (int i = 0; i < 20; ++i) WriteBytes(dir_ / ("f" + std::to_string(100 + i)), std::string(5000, char('a' + i)));
  Shell(dir_, "tar cf whole.tar f1* && gzip -c whole.tar > whole.tar.gz");
  const std::string tar = ReadBytes(dir_ / "whole.tar");
  const std::string gz = ReadBytes(dir_ / "whole.tar.gz");
  struct Case {
    const char* name;
    std::string bytes;
    int format;
  } cases[] = {{"cut.tar", tar.substr(0, tar.size() / 2 + 100), kArchiveTar},
               {"cut-at-block.tar", tar.substr(0, 512 * 11 * 4), kArchiveTar},
               {"cut.tar.gz", gz.substr(0, gz.size() / 2), kArchiveTarGzip}};
  // cut.tar stops inside a member; cut-at-block.tar stops at 512*11*4 = 22528, the exact end of
  // the fourth member with no end blocks; the gzip stream is cut at half its compressed size.
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    ArchiveEntryStore store;
    ASSERT_TRUE(Open(store, c.name)) << c.name;
    EXPECT_EQ(store.Format(), c.format) << c.name;
    // Some members but not all, and no message: a cut-off archive is listed as far as it goes
    // rather than reported.
    EXPECT_GT(store.Count(), 2) << c.name;
    EXPECT_LT(store.Count(), 20) << c.name;
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(TarArchiveTest, DamagedCompressedDataIsReportedAndTheFileListedAsOneMember) {
  REQUIRE_PROGRAM("bzip2");
  std::string content;
  // Unsigned products wrap, giving a long run of varied numbers; 600000 bytes of input make
  // several bzip2 blocks at -1.
  for (int i = 0; content.size() < 600000; ++i) content += std::to_string(i * 2654435761u) + " ";
  WriteBytes(dir_ / "data", content);
  // Blocks of 100 kB: damage in a later block shows only once the reader gets there.
  Shell(dir_, "tar cf - data | bzip2 -1 > damaged.tar.bz2");
  std::string bytes = ReadBytes(dir_ / "damaged.tar.bz2");
  // XORs 64 bytes in the middle of the compressed file, so decoding starts cleanly and fails
  // partway through.
  for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = char(bytes[i] ^ 0x5A);
  Write("damaged.tar.bz2", bytes);
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "damaged.tar.bz2"));
  // One decompression error is reported, and the file falls back to a plain bzip2 file whose
  // single member is its name without .bz2.
  EXPECT_EQ(messages_, Strings{"Decompression error"});
  EXPECT_EQ(store.Format(), kArchiveBzip2);
  EXPECT_EQ(Paths(store), Strings{"damaged.tar"});
}

TEST_F(TarArchiveTest, ABadHeaderAfterTheFirstIsDamage) {
  std::string tar = TarMember(Header("one.txt", '0', 3), "one") + TarMember(Header("two.txt", '0', 3), "two") +
                    TarEnd();
  // The first member is a 512-byte header and one 512-byte data block, so the second header starts
  // at 1024 and offset 10 falls inside its name.
  tar[1024 + 10] ^= 1;  // the second header's name, its checksum now wrong
  Write("bad.tar", tar);
  ArchiveEntryStore store;
  // A broken header after a good one fails the whole open and is reported, where a cut-off archive
  // still lists what it has.
  EXPECT_FALSE(Open(store, "bad.tar"));
  EXPECT_EQ(messages_, Strings{"Error in TAR header"});
}

// Leading .. and / are dropped, backslashes become slashes, control characters are kept, and the
// entry . becomes the root listed as /.
TEST_F(TarArchiveTest, HostileAndOddNames) {
  TarHeader prefixed = Header("name.txt");
  prefixed.prefix = "from/prefix";
  TarHeader gnuPrefix = Header("gnu.txt");
  gnuPrefix.gnuMagic = true;
  gnuPrefix.prefix = "ignored";  // GNU headers keep other fields there
  TarHeader device = Header("dev/sda", '4');
  device.mode = 060660;  // a block device's type bits include 0x4000
  const std::string tar = TarMember(Header("../../etc/passwd")) + TarMember(Header("/abs/file")) +
                          TarMember(Header("ctl\x07\x1B.txt")) + TarMember(Header("back\\slash\\x")) +
                          TarMember(prefixed) + TarMember(gnuPrefix) + TarMember(device) +
                          TarMember(Header("dir", '5')) + TarMember(Header(".", '5')) + TarEnd();
  Write("hostile.tar", tar);
  ArchiveEntryStore store;
  // The GNU header's prefix bytes are ignored while a ustar prefix joins the name, and dir of type
  // 5 becomes dir/ though its stored name has no slash.
  ASSERT_TRUE(Open(store, "hostile.tar"));
  EXPECT_EQ(Paths(store), (Strings{"/", "ctl\x07\x1B.txt", "gnu.txt", "abs/file", "back/slash/x", "dev/sda", "dir/",
                                   "etc/passwd", "from/prefix/name.txt"}));
  EXPECT_EQ(FindPath(store, "", "")->leadingDotSlash, 1);
  // The type flag decides, not the mode bits: dev/sda is not a directory.
  EXPECT_EQ(FindPath(store, "dev", "sda")->attributes & kArchiveAttrDirectory, 0);
}

// A GNU sparse member stores only 512 bytes of data but records a real size of 8 GiB, and an
// extension block follows its header.
TEST_F(TarArchiveTest, AGnuSparseMemberShowsItsRealSize) {
  TarHeader sparse = Header("sparse.img", 'S', 512);
  sparse.gnuMagic = true;
  std::string block = fixture::TarBlock(sparse);
  // Writes 1<<33, 8 GiB, as 12 octal digits at offset 483, the GNU real-size field.
  fixture::Octal(block, 483, 12, 1ull << 33);
  block[482] = 1;  // one extension block of sparse maps follows
  // The edits invalidate the checksum, so it is recomputed: its field counts as eight spaces, all
  // 512 bytes are summed, and the sum goes back as octal at offset 148.
  std::memset(&block[148], ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : block) sum += c;
  fixture::Octal(block, 148, 7, sum);
  // After the header come the zeroed extension block and the 512 stored data bytes; after.txt is
  // found only if the reader skips both.
  const std::string tar = block + std::string(512, '\0') + std::string(512, 'd') +
                          TarMember(Header("after.txt", '0', 1), "a") + TarEnd();
  Write("sparse.tar", tar);
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "sparse.tar"));
  EXPECT_EQ(Paths(store), (Strings{"after.txt", "sparse.img"}));
  // The listed size is the real size, not the 512 stored bytes.
  EXPECT_EQ(FindPath(store, "", "sparse.img")->size, 1ull << 33);
}

}  // namespace
