// File find's search thread and contents search on real temporary trees.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/utf8.h"
#include "find/content_search.h"
#include "find/file_search.h"
#include "find/found_files.h"
#include "settings/settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

// Runs body in a child process as uid and gid 65534 when the test runs as
// root (as itself otherwise); its exit status, or -1.
int RunAsNobody(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The group is dropped before the user, because after setuid the process could no longer
    // change its group; a failure exits with 255.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
    // Only the low eight bits of an exit status reach the parent, hence the mask. _exit skips the
    // exit handlers and stream flushing that belong to the parent's copy of the test state.
    _exit(body() & 0xFF);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FileSearchTest : public ::testing::Test {
 protected:
  // Defaults keep options left by other tests from changing what is found.
  void SetUp() override { g_settings.SetDefaults(); }

  // Runs a whole search and waits for its end.
  void Search(const std::string& mask, const std::string& text = std::string(), bool recurse = true,
              bool followLinks = false, bool hidden = true) {
    TFindRequest request;
    request.start = dir_.Wide();
    request.mask = FromUtf8(Estring(mask.c_str()));
    request.text = FromUtf8(Estring(text.c_str()));
    request.recurse = recurse;
    request.followLinks = followLinks;
    request.hidden = hidden;
    // The list is cleared first so Found sees only this search; Start followed by Wait runs the
    // search to its end.
    found_.Clear();
    search_.Start(request);
    search_.Wait();
    EXPECT_FALSE(search_.Running());
  }
  // Found paths relative to the tree, each with its match offset.
  std::map<std::string, int64_t> Found() {
    // Records are read under the list's lock. The map makes the result independent of the order in
    // which files were found, and a path seen twice fails the test.
    std::lock_guard<std::mutex> hold(found_.lock);
    std::map<std::string, int64_t> result;
    const std::string prefix = dir_.Path() + "/";
    for (int i = 0; i < found_.records.Count(); ++i) {
      const entry* record = found_.records.At(i);
      std::string path = Utf8(Westring(record->name));
      if (path.rfind(prefix, 0) == 0) path = path.substr(prefix.size());
      EXPECT_EQ(result.count(path), 0u) << "listed twice: " << path;
      result[path] = MatchOffset(*record);
    }
    return result;
  }

  TempDir dir_;
  TFoundFiles found_;
  // Declared after found_, so the list it is built on exists first.
  CFileSearch search_{found_};
};

TEST_F(FileSearchTest, ByNameListsFilesAndDirectoriesInEveryLevel) {
  dir_.Put("a.txt", "x");
  dir_.Put("b.log", "x");
  dir_.Dir("sub");
  dir_.Put("sub/c.txt", "x");
  dir_.Dir("sub/dir.txt");
  dir_.Put(".hidden.txt", "x");
  // Hidden names are searched by default, and a directory named dir.txt matches by name just like
  // a file.
  Search("*.txt");
  const std::map<std::string, int64_t> expected{
      {".hidden.txt", kMatchByName}, {"a.txt", kMatchByName}, {"sub/c.txt", kMatchByName},
      {"sub/dir.txt", kMatchByName}};
  EXPECT_EQ(Found(), expected);
  EXPECT_FALSE(search_.WasStopped());

  // Without recursion and without hidden files, only the top-level a.txt is left.
  Search("*.txt", "", false, false, false);
  EXPECT_EQ(Found(), (std::map<std::string, int64_t>{{"a.txt", kMatchByName}}));
}

TEST_F(FileSearchTest, WithContentsListsOnlyFilesThatHoldTheText) {
  dir_.Put("hit.txt", "first line\nthe needle is here\n");
  dir_.Put("miss.txt", "nothing to see\n");
  dir_.Dir("needle.txt");
  dir_.Put("other.log", "needle");
  dir_.Dir("sub");
  dir_.Put("sub/deep.txt", "needle");
  dir_.Link("hit.txt", "link.txt");
  // Neither is read: a FIFO would block the search, an empty file has no text.
  ASSERT_EQ(mkfifo((dir_ / "fifo.txt").c_str(), 0644), 0);
  dir_.Put("empty.txt", "");
  Search("*.txt", "needle");
  // In hit.txt the needle comes after "first line\n" (11 bytes) and "the " (4), so it starts at
  // 15; the link reads the same file. The directory needle.txt and other.log are not listed.
  const std::map<std::string, int64_t> expected{{"hit.txt", 15}, {"link.txt", 15}, {"sub/deep.txt", 0}};
  EXPECT_EQ(Found(), expected);
}

TEST_F(FileSearchTest, LinkLoopsEndAndNoDirectoryIsReadTwice) {
  dir_.Dir("a");
  dir_.Put("a/file", "x");
  // up points at the tree's top and self points back at a, so following either one loops. Whether
  // links are followed or not, a/file is listed once.
  dir_.Link("..", "a/up");
  dir_.Link("../a", "a/self");
  for (bool follow : {false, true}) {
    SCOPED_TRACE(follow ? "following links" : "not following links");
    Search("file", "", true, follow);
    EXPECT_EQ(Found(), (std::map<std::string, int64_t>{{"a/file", kMatchByName}}));
  }
}

TEST_F(FileSearchTest, UnreadableFilesAndDirectoriesAreListedAsErrors) {
  dir_.Put("locked.txt", "needle");
  chmod((dir_ / "locked.txt").c_str(), 0);
  dir_.Dir("closed");
  dir_.Put("closed/inside.txt", "needle");
  chmod((dir_ / "closed").c_str(), 0);
  dir_.Put("open.txt", "needle");
  // The top directory itself stays readable, so only the two modes set to 0 keep the search out.
  chmod(dir_.Path().c_str(), 0755);
  // Root reads everything: the search runs as a user the modes keep out.
  const int status = RunAsNobody([&] {
    Search("*", "needle");
    const std::map<std::string, int64_t> expected{
        {"closed", kMatchOpenError}, {"locked.txt", kMatchOpenError}, {"open.txt", 0}};
    // EXPECT failures inside the child would not reach the parent, so the checks return distinct
    // codes: 1 for a wrong list, 2 for a line whose error text disagrees with its offset.
    if (Found() != expected) return 1;
    std::lock_guard<std::mutex> hold(found_.lock);
    for (int i = 0; i < found_.records.Count(); ++i) {
      const entry& record = *found_.records.At(i);
      const std::wstring line = Wide(FoundLineText(record, 80));
      // An error record's line begins with "Error opening" padded to 28 characters.
      const bool error = line.substr(0, 28) == L"Error opening               ";
      if (error != (MatchOffset(record) == kMatchOpenError)) return 2;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(FileSearchTest, OddNamesAreFoundWithTheirBytes) {
  const std::vector<std::string> names{"new\nline.txt", "bad\xff\xfe.txt", "-dash $x `y`;.txt", "sp ace.txt"};
  for (const std::string& name : names) dir_.Put(name, "needle");
  Search("*.txt", "needle");
  std::lock_guard<std::mutex> hold(found_.lock);
  ASSERT_EQ(found_.records.Count(), int(names.size()));
  std::vector<std::string> bytes;
  for (int i = 0; i < found_.records.Count(); ++i) {
    const Westring path(found_.records.At(i)->name);
    const Estring raw = ToUtf8(path);
    // Each found wide path is turned back to UTF-8 and its tree prefix cut, so a name matches only
    // if its bytes come back unchanged. Both lists are sorted because the order found is not
    // checked.
    bytes.push_back(std::string(raw.c_str(), size_t(raw.Length())).substr(dir_.Path().size() + 1));
  }
  std::sort(bytes.begin(), bytes.end());
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(bytes, expected);
}

TEST_F(FileSearchTest, StopEndsALongSearchWithThePartialList) {
  dir_.Put("early1.txt", "needle");
  dir_.Put("early2.txt", "needle");
  dir_.Dir("sub");
  // Far more zeros than any machine reads before the stop comes.
  dir_.File("sub/huge.txt", off_t(1) << 40);
  TFindRequest request;
  request.start = dir_.Wide();
  request.mask = Westring(L"*.txt");
  request.text = Westring(L"needle");
  search_.Start(request);
  // The start directory is done before its subdirectory is read.
  for (int i = 0; i < 10000 && found_.Count() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(found_.Count(), 2);
  search_.Stop();
  EXPECT_FALSE(search_.Running());
  EXPECT_TRUE(search_.WasStopped());
  EXPECT_EQ(Found(), (std::map<std::string, int64_t>{{"early1.txt", 0}, {"early2.txt", 0}}));
  // The two six-byte files make 12 bytes.
  EXPECT_EQ(Wide(SearchSummaryText(true, found_.Count(), found_.TotalSize())),
            L"Search Stopped:   2 matches use 12 bytes");
}

TEST(SearchSummaryTextTest, CountsAndBytes) {
  g_settings.SetDefaults();
  // One match takes the singular; zero takes the plural.
  EXPECT_EQ(Wide(SearchSummaryText(false, 1, 5)), L"Search Complete:  1 match uses 5 bytes");
  EXPECT_EQ(Wide(SearchSummaryText(false, 0, 0)), L"Search Complete:  0 matches use 0 bytes");
}

TEST(ContentSearchTest, FindsTheTextAsTheViewerDoes) {
  struct Case {
    const char* name;
    std::string bytes;
    const wchar_t* text;
    bool caseSensitive, wholeWord;
    int codePage;
    int64_t offset;
  };
  const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("a\0b\0N\0e\0e\0d\0l\0e\0", 16);
  // Offsets count bytes in the file. "needle" is at 4 in "abc needle"; the case-kept search skips
  // "NeEdLe" to reach 11; whole word skips "needles" to reach 8. In the UTF-16 text, the two-byte
  // mark and two two-byte letters put it at 6. No match gives kMatchByName.
  const Case cases[] = {
      {"plain", "abc needle", L"needle", false, false, 0, 4},
      {"case folded", "abc NeEdLe", L"needle", false, false, 0, 4},
      {"case kept", "abc NeEdLe needle", L"needle", true, false, 0, 11},
      {"whole word skips a part", "needles needle", L"needle", false, true, 0, 8},
      {"whole word none", "needles", L"needle", false, true, 0, kMatchByName},
      {"utf-8", "\xd0\x9f\xd1\x80\xd0\xb8 \xd0\x9c\xd0\xb8\xd1\x80", L"\x43c\x438\x440", false, false, 0, 7},
      {"utf-16 with a mark", utf16, L"needle", false, false, 0, 6},
      {"code page 1251", "abc \xcc\xe8\xf0", L"\x41c\x438\x440", true, false, 1251, 4},
      {"no match", "haystack", L"needle", false, false, 0, kMatchByName},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same file name is rewritten for each case.
    const Westring path = dir.Put("file", c.bytes);
    CContentSearch search(Westring(c.text), c.caseSensitive, c.wholeWord, c.codePage);
    EXPECT_EQ(search.FindFirst(path), c.offset);
  }
  CContentSearch search(Westring(L"x"), false, false, 0);
  // A file that cannot be opened gives kMatchOpenError.
  EXPECT_EQ(search.FindFirst(dir.Wide("missing")), kMatchOpenError);
}

TEST(FoundLineTextTest, DirectoriesAndHiddenFilesAreMarked) {
  g_settings.SetDefaults();
  TFoundFiles found;
  entry* scanned = NewEntry(Westring(L"x"));
  ASSERT_NE(scanned, nullptr);
  scanned->attributes = kAttrDirectory | kAttrHidden;
  {
    std::lock_guard<std::mutex> hold(found.lock);
    // Add makes its own record under the given path, so the test frees the scanned entry
    // afterwards.
    entry* record = found.Add(*scanned, Westring(L"/some/.dir"), kMatchByName);
    ASSERT_NE(record, nullptr);
    const std::wstring line = Wide(FoundLineText(*record, 80));
    // The line's first ten and last eleven characters are checked as fixed text: the directory
    // label at the start and the full path at the end.
    EXPECT_EQ(line.substr(0, 10), L"  \x25BASUBDIR\x25C4");
    EXPECT_EQ(line.substr(line.size() - 11), L"\x2591/some/.dir");
    EXPECT_EQ(MatchOffset(*record), kMatchByName);
  }
  FreeEntry(scanned);
}

}  // namespace
