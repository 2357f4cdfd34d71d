// The multi-file replace on real files: occurrences counted, files
// rewritten in one step with their mode kept, and a failure that stops the
// run without touching the file that failed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/replace_file.h"
#include "find/multi_replace.h"
#include "settings/settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

// Each test gets its own fixture object, so dir_ is a separate TempDir per test and the file names
// below can repeat across tests.
class MultiReplaceTest : public ::testing::Test {
 protected:
  // g_settings is process-wide, so resetting it keeps settings changed by one test from reaching
  // the next.
  void SetUp() override { g_settings.SetDefaults(); }
  // The names are turned into wide paths inside dir_ in the order given, and ReplaceInFiles is
  // called without a callback; codePage 0 is what the UTF-8 and UTF-16 cases pass, while 1251 is
  // passed for a single-byte page.
  TReplaceOutcome Replace(const std::vector<std::string>& names, const wchar_t* text, const wchar_t* replacement,
                          bool caseSensitive = false, bool wholeWord = false, int codePage = 0) {
    std::vector<Westring> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) paths.push_back(dir_.Wide(name));
    TReplaceRequest request;
    request.text = Westring(text);
    request.replacement = Westring(replacement);
    request.caseSensitive = caseSensitive;
    request.wholeWord = wholeWord;
    request.codePage = codePage;
    return ReplaceInFiles(paths, request);
  }
  // Names in the directory besides those given: temporary files left over.
  std::vector<std::string> Others(const std::vector<std::string>& known) const {
    std::vector<std::string> others;
    DIR* d = opendir(dir_.Path().c_str());
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // readdir also returns "." and "..", which are never leftovers.
      if (name == "." || name == "..") continue;
      bool listed = false;
      for (const std::string& k : known) listed = listed || k == name;
      if (!listed) others.push_back(name);
    }
    closedir(d);
    return others;
  }
  TempDir dir_;
};

TEST_F(MultiReplaceTest, ReplacesEveryOccurrenceAndCountsTheFiles) {
  dir_.Put("a.txt", "one Needle, two needle; needles");
  dir_.Put("b.txt", "nothing here");
  // c.txt is 10000 dots with "needle" over positions 5000 to 5005 and one more appended, so the
  // last match ends the file; after replacing, 10000 - 6 + 3 = 9997 bytes plus "pin" gives exactly
  // 10000.
  std::string big(10000, '.');
  big.replace(5000, 6, "needle");
  big += "needle";
  dir_.Put("c.txt", big);
  // Two different modes, so a rewrite that created its new file with a default mode would show in
  // either file.
  chmod((dir_ / "a.txt").c_str(), 0640);
  chmod((dir_ / "b.txt").c_str(), 0604);
  struct stat before;
  // The inode before the run, compared below to see whether b.txt was replaced by a new file.
  ASSERT_EQ(stat((dir_ / "b.txt").c_str(), &before), 0);

  const TReplaceOutcome outcome = Replace({"a.txt", "b.txt", "c.txt"}, L"needle", L"pin");
  EXPECT_EQ(outcome.error, 0);
  // files is 3 even though b.txt has no occurrence.
  EXPECT_EQ(outcome.files, 3);
  // 5 = 3 in a.txt ("Needle" matches without case sensitivity, and "needles" matches without
  // whole-word matching) + 0 in b.txt + 2 in c.txt.
  EXPECT_EQ(outcome.occurrences, 5);
  EXPECT_EQ(dir_.Get("a.txt"), "one pin, two pin; pins");
  EXPECT_EQ(dir_.Get("b.txt"), "nothing here");
  std::string expected(10000, '.');
  expected.replace(5000, 6, "pin");
  EXPECT_EQ(dir_.Get("c.txt"), expected + "pin");

  struct stat a, b;
  ASSERT_EQ(stat((dir_ / "a.txt").c_str(), &a), 0);
  ASSERT_EQ(stat((dir_ / "b.txt").c_str(), &b), 0);
  // The 07777 mask keeps the permission and special bits and drops the file-type bits.
  EXPECT_EQ(a.st_mode & 07777, 0640u);
  EXPECT_EQ(b.st_mode & 07777, 0604u);
  // Rewritten through a new file even without an occurrence.
  EXPECT_NE(b.st_ino, before.st_ino);
  // No temporary file from the rewrites is left in the directory.
  EXPECT_EQ(Others({"a.txt", "b.txt", "c.txt"}), std::vector<std::string>{});
}

TEST_F(MultiReplaceTest, OptionsAndEncodingsAreThoseOfTheSearch) {
  struct Case {
    const char* name;
    std::string before;
    const wchar_t* text;
    const wchar_t* replacement;
    bool caseSensitive, wholeWord;
    int codePage;
    std::string after;
    int count;
  };
  const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("a\0b\0a\0", 6);
  // The replacement becomes the bytes 16 04 for U+0416, then the surrogate pair D801 DC37 (01 D8
  // 37 DC) for U+10437: 0x10437 - 0x10000 = 0x437, high 0xD800 + 1, low 0xDC00 + 0x37.
  const std::string utf16After = std::string("\xFF\xFE", 2) + std::string("a\0\x16\x04\x01\xD8\x37\xDC" "a\0", 10);
  // Each case gives the bytes before, the options, the bytes after and the expected count; in
  // "case kept" only the lowercase word matches, in "whole word" "cats" does not, and "to nothing"
  // deletes both dashes.
  const Case cases[] = {
      {"case kept", "Cat cat", L"cat", L"dog", true, false, 0, "Cat dog", 1},
      {"whole word", "cat cats cat", L"cat", L"dog", false, true, 0, "dog cats dog", 2},
      {"utf-8", "\xd0\xbc\xd0\xb8\xd1\x80 x", L"\x43c\x438\x440", L"\x43c\x44f\x447", false, false, 0,
       "\xd0\xbc\xd1\x8f\xd1\x87 x", 1},
      {"code page", "abc \xcc\xe8\xf0", L"\x41c\x438\x440", L"\x41c\x44f\x447", true, false, 1251, "abc \xcc\xff\xf7", 1},
      {"utf-16", utf16, L"b", L"\x416\x10437", false, false, 0, utf16After, 1},
      {"to nothing", "a-b-c", L"-", L"", false, false, 0, "abc", 2},
  };
  for (const Case& c : cases) {
    // Names the case in any failure message from this iteration.
    SCOPED_TRACE(c.name);
    dir_.Put("file", c.before);
    const TReplaceOutcome outcome =
        Replace({"file"}, c.text, c.replacement, c.caseSensitive, c.wholeWord, c.codePage);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.occurrences, c.count);
    EXPECT_EQ(dir_.Get("file"), c.after);
  }
}

TEST_F(MultiReplaceTest, ALinkStaysALinkToTheRewrittenFile) {
  dir_.Put("target", "old text");
  dir_.Link("target", "link");
  const TReplaceOutcome outcome = Replace({"link"}, L"old", L"new");
  EXPECT_EQ(outcome.occurrences, 1);
  struct stat status;
  // lstat looks at the link itself, where stat would follow it to the target.
  ASSERT_EQ(lstat((dir_ / "link").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(dir_.Get("target"), "new text");
}

TEST_F(MultiReplaceTest, AFailureKeepsTheFileAndStopsTheRun) {
  dir_.Put("1.txt", "x old");
  dir_.Put("2.txt", "y old");
  dir_.Put("3.txt", "z old");
  // The rename of the second file fails as a full or read-only file
  // system would refuse it.
  int calls = 0;
  TReplaceRequest request;
  request.text = Westring(L"old");
  request.replacement = Westring(L"new");
  const std::vector<Westring> paths{dir_.Wide("1.txt"), dir_.Wide("2.txt"), dir_.Wide("3.txt")};
  // On the second call, which is made with 2.txt, this arms the failure, so the rename of that
  // file's rewrite fails with ENOSPC.
  const TReplaceOutcome outcome = ReplaceInFiles(paths, request, [&](const Westring&) {
    if (++calls == 2) FailNextReplaceRename(ENOSPC);
    return true;
  });
  // 0 clears anything still armed, so the replace below and later tests rename normally.
  FailNextReplaceRename(0);
  EXPECT_EQ(outcome.error, ENOSPC);
  EXPECT_EQ(Utf8(outcome.failedPath), dir_ / "2.txt");
  // Only 1.txt was completed; 3.txt was never reached because the run stopped at 2.txt.
  EXPECT_EQ(outcome.files, 1);
  EXPECT_EQ(dir_.Get("1.txt"), "x new");
  EXPECT_EQ(dir_.Get("2.txt"), "y old");
  EXPECT_EQ(dir_.Get("3.txt"), "z old");
  // The rewrite prepared for 2.txt was removed after its rename failed.
  EXPECT_EQ(Others({"1.txt", "2.txt", "3.txt"}), std::vector<std::string>{});

  // A replacement the file's code page cannot hold fails that file.
  dir_.Put("1.txt", "abc \xcc\xe8\xf0 old");
  const TReplaceOutcome unwritable = Replace({"1.txt"}, L"old", L"\x4e2d", false, false, 1251);
  // EILSEQ is reported when the replacement cannot be encoded, and the file keeps every byte,
  // including the occurrence.
  EXPECT_EQ(unwritable.error, EILSEQ);
  EXPECT_EQ(dir_.Get("1.txt"), "abc \xcc\xe8\xf0 old");
}

}  // namespace
