/*
 * Checks the directory scanner: its wildcard name matcher, how the path given to FindFirst splits
 * into a directory and a last-component pattern, which entries the mask bits let through, and the
 * attributes, size, mode, owner and time copied into each record. A scan starts with FindFirst and
 * goes on with FindNext until a nonzero code, either kFindNoMore or an errno value. With
 * kFindSeparateRecords every record is the caller's to release with FreeEntry; otherwise one
 * inline record is overwritten by each call. The fixture builds a real temporary directory with
 * two dot-prefixed files, a directory and three symlinks, one of them dangling.
 */
#include "panels/file_finder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>

#include "tests/panels/panel_test_support.h"

namespace {

// Only '*' and '?' are special, case counts, and the pattern must cover the whole name. A star may
// match nothing, so "a*c" matches "ac", while "x*?" fails on "x" because '?' still needs a
// character after the star has taken none.
TEST(FileFinderMatch, NamePatterns) {
  struct Case {
    const wchar_t* pattern;
    const wchar_t* name;
    bool matches;
  } cases[] = {
      {L"*", L"abc", true},
      {L"a*c", L"abc", true},
      {L"a*c", L"ac", true},
      {L"a*c", L"abcd", false},
      {L"?", L"a", true},
      {L"?", L"ab", false},
      {L"a?c", L"abc", true},
      {L"a?c", L"ac", false},
      {L"*.c", L"x.c", true},
      {L"*.c", L"x.C", false},     // case counts
      {L"ABC", L"abc", false},
      {L"[a]", L"a", false},       // no sets: '[' is itself
      {L"[a]", L"[a]", true},
      {L"{a,b}", L"a", false},     // no alternatives either
      {L"*ab", L"aab", true},      // the star has to give back a character
      {L"a*b*c", L"abbbbc", true},
      {L"*a*b", L"xaxxbxb", true},
      {L"a*", L"ba", false},
      {L"**", L"x", true},
      {L"*?", L"x", true},
      {L"x*?", L"x", false},
      {L"", L"", true},
      {L"", L"a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pattern '" << c.pattern << "' name '" << c.name << "'");
    EXPECT_EQ(FileFinder::MatchName(c.pattern, c.name), c.matches);
  }
}

// What a scan returned, copied out of the records.
struct Found {
  // Copied by value so the values outlive the reuse or freeing of the record they came from; the
  // name is the map key.
  uint64_t size;
  uint16_t attributes;
  uint16_t mode;
};

// Runs one scan to its end and keys each record by name, so a name returned twice keeps only its
// last values. The copy is taken before FreeEntry because with kFindSeparateRecords each record
// belongs to the caller; without it the finder reuses a single record and nothing is freed here.
// The final nonzero code goes through end when it is given.
std::map<std::wstring, Found> ScanAll(const Westring& path, uint32_t mask, int* end = nullptr) {
  std::map<std::wstring, Found> found;
  FileFinder finder;
  entry* e = nullptr;
  int code = finder.FindFirst(path, mask, &e);
  // FindNext is called only after a zero result, and the loop stops at the first nonzero code,
  // whether that is the end or an error.
  for (; code == 0; code = finder.FindNext(&e)) {
    found[e->name] = Found{e->size, e->attributes, e->mode};
    if (mask & kFindSeparateRecords) FreeEntry(e);
  }
  if (end) *end = code;
  return found;
}

// Drops the values so tests can compare the returned names alone, in any order.
std::set<std::wstring> KeysOf(const std::map<std::wstring, Found>& found) {
  std::set<std::wstring> keys;
  for (const auto& item : found) keys.insert(item.first);
  return keys;
}

class FileFinderTest : public ::testing::Test {
 protected:
  // Seven entries besides "." and "..": two names starting with a dot, a directory, links to the
  // file and to the directory, and a link whose target does not exist.
  void SetUp() override {
    dir_.File("visible.txt", 5);
    dir_.File(".hidden", 3);
    dir_.File("..x", 7);
    dir_.Dir("subdir");
    dir_.Link("visible.txt", "file-link");
    dir_.Link("subdir", "dir-link");
    dir_.Link("nowhere-at-all", "dangling");
  }
  // A "*" pattern in the temporary directory, so every entry the mask allows comes back.
  Westring All() const { return dir_.Wide("*"); }

  TempDir dir_;
};

TEST_F(FileFinderTest, AttributesFollowTheNameAndTheStatus) {
  int end = 0;
  // Whatever this raw mask holds, the scan must return all nine names and end with kFindNoMore
  // rather than stop on an error.
  const auto found = ScanAll(All(), 0x10037, &end);
  EXPECT_EQ(end, kFindNoMore);
  ASSERT_EQ(found.size(), 9u);  // with "." and ".."
  struct Case {
    const wchar_t* name;
    uint16_t attributes;  // read-only aside: it depends on who runs the test
    uint64_t size;
  } cases[] = {
      {L".", kAttrDirectory | kAttrHidden, 0},
      {L"..", kAttrDirectory, 0},
      {L".hidden", kAttrHidden, 3},
      {L"..x", kAttrHidden, 7},
      {L"visible.txt", 0, 5},
      {L"subdir", kAttrDirectory, 0},
      {L"file-link", kAttrSymlink, 5},                   // the target's size
      {L"dir-link", kAttrSymlink | kAttrDirectory, 0},   // a directory by its target
      {L"dangling", kAttrSymlink | kAttrDanglingLink, 14},  // the link's own size
  };
  // Hidden follows a leading dot, except that ".." is not hidden while "." and "..x" are. A link
  // takes its target's directory bit and size; a dangling link keeps its own size, 14, the length
  // of its target text "nowhere-at-all".
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "name " << c.name);
    auto it = found.find(c.name);
    ASSERT_NE(it, found.end());
    // Read-only is masked out here because it depends on who runs the test; it has its own test
    // below.
    EXPECT_EQ(it->second.attributes & ~kAttrReadOnly, c.attributes);
    EXPECT_EQ(it->second.size, c.size);
  }
  // mode is the link's own type when the target is missing, but the target's type when it
  // resolves, as dir-link's directory mode shows.
  EXPECT_TRUE(S_ISLNK(found.at(L"dangling").mode));
  EXPECT_TRUE(S_ISDIR(found.at(L"dir-link").mode));
}

// kFindDirectories alone keeps directories but drops every dot name; kFindDotNames alone keeps dot
// names but drops directories, "." and ".." and the directory link with them; kFindDirectoriesOnly
// leaves only directories, links to them included.
TEST_F(FileFinderTest, MaskBitsChooseWhatIsReturned) {
  struct Case {
    const char* what;
    uint32_t mask;
    std::set<std::wstring> names;
  } cases[] = {
      {"everything", kFindAll,
       {L".", L"..", L".hidden", L"..x", L"visible.txt", L"subdir", L"file-link", L"dir-link", L"dangling"}},
      {"no dot names", kFindDirectories, {L"visible.txt", L"subdir", L"file-link", L"dir-link", L"dangling"}},
      {"no directories", kFindDotNames, {L".hidden", L"..x", L"visible.txt", L"file-link", L"dangling"}},
      {"directories only", kFindDirectoriesOnly | kFindDirectories | kFindDotNames,
       {L".", L"..", L"subdir", L"dir-link"}},
      {"unknown bits ignored", kFindDirectories | 0x01 | 0x04 | 0x100000,
       {L"visible.txt", L"subdir", L"file-link", L"dir-link", L"dangling"}},
  };
  // Each mask runs twice, with and without separate records, so the record mode must not change
  // which names come back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeysOf(ScanAll(All(), c.mask)), c.names);
    EXPECT_EQ(KeysOf(ScanAll(All(), c.mask | kFindSeparateRecords)), c.names);
  }
}

TEST_F(FileFinderTest, PatternIsTheLastComponent) {
  // Only the last component is a pattern: "*i*" picks every name holding an i, and since case
  // counts "Subdir" finds nothing.
  EXPECT_EQ(KeysOf(ScanAll(dir_.Wide("*i*"), kFindAll)),
            (std::set<std::wstring>{L".hidden", L"visible.txt", L"subdir", L"file-link", L"dir-link", L"dangling"}));
  EXPECT_EQ(KeysOf(ScanAll(dir_.Wide("?ubdir"), kFindAll)), (std::set<std::wstring>{L"subdir"}));
  EXPECT_EQ(KeysOf(ScanAll(dir_.Wide("Subdir"), kFindAll)), (std::set<std::wstring>{}));
  // A path ending in '/' lists the whole directory.
  EXPECT_EQ(ScanAll(dir_.Wide("") , kFindAll).size(), 9u);

  FileFinder finder;
  entry* e = nullptr;
  finder.FindFirst(Westring(L"no-such-name-here"), kFindAll, &e);
  EXPECT_STREQ(finder.Directory().c_str(), L".");
  EXPECT_STREQ(finder.Pattern().c_str(), L"no-such-name-here");
  finder.FindFirst(Westring(L"/*"), kFindAll, &e);
  EXPECT_STREQ(finder.Directory().c_str(), L"/");
  EXPECT_STREQ(finder.Pattern().c_str(), L"*");
}

// Without kFindSeparateRecords, FindNext writes into the very record FindFirst handed out, so the
// first name has to be copied before it is overwritten. With the flag, every call yields a new
// record that stays valid after the finder is gone and must go to FreeEntry.
TEST_F(FileFinderTest, InlineRecordIsReusedSeparateRecordsAreTheCallers) {
  FileFinder finder;
  entry* first = nullptr;
  entry* second = nullptr;
  ASSERT_EQ(finder.FindFirst(All(), kFindAll, &first), 0);
  const std::wstring firstName = first->name;
  ASSERT_EQ(finder.FindNext(&second), 0);
  EXPECT_EQ(first, second);
  EXPECT_NE(firstName, second->name);

  entry* a = nullptr;
  entry* b = nullptr;
  {
    FileFinder separate;
    ASSERT_EQ(separate.FindFirst(All(), kFindAll | kFindSeparateRecords, &a), 0);
    ASSERT_EQ(separate.FindNext(&b), 0);
  }
  // Both outlive the finder.
  EXPECT_NE(a, b);
  EXPECT_NE(std::wstring(a->name), std::wstring(b->name));
  // A fresh separate record has preset filled with 0xFF, no tag and no tree node.
  for (uint8_t byte : a->preset) EXPECT_EQ(byte, 0xFF);
  EXPECT_EQ(a->tagged, 0);
  EXPECT_EQ(a->treeNode, nullptr);
  FreeEntry(a);
  FreeEntry(b);
}

// A failed FindFirst returns the errno of the open, leaves e null and keeps the same code in
// LastError.
TEST_F(FileFinderTest, ResultCodes) {
  dir_.Dir("empty");
  FileFinder finder;
  entry* e = nullptr;
  EXPECT_EQ(finder.FindFirst(dir_.Wide("missing/*"), kFindAll, &e), ENOENT);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(finder.LastError(), ENOENT);
  // A path running through a regular file fails with ENOTDIR, not ENOENT.
  EXPECT_EQ(finder.FindFirst(dir_.Wide("visible.txt/*"), kFindAll, &e), ENOTDIR);
  // Without dot names an empty directory has nothing at all.
  EXPECT_EQ(finder.FindFirst(dir_.Wide("empty/*"), kFindDirectories, &e), kFindNoMore);
  // Once the end is reached, further FindNext calls keep returning kFindNoMore; after Close they
  // return EBADF instead.
  EXPECT_EQ(finder.FindNext(&e), kFindNoMore);
  finder.Close();
  EXPECT_EQ(finder.FindNext(&e), EBADF);
}

TEST_F(FileFinderTest, ModeOwnerAndTimeWithNanoseconds) {
  // The modification time gets a nanosecond part, which the record must hold apart from the
  // seconds.
  dir_.File("timed", 1, 1700000000, 123456789);
  chmod((dir_ / "timed").c_str(), 0640);
  FileFinder finder;
  entry* e = nullptr;
  ASSERT_EQ(finder.FindFirst(dir_.Wide("timed"), kFindAll, &e), 0);
  EXPECT_EQ(e->mtime.seconds, 1700000000);
  EXPECT_EQ(e->mtime.nanoseconds, 123456789);
  // mode carries the file-type bits as well as the permissions.
  EXPECT_EQ(e->mode, S_IFREG | 0640);
  EXPECT_EQ(e->uid, geteuid());
  EXPECT_EQ(e->gid, getegid());
}

// Read-only comes from the one set of write bits that applies: the owner's when the process owns
// the file, else the group's when its group matches, else the others'. So 0600 owned by another
// user is read-only even in the process's group. Since the test runs as root, a read-only result
// shows the bits are read rather than root's access rights.
TEST_F(FileFinderTest, ReadOnlyFromTheWriteBitsThatApplyToTheProcess) {
  // Owners other than the process need chown, which the tests may do as root.
  ASSERT_EQ(geteuid(), 0u) << "the tests run as root";
  const uid_t me = geteuid(), other = 4321;
  const gid_t myGroup = getegid(), otherGroup = 4321;
  struct Case {
    const char* name;
    mode_t mode;
    uid_t uid;
    gid_t gid;
    bool readOnly;
  } cases[] = {
      {"mine-writable", 0644, me, myGroup, false},
      {"mine-read-only", 0444, me, myGroup, true},
      {"others-owner-write", 0644, other, otherGroup, true},
      {"group-write-my-group", 0664, other, myGroup, false},
      {"group-write-other-group", 0664, other, otherGroup, true},
      {"others-write", 0646, other, otherGroup, false},
      {"owner-write-not-mine", 0600, other, myGroup, true},
  };
  for (const Case& c : cases) {
    dir_.File(c.name);
    ASSERT_EQ(chown((dir_ / c.name).c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod((dir_ / c.name).c_str(), c.mode), 0);
  }
  const auto found = ScanAll(All(), kFindAll);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ASCII name is widened with FromUtf8 to match the wide keys of the map.
    const std::wstring name(FromUtf8(Estring(c.name)).c_str());
    ASSERT_EQ(found.count(name), 1u);
    EXPECT_EQ((found.at(name).attributes & kAttrReadOnly) != 0, c.readOnly);
  }
}

// Names come back to their very bytes, UTF-8 or not.
TEST_F(FileFinderTest, NamesDecodeBackToTheirBytes) {
  // Invalid UTF-8, control characters, a truncated multibyte sequence, a four-byte character and a
  // newline: each must come back as a wide name that ToUtf8 turns into exactly the same bytes.
  const char* names[] = {
      "bad-\xff\xfe-bytes",
      "control-\x01\x1b[31m-\x7f",
      "mixed-\xc3\xa9-\xe2\x82",  // a whole é, then a cut sequence
      "\xf0\x9f\x98\x80-emoji",
      "line\nbreak",
  };
  for (const char* name : names) dir_.File(name, 1);
  const auto found = ScanAll(All(), kFindAll);
  for (const char* name : names) {
    SCOPED_TRACE(testing::Message() << "bytes " << testing::PrintToString(std::string(name)));
    // PathFromBytes gives the wide form the scan is expected to produce for these bytes, so both
    // the key lookup and the round trip through ToUtf8 have to hold.
    const Westring expected = PathFromBytes(name);
    EXPECT_EQ(found.count(std::wstring(expected.c_str())), 1u);
    EXPECT_STREQ(ToUtf8(expected).c_str(), name);
  }
}

}  // namespace
