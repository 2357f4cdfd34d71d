// Compare Directories on two panels over real temporary directories.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync/compare_directories.h"
#include "sync/contents_compare.h"
#include "tests/sync/sync_test_support.h"

namespace {

// Each test fills left and right with Put and MakeDir, and then either calls Compare or runs
// TagDifferences itself; the tags end up on the panels left_ and right_.
class CompareTest : public SyncTreeTest {
 protected:
  // ReadPanels runs first on every call, so the panels hold the files put so far; the callback
  // passes each pair of paths to CompareFileContents.
  TCompareOutcome Compare(const TCompareOptions& options) {
    ReadPanels();
    return TagDifferences(left_, right_, options, [](const Westring& a, const Westring& b) {
      return CompareFileContents(a, b);
    });
  }
  // Only the four choices the tests vary are set here; the mask and any other field keep their
  // defaults unless a test sets them afterwards.
  static TCompareOptions Options(int time, int size, bool unmatched, bool contents) {
    TCompareOptions options;
    options.time = time;
    options.size = size;
    options.unmatched = unmatched;
    options.contents = contents;
    return options;
  }
};

TEST_F(CompareTest, TagUnmatchedAloneTagsExactlyTheOneSidedFiles) {
  Put("left/both", "same");
  Put("right/both", "other content", kNew);
  Put("left/only-left", "x");
  Put("right/only-right", "y");
  // These two one-sided names are not expected among the tags, and neither are the one-sided
  // directories dir-left and dir-right below.
  Put("left/descript.ion", "only-left a description\n");
  Put("right/EA DATA. SF", "");
  MakeDir("left/dir-left");
  MakeDir("right/dir-right");
  MakeDir("left/dir-both");
  MakeDir("right/dir-both");
  // Date and size are ignored and contents are off, so both stays untagged even though its content
  // and time differ.
  const TCompareOutcome outcome = Compare(Options(kCompareIgnoreDate, kCompareIgnoreSize, true, false));
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(TaggedNames(left_), std::vector<std::wstring>{L"only-left"});
  EXPECT_EQ(TaggedNames(right_), std::vector<std::wstring>{L"only-right"});
  // Each side counts one tag, and the right's taggedSize is 1 because only-right holds the single
  // byte y.
  EXPECT_EQ(outcome.taggedA, 1);
  EXPECT_EQ(outcome.taggedB, 1);
  EXPECT_EQ(left_.taggedCount, 1);
  EXPECT_EQ(right_.taggedSize, 1u);
}

TEST_F(CompareTest, DateAndSizeRulesMarkTheRightSide) {
  struct Case {
    const char* name;
    int time, size;
    std::vector<std::wstring> left, right;
  };
  // "file" is newer and smaller on the left; "same" is equal on both.
  const Case cases[] = {
      {"ignore both", kCompareIgnoreDate, kCompareIgnoreSize, {}, {}},
      {"newer", kCompareTagNewer, kCompareIgnoreSize, {L"file"}, {}},
      {"older", kCompareTagOlder, kCompareIgnoreSize, {}, {L"file"}},
      {"different date", kCompareTagDifferentDate, kCompareIgnoreSize, {L"file"}, {L"file"}},
      {"larger", kCompareIgnoreDate, kCompareTagLarger, {}, {L"file"}},
      {"smaller", kCompareIgnoreDate, kCompareTagSmaller, {L"file"}, {}},
      {"different size", kCompareIgnoreDate, kCompareTagDifferentSize, {L"file"}, {L"file"}},
      {"newer and larger", kCompareTagNewer, kCompareTagLarger, {L"file"}, {L"file"}},
  };
  // left/file is 1 byte at kNew and right/file is 5 bytes at kOld, so Tag Newer and Tag Smaller
  // mark the left copy, Tag Older and Tag Larger mark the right, and the different-date and
  // different-size rules mark both.
  Put("left/file", "1", kNew);
  Put("right/file", "12345", kOld);
  Put("left/same", "abc", kOld);
  Put("right/same", "abc", kOld);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tags left from the case before are cleared by the compare itself.
    Compare(Options(c.time, c.size, false, false));
    // same has equal size and time on both sides, so no case tags it.
    EXPECT_EQ(TaggedNames(left_), c.left);
    EXPECT_EQ(TaggedNames(right_), c.right);
  }
}

TEST_F(CompareTest, ContentsCompareTagsEqualSizedFilesThatDiffer) {
  Put("left/differs", "abcd");
  Put("right/differs", "abce");
  Put("left/equal", "same bytes");
  Put("right/equal", "same bytes");
  Put("left/longer", "abc");
  Put("right/longer", "abcdef");
  // Larger than one comparison block, differing in its last byte.
  std::string big(CContentsComparer::kBlockSize + 10, 'z');
  Put("left/big", big);
  // Only the last of kBlockSize + 10 bytes changes, so the difference lies past the first block.
  big.back() = 'y';
  Put("right/big", big);
  const TCompareOutcome outcome = Compare(Options(kCompareIgnoreDate, kCompareIgnoreSize, false, true));
  EXPECT_FALSE(outcome.stopped);
  // longer differs only in length and is still tagged with date and size ignored, while equal is
  // not.
  const std::vector<std::wstring> expected{L"big", L"differs", L"longer"};
  EXPECT_EQ(TaggedNames(left_), expected);
  EXPECT_EQ(TaggedNames(right_), expected);
}

TEST_F(CompareTest, MaskLimitsWhatIsTagged) {
  Put("left/a.txt", "1");
  Put("left/b.log", "2");
  Put("right/c.txt", "3");
  Put("right/d.log", "4");
  TCompareOptions options = Options(kCompareIgnoreDate, kCompareIgnoreSize, true, false);
  // With unmatched on, b.log and d.log are one-sided as well, but only names that match *.txt are
  // tagged.
  options.mask = Westring(L"*.txt");
  Compare(options);
  EXPECT_EQ(TaggedNames(left_), std::vector<std::wstring>{L"a.txt"});
  EXPECT_EQ(TaggedNames(right_), std::vector<std::wstring>{L"c.txt"});
}

TEST_F(CompareTest, UnreadableFileStopsTheCompareWithAllTagsCleared) {
  Put("left/only", "x");
  Put("left/locked", "abc");
  Put("right/locked", "abd");
  // Mode 0 shuts the nobody user out of locked, and the base directory gets 0755 so that user can
  // still reach the other files.
  chmod(P("left/locked").c_str(), 0);
  chmod(P("").c_str(), 0755);
  // The panels are read here as root; the forked child works on its own copy of them.
  ReadPanels();
  // Root reads everything: the compare runs as a user the mode keeps out.
  const int status = RunAsNobody([&] {
    // Results in the child cannot reach the fixture, so each failed check returns its own code: 1
    // means it did not stop, 2 means tags were left, and 3 means the one question was missing or
    // did not name locked.
    Answer({kAnswerOk});
    const TCompareOutcome outcome =
        TagDifferences(left_, right_, Options(kCompareIgnoreDate, kCompareIgnoreSize, true, true),
                       [](const Westring& a, const Westring& b) { return CompareFileContents(a, b); });
    if (!outcome.stopped) return 1;
    if (!TaggedNames(left_).empty() || !TaggedNames(right_).empty() || left_.taggedCount != 0) return 2;
    if (asked_.size() != 1 || asked_[0].detail.find(L"locked") == std::wstring::npos) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(CompareTest, NothingTaggedSaysSo) {
  Put("left/same", "abc");
  Put("right/same", "abc");
  ReadPanels();
  left_.shown = right_.shown = true;
  // The OK answer is for the message that reports nothing tagged.
  Answer({kAnswerOk});
  // The dialog's OK button takes the settings' options (Tag Newer).
  Key(KC_ENTER);
  // same is equal in content and time, so Tag Newer finds nothing, and the command still returns
  // true after saying so.
  Drive([&] { EXPECT_TRUE(CompareDirectories(left_, right_)); });
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"No files meet the specified conditions"});
}

}  // namespace
