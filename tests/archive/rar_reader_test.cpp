// RAR listings. No program here writes RAR, so the archives are built by
// the test: RAR 4 blocks with stored members are simple to write.

#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "core/time.h"
#include "tests/archive/archive_fixtures.h"
#include "tests/archive/archive_test_support.h"

namespace {

using fixture::RarArchive;
using fixture::RarMember;
using Strings = std::vector<std::string>;

// Sets only the name and the data; host, attributes and sizes keep the fixture's defaults.
RarMember Member(const std::string& name, const std::string& data = std::string()) {
  RarMember m;
  m.name = name;
  m.data = data;
  return m;
}

// 040755 is the Unix directory type bit together with permissions 0755.
RarMember Directory(const std::string& name) {
  RarMember m = Member(name);
  m.directory = true;
  m.attributes = 040755;
  return m;
}

class RarArchiveTest : public ArchiveTest {};

TEST_F(RarArchiveTest, ListsMembersWithTheirFields) {
  RarMember dos = Member("docs\\guide.txt", "guide");
  dos.host = 2;                     // Windows: attributes are MS-DOS ones, masked
  // Four attribute bits go in. Only 0x02 | 0x20 is expected back below, so 0x01 and 0x80 are
  // dropped by the mask.
  dos.attributes = 0x01 | 0x02 | 0x20 | 0x80;
  RarMember big = Member("big.iso", "tiny");
  // 6 << 30 is 6,442,450,944, which does not fit in 32 bits. The data is only "tiny", so the
  // packed size stays at 4.
  big.declaredSize = 6ull << 30;    // the high halves after flag 0x100
  Write("t.rar", RarArchive({Member("readme.txt", "hello"), Directory("docs"), dos, big}));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "t.rar"));
  EXPECT_EQ(store.Format(), kArchiveRar);
  // The order expected here differs from the order the members were written in. The backslash in
  // "docs\\guide.txt" becomes a separator, so the member lies under "docs/".
  EXPECT_EQ(Paths(store), (Strings{"big.iso", "readme.txt", "docs/", "docs/guide.txt"}));
  const TArchiveEntry* readme = FindPath(store, "", "readme.txt");
  EXPECT_EQ(readme->size, 5u);
  EXPECT_EQ(readme->packedSize, 5u);
  // A member with the default host gets a Unix mode and no attributes. The Windows member below
  // gets mode 0 and attributes only.
  EXPECT_EQ(readme->mode, 0100644);
  EXPECT_EQ(readme->attributes, 0);
  EXPECT_EQ(readme->mtime, DosToTimestamp(fixture::kDosDate, fixture::kDosTime));
  EXPECT_EQ(FindPath(store, "docs", "guide.txt")->attributes, 0x02 | 0x20);
  EXPECT_EQ(FindPath(store, "docs", "guide.txt")->mode, 0);
  // Only the directory bit is tested, whatever other attribute bits the entry carries.
  EXPECT_EQ(FindPath(store, "docs", "")->attributes & kArchiveAttrDirectory, kArchiveAttrDirectory);
  EXPECT_EQ(FindPath(store, "", "big.iso")->size, 6ull << 30);
  EXPECT_EQ(FindPath(store, "", "big.iso")->packedSize, 4u);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(RarArchiveTest, UnicodeNamesInTheirCompressedForm) {
  // The listed name comes from the encoded field set below, not from this narrow name, as the
  // expected "дом.txt" shows.
  RarMember unicode = Member("???.txt", "u");
  // High byte 04, operations 2 2 2 then 3: "дом" as full units, then the
  // rest copied from the narrow name (length byte 2: 4 characters).
  unicode.unicode = std::string("\x04\xAB\x34\x04\x3E\x04\x3C\x04\x02", 9);
  RarMember utf8 = Member("\xC3\xBC.txt", "v");  // flag 0x200 without a NUL: the name is UTF-8
  utf8.unicodeFlag = true;
  Write("u.rar", RarArchive({unicode, utf8}));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "u.rar"));
  // Both names arrive as UTF-8 strings: one decoded from the compressed form, the other taken as
  // it is.
  EXPECT_EQ(Paths(store), (Strings{"ü.txt", "дом.txt"}));
}

// Each case gives DecodeRarUnicodeName a narrow name and the encoded bytes. The last four cases
// show that malformed input ends the name early or gives an empty string, never a failure.
TEST_F(RarArchiveTest, TheCompressedUnicodeFormDecodes) {
  struct Case {
    const char* what;
    std::string narrow;
    std::string encoded;
    std::wstring expected;
  } cases[] = {
      {"full units", "???", std::string("\x04\xA8\x34\x04\x3E\x04\x3C\x04", 8), L"дом"},
      {"low bytes with the high byte", "???", std::string("\x04\x54\x34\x3E\x3C", 5), L"дом"},
      {"low bytes alone", "abc", std::string("\x00\x00\x61\x62\x63", 5), L"abc"},
      {"a run from the narrow name, then one unit", "abc?", std::string("\x04\xD0\x01\x34", 4), L"abcд"},
      {"a corrected run", "\xE4\xEE", std::string("\x04\xC0\x80\x50", 4), L"до"},
      {"a surrogate pair", "??", std::string("\x00\xA0\x3D\xD8\x00\xDE", 6), L"\U0001F600"},
      {"a run longer than the narrow name stops", "ab", std::string("\x00\xC0\x7F", 3), L"ab"},
      {"a unit cut short", "a", std::string("\x04\x80\x34", 3), L""},
      {"nothing after the high byte", "a", std::string("\x04", 1), L""},
      {"nothing at all", "a", std::string(), L""},
  };
  for (const Case& c : cases) {
    // Both buffers are passed as byte pointers with their lengths. The Westring result is compared
    // through c_str as a std::wstring.
    const Westring got = DecodeRarUnicodeName(reinterpret_cast<const unsigned char*>(c.narrow.data()), c.narrow.size(),
                                              reinterpret_cast<const unsigned char*>(c.encoded.data()),
                                              c.encoded.size());
    EXPECT_EQ(std::wstring(got.c_str()), c.expected) << c.what;
  }
}

TEST_F(RarArchiveTest, Rar5IsRecognisedAndRefusedWithAMessage) {
  std::string rar5("Rar!\x1A\x07\x01\x00", 8);
  // After the 8-byte signature comes a header. Open must refuse it with the single message below
  // instead of reporting the file as no archive.
  rar5 += std::string("\x33\x92\xB5\xE5\x0A\x01\x05\x06\x00\x05\x01\x01\x80\x80\x00", 15);
  Write("new.rar", rar5);
  ArchiveEntryStore store;
  EXPECT_FALSE(Open(store, "new.rar"));
  EXPECT_EQ(messages_, Strings{"RAR 5 archives cannot be listed (only RAR 4 and older)"});
}

TEST_F(RarArchiveTest, DamagedHeadersAreReported) {
  const std::string good = RarArchive({Member("a.txt", "aaa"), Member("b.txt", "bbb")});
  const size_t second = good.find("b.txt") - 32;  // the second file header starts 32 bytes before its name
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"a block size below 7", [&] {
         std::string s = good;
         fixture::Put16(s, second + 5, 6);
         return s;
       }(), "Error in RAR header"},
      {"a file header above 8192 bytes", [&] {
         std::string s = good;
         fixture::Put16(s, second + 5, 9000);
         return s;
       }(), "Error in RAR header"},
      {"a name running past the header", [&] {
         std::string s = good;
         // Offset 26 into the header holds the name length; 200 reaches beyond the end of the
         // header.
         fixture::Put16(s, second + 26, 200);
         return s;
       }(), "Error in RAR header"},
      {"encrypted block headers", [&] {
         std::string s = good;
         // The 7-byte marker comes first, so offset 7 + 3 lies inside the archive header that
         // follows it.
         s[7 + 3] = char(0x80);  // the archive header's flags
         return s;
       }(), "RAR archive with encrypted headers, cannot read file list"},
  };
  // Each case uses a fresh store with the messages cleared, and must produce exactly one message.
  for (const Case& c : cases) {
    messages_.clear();
    Write("bad.rar", c.bytes);
    ArchiveEntryStore store;
    EXPECT_FALSE(Open(store, "bad.rar")) << c.what;
    EXPECT_EQ(messages_, Strings{c.message}) << c.what;
  }
}

TEST_F(RarArchiveTest, ATruncatedArchiveListsWhatItHas) {
  const std::string good = RarArchive({Member("a.txt", "aaa"), Member("b.txt", "bbb")}, false);
  // The second header starts 32 bytes before "b.txt", so this cut keeps only 22 bytes of it.
  // "a.txt" is still listed, with no message.
  Write("cut.rar", good.substr(0, good.find("b.txt") - 10));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "cut.rar"));
  EXPECT_EQ(Paths(store), Strings{"a.txt"});
  EXPECT_TRUE(messages_.empty());
}

TEST_F(RarArchiveTest, NotRarWithoutTheArchiveHeader) {
  // The marker is followed by a block that is not the archive header. This is treated as no
  // archive at all, so no message is given.
  Write("marker.rar", fixture::RarMarker() + fixture::RarBlock(0x74, 0x8000, std::string(30, '\0')));
  ArchiveEntryStore store;
  EXPECT_FALSE(Open(store, "marker.rar"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(RarArchiveTest, SelfExtractingArchivesAreFoundBehindTheirCode) {
  // The archive sits behind 70000 bytes of leading code.
  Write("setup.exe", "MZ" + std::string(70000, '\x90') + RarArchive({Member("inside.txt", "x")}));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "setup.exe"));
  EXPECT_EQ(store.Format(), kArchiveRar);
  EXPECT_EQ(Paths(store), Strings{"inside.txt"});
}

}  // namespace
