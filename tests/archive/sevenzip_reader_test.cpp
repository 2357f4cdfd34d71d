// 7ZIP listings through libarchive, with archives made by 7z.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/archive/archive_test_support.h"

namespace {

using Strings = std::vector<std::string>;

class SevenZipArchiveTest : public ArchiveTest {
 protected:
  // Builds the tree the archives are made from: nested directories, an empty directory, a file of
  // at least 100000 bytes and a file with a non-ASCII name.
  void SetUp() override {
    ArchiveTest::SetUp();
    dir_.Dir("src");
    dir_.Dir("src/a");
    dir_.Dir("src/a/b");
    dir_.Dir("src/empty");
    WriteBytes(dir_ / "src/top.txt", "top\n");
    std::string text;
    for (int i = 0; text.size() < 100000; ++i) text += std::to_string(i) + "\n";
    WriteBytes(dir_ / "src/a/b/deep.txt", text);
    WriteBytes(dir_ / "src/Ünïcødé дом.txt", "u");
  }
};

TEST_F(SevenZipArchiveTest, ListsARealArchive) {
  REQUIRE_PROGRAM("7z");
  // Only "top.txt" is listed first by name on the command line; the directories a and empty bring
  // their contents in.
  Shell(dir_, "cd src && 7z a -bd ../t.7z top.txt a empty 'Ünïcødé дом.txt'");
  ArchiveEntryStore store;
  ASSERT_TRUE(Open(store, "t.7z"));
  EXPECT_EQ(store.Format(), kArchive7Zip);
  // Unlike the ARJ listing, directories appear as entries of their own, each with a trailing "/".
  EXPECT_EQ(Paths(store), (Strings{"top.txt", "Ünïcødé дом.txt", "a/", "a/b/", "a/b/deep.txt", "empty/"}));
  const TArchiveEntry* deep = FindPath(store, "a/b", "deep.txt");
  ASSERT_NE(deep, nullptr);
  EXPECT_GT(deep->size, 100000u);
  struct stat status;
  ASSERT_EQ(stat((dir_ / "src/a/b/deep.txt").c_str(), &status), 0);
  EXPECT_EQ(deep->mtime.seconds, status.st_mtime);
  EXPECT_EQ(FindPath(store, "empty", "")->attributes & kArchiveAttrDirectory, kArchiveAttrDirectory);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SevenZipArchiveTest, EncryptedHeadersAndDamageAreReported) {
  REQUIRE_PROGRAM("7z");
  // -mhe=on encrypts the headers as well, so even the list of names needs the password.
  Shell(dir_, "cd src && 7z a -bd -psecret -mhe=on ../secret.7z top.txt && 7z a -bd ../plain.7z top.txt a");
  ArchiveEntryStore store;
  EXPECT_FALSE(Open(store, "secret.7z"));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("encrypted"), std::string::npos) << messages_[0];
  // The message is recorded together with the path of the archive it belongs to.
  EXPECT_EQ(messageArchives_, Strings{dir_ / "secret.7z"});

  messages_.clear();
  const std::string plain = ReadBytes(dir_ / "plain.7z");
  // Dropping the last 40 bytes fails the open with one message, whose text is not checked.
  Write("cut.7z", plain.substr(0, plain.size() - 40));
  EXPECT_FALSE(Open(store, "cut.7z"));
  EXPECT_EQ(messages_.size(), 1u);
}

}  // namespace
