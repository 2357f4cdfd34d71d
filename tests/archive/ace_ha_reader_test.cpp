// ACE and HA listings from hand-made headers (no program here writes
// either format).

#include <string>
#include <vector>

#include "core/time.h"
#include "tests/archive/archive_fixtures.h"
#include "tests/archive/archive_test_support.h"

namespace {

using fixture::AceMember;
using fixture::HaMember;
using Strings = std::vector<std::string>;

// The attribute default matches AceMember's own default.
AceMember Ace(const std::string& name, const std::string& data, uint32_t attributes = 0x20) {
  AceMember m;
  m.name = name;
  m.data = data;
  m.attributes = attributes;
  return m;
}

// An empty path puts the member at the top level; a directory member here has an empty name.
HaMember Ha(const std::string& path, const std::string& name, const std::string& data, bool directory = false) {
  HaMember m;
  m.path = path;
  m.name = name;
  m.data = data;
  m.directory = directory;
  return m;
}

// Only groups the ACE tests under their own name.
class AceArchiveTest : public ArchiveTest {};

// The directory entry (attribute 0x10) is listed with a trailing '/', and the backslash in a name
// is listed as '/'. The stored 0x23 is expected back as 0x22.
TEST_F(AceArchiveTest, ListsMembersAfterTheMainHeader) {
  Write("t.ace", fixture::AceArchive({Ace("readme.txt", "hello"), Ace("DOCS", "", 0x10),
                                      Ace("DOCS\\GUIDE.TXT", std::string(70, 'g'), 0x21 | 0x02)}));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "t.ace"));
  EXPECT_EQ(store.Format(), kArchiveAce);
  EXPECT_EQ(Paths(store), (Strings{"readme.txt", "DOCS/", "DOCS/GUIDE.TXT"}));
  EXPECT_EQ(FindPath(store, "", "readme.txt")->size, 5u);
  EXPECT_EQ(FindPath(store, "", "readme.txt")->mtime, DosToTimestamp(fixture::kDosDate, fixture::kDosTime));
  EXPECT_EQ(FindPath(store, "DOCS", "GUIDE.TXT")->size, 70u);
  EXPECT_EQ(FindPath(store, "DOCS", "GUIDE.TXT")->attributes, 0x20 | 0x02);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(AceArchiveTest, DamageAndTruncation) {
  const std::string good = fixture::AceArchive({Ace("a.txt", "aaa"), Ace("b.txt", "bbb")});
  // A member block has a 4-byte prefix (CRC and size) and 31 bytes of fixed fields before the
  // name, so this is where the second block starts.
  const size_t second = good.find("b.txt") - 35;
  std::string damaged = good;
  fixture::Put16(damaged, second + 2, 2);  // a header size below the fixed part
  Write("damaged.ace", damaged);
  ArchiveEntryStore store;
  EXPECT_FALSE(Open(store, "damaged.ace"));
  EXPECT_EQ(messages_, Strings{"Error in ACE header"});

  messages_.clear();
  damaged = good;
  // Offset 29 inside the header is the name length field, after the fixed fields and the two-byte
  // word before it.
  fixture::Put16(damaged, second + 4 + 29, 400);  // a name longer than its header
  Write("damaged.ace", damaged);
  EXPECT_FALSE(Open(store, "damaged.ace"));
  EXPECT_EQ(messages_, Strings{"Error in ACE header"});

  messages_.clear();
  // The cut keeps the first member whole and ends partway through the second header. That is taken
  // as the end of the listing, with no error message.
  Write("cut.ace", good.substr(0, second + 20));
  ASSERT_TRUE(Open(store, "cut.ace"));
  EXPECT_EQ(Paths(store), Strings{"a.txt"});
  EXPECT_TRUE(messages_.empty());
}

class HaArchiveTest : public ArchiveTest {};

// The mode written in the member's Unix extra bytes comes back as the entry's mode. The time comes
// from HaMember's default.
TEST_F(HaArchiveTest, ListsMembersWithPathsAndUnixModes) {
  HaMember script = Ha("bin/tools", "run.sh", "#!/bin/sh\n");
  script.unixMode = 0100755;
  Write("t.ha", fixture::HaArchive({Ha("", "readme.txt", "hello"), Ha("bin", "", "", true), script}));
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "t.ha"));
  EXPECT_EQ(store.Format(), kArchiveHa);
  EXPECT_EQ(Paths(store), (Strings{"readme.txt", "bin/", "bin/tools/run.sh"}));
  EXPECT_EQ(FindPath(store, "bin/tools", "run.sh")->mode, 0100755);
  EXPECT_EQ(FindPath(store, "bin/tools", "run.sh")->size, 10u);
  EXPECT_EQ(FindPath(store, "", "readme.txt")->mtime.seconds, 1600000000);
}

// Each case starts with "HA" but must still be rejected.
TEST_F(HaArchiveTest, TwoLettersAloneDoNotMakeAnArchive) {
  const std::string good = fixture::HaArchive({Ha("", "a.txt", "aaa"), Ha("", "b.txt", "bbb")});
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"text that starts with HA", "HAPPY BIRTHDAY\nto you\n"},
      {"one member short of its count", good.substr(0, good.size() - 3)},
      {"an unknown method", [&] {
         std::string s = good;
         // Byte 4 is the first member's type byte, right after "HA" and the two-byte count.
         s[4] = char(0x27);
         return s;
       }()},
      {"a count of 0 with more bytes", std::string("HA\0\0xyz", 7)},
  };
  for (const Case& c : cases) {
    Write("x.ha", c.bytes);
    ArchiveEntryStore store;
    EXPECT_FALSE(Open(store, "x.ha")) << c.what;
  }
  // messages_ is cleared only once for the whole loop, so none of the rejections may report
  // anything.
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
