// Synchronize on real temporary trees: the list the scans and the merge
// make, and carrying it out with the file-operation engine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync/sync_commands.h"
#include "sync/synchronizer.h"
#include "tests/sync/sync_test_support.h"

namespace {

// Each test builds a CSynchronizer over the left and right subdirectories and checks the list
// BuildList makes before, or instead of, performing it.
class SynchronizeTest : public SyncTreeTest {
 protected:
  // The list as "kind path" lines, in list order.
  static std::vector<std::wstring> Lines(const CSynchronizer& sync) {
    // The array is indexed directly by operation->kind, so its entries follow the kind numbering
    // from 0 to 4.
    static const wchar_t* const kinds[] = {L"MkDir ", L"Copy ", L"Update ", L"Delete ", L"DelDir "};
    std::vector<std::wstring> lines;
    for (int i = 0; i < sync.Operations().Count(); ++i) {
      const CSynchronizer::TSyncOperation* operation = sync.Operations().At(i);
      // The path is relative to both roots, with / between levels, as in sub/inner.
      lines.push_back(std::wstring(kinds[operation->kind]) + operation->path.c_str());
    }
    return lines;
  }
  // All three actions are on, and the filters keep their defaults.
  static TSyncOptions All() {
    TSyncOptions options;
    options.copyMissing = options.updateOlder = options.deleteExtra = true;
    return options;
  }
};

TEST_F(SynchronizeTest, MergeListsEveryKindInOrderAndCarriesItOut) {
  Put("left/missing", "new file");
  Put("left/sub/inner", "inner");
  Put("left/newer", "fresh", kNew);
  Put("right/newer", "stale!!", kOld);
  // When the times are equal, or when the destination is newer, the pair is left alone: neither
  // appears in the list, and both right copies keep their text.
  Put("left/same-time", "source", kOld);
  Put("right/same-time", "destination", kOld);
  Put("left/older", "old", kOld);
  Put("right/older", "newer here", kNew);
  Put("right/extra", "x");
  // The tree is three directory levels deep, so its file must be deleted before the directories,
  // which go innermost first.
  Put("right/gone/deeper/deepest/file", "y");
  Put("right/gone/top", "z");

  CSynchronizer sync(W("left"), W("right"));
  ASSERT_EQ(sync.BuildList(All()), 0);
  // The expected order is: directories to make, then file deletes, then copies and updates
  // together in path order, then directory deletes.
  const std::vector<std::wstring> expected{
      L"MkDir sub",
      L"Delete extra",
      L"Delete gone/deeper/deepest/file",
      L"Delete gone/top",
      L"Copy missing",
      L"Update newer",
      L"Copy sub/inner",
      // Inside before outside.
      L"DelDir gone/deeper/deepest",
      L"DelDir gone/deeper",
      L"DelDir gone",
  };
  EXPECT_EQ(Lines(sync), expected);
  // 8 bytes of missing, 5 of fresh and 5 of inner make 18; only copies and updates count, not the
  // deleted files.
  EXPECT_EQ(sync.Operations().TotalBytes(), int64_t(std::string("new file").size() + 5 + 5));

  const TSyncResult result = Drive([&] { return sync.Perform(); });
  // done counts all ten operations, the deletes and directory steps included.
  EXPECT_EQ(result.done, int(expected.size()));
  EXPECT_FALSE(result.stopped);
  EXPECT_TRUE(result.lastSucceeded);
  EXPECT_TRUE(asked_.empty()) << Utf8(asked_.front().message);
  EXPECT_EQ(Read("right/missing"), "new file");
  EXPECT_EQ(Read("right/sub/inner"), "inner");
  EXPECT_EQ(Read("right/newer"), "fresh");
  EXPECT_EQ(Read("right/same-time"), "destination");
  EXPECT_EQ(Read("right/older"), "newer here");
  EXPECT_FALSE(Exists("right/extra"));
  EXPECT_FALSE(Exists("right/gone"));
  // The sources are untouched.
  EXPECT_EQ(Read("left/same-time"), "source");
  EXPECT_EQ(Read("left/older"), "old");
}

TEST_F(SynchronizeTest, OptionsAndFiltersLimitTheList) {
  Put("left/missing.txt", "a");
  Put("left/missing.log", "b");
  // skipdir holds the only file in a subdirectory, so the directory filter !skipdir drops both its
  // MkDir and its copy, while the file filter *.txt keeps them.
  Put("left/skipdir/file.txt", "c");
  Put("left/newer.txt", "d", kNew);
  Put("right/newer.txt", "e", kOld);
  Put("right/extra.txt", "f");
  struct Case {
    const char* name;
    bool copy, update, remove;
    const wchar_t* files;
    const wchar_t* directories;
    std::vector<std::wstring> lines;
  };
  const Case cases[] = {
      {"copy only", true, false, false, L"*", L"*",
       {L"MkDir skipdir", L"Copy missing.log", L"Copy missing.txt", L"Copy skipdir/file.txt"}},
      {"update only", false, true, false, L"*", L"*", {L"Update newer.txt"}},
      {"delete only", false, false, true, L"*", L"*", {L"Delete extra.txt"}},
      {"file filter", true, false, false, L"*.txt", L"*", {L"MkDir skipdir", L"Copy missing.txt", L"Copy skipdir/file.txt"}},
      {"directory filter", true, false, false, L"*", L"!skipdir", {L"Copy missing.log", L"Copy missing.txt"}},
      {"nothing", false, false, false, L"*", L"*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSyncOptions options;
    options.copyMissing = c.copy;
    options.updateOlder = c.update;
    options.deleteExtra = c.remove;
    options.fileFilter = Westring(c.files);
    options.directoryFilter = Westring(c.directories);
    // A new synchronizer is built for each case, so no list carries over from the case before.
    CSynchronizer sync(W("left"), W("right"));
    ASSERT_EQ(sync.BuildList(options), 0);
    EXPECT_EQ(Lines(sync), c.lines);
  }
}

TEST_F(SynchronizeTest, DirectoryIntoItselfIsRefused) {
  MakeDir("left/sub/deeper");
  struct Case {
    const char* name;
    std::string source, destination;
  };
  const Case cases[] = {
      {"same", "left", "left"},
      {"into a subdirectory", "left", "left/sub/deeper"},
      {"into the parent", "left/sub", "left"},
      {"through a link", "left", "link/sub"},
  };
  // link points at left, so link/sub names left/sub by another path, and that case expects the
  // overlap to be found through the link.
  Link(P("left"), "link");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked_.clear();
    Panel source, destination;
    source.directory = W(c.source);
    destination.directory = W(c.destination);
    source.shown = destination.shown = true;
    // Each case answers exactly one message with OK and expects exactly that message.
    Answer({kAnswerOk});
    // Synchronize returns false when it refuses.
    EXPECT_FALSE(Drive([&] { return Synchronize(source, destination); }));
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Directory cannot be synchronized into itself"});
  }
  // Names that only begin alike are no nesting.
  EXPECT_FALSE(CSynchronizer::Overlap(W("left/sub"), W("left/subway")));
}

TEST_F(SynchronizeTest, AFullDestinationIsAskedAboutAndCancelStopsTheRun) {
  Put("left/a-first", "1");
  Put("left/b-second", "22");
  Put("left/c-third", "333");
  // right/b-second is 100 seconds older than left's, so the list holds Copy a-first, Update
  // b-second and Copy c-third: three operations.
  Put("right/b-second", "old", kOld - 100);
  CSynchronizer sync(W("left"), W("right"));
  ASSERT_EQ(sync.BuildList(All()), 0);
  ASSERT_EQ(sync.Operations().Count(), 3);
  // Every write fails as on a full file system: Skip the first file,
  // Cancel at the second.
  g_fileOpsFaults.failWriteAfter = 0;
  // Skip answers the failure on a-first, and Cancel answers the failure on b-second, so c-third is
  // never written.
  Answer({kAnswerSkip, kAnswerCancel});
  const TSyncResult result = Drive([&] { return sync.Perform(); });
  // The fault is set back to -1 right after the run, so later tests write normally.
  g_fileOpsFaults.failWriteAfter = -1;
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.lastSucceeded);
  // Two writes failed and two questions were asked, but only one failure is counted and nothing
  // completed.
  EXPECT_EQ(result.done, 0);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(asked_.size(), 2u);
  // Nothing half-written took a name, and the file to update is whole.
  EXPECT_FALSE(Exists("right/a-first"));
  EXPECT_EQ(Read("right/b-second"), "old");
  EXPECT_FALSE(Exists("right/c-third"));
  // No temporaries remain in right, so the failed writes left nothing behind next to the real
  // names.
  EXPECT_TRUE(Temporaries("right").empty());
}

}  // namespace
