/*
 * Tests the tag bookkeeping of a panel: group select and unselect by expression, when directories
 * take part, inversion, restoring the last group change, and single-entry tags. Before each test
 * the fixture fills a panel at "/work" with the ten entries of kItems in order, so ".." sits at
 * index 0. It resets the global settings before and after each test, because tests change
 * g_settings.tagDirs. Tests read the result as a set of names through Tagged(), and
 * ExpectCountsAgree() checks that taggedCount and taggedSize still match the tags.
 */
#include "panels/selection.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "panels/panel.h"
#include "settings/settings.h"
#include "tests/panels/panel_test_support.h"

namespace {

struct Item {
  const wchar_t* name;
  bool directory;
  uint64_t size;
};

// Index order matters, since tests tag by position: 1 is src and 3 is main.c. The cases below show
// that descript.ion, "EA DATA. SF" and "WP ROOT. SF" are never tagged by a group select but can be
// unselected. "Descript.ion", which differs in case, behaves as an ordinary file.
const Item kItems[] = {
    {L"..", true, 0},       {L"src", true, 0},         {L"lib.c", true, 0},  // a directory named like a file
    {L"main.c", false, 100}, {L"util.c", false, 20},    {L"util.h", false, 3},
    {L"descript.ion", false, 7}, {L"EA DATA. SF", false, 11}, {L"WP ROOT. SF", false, 13},
    {L"Descript.ion", false, 1000},  // not exactly the description file
};

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_settings.SetDefaults();
    panel_.directory = Westring(L"/work");
    for (const Item& item : kItems) {
      entry* e = NewEntry(item.name);
      e->size = item.size;
      if (item.directory) e->attributes = kAttrDirectory;
      panel_.entries.Append(e);
    }
  }
  void TearDown() override { g_settings.SetDefaults(); }

  // A set, so the check ignores panel order and counts each name once.
  std::set<std::wstring> Tagged() const {
    std::set<std::wstring> names;
    for (int i = 0; i < panel_.entries.Count(); ++i)
      if (panel_.entries.At(i)->tagged) names.insert(panel_.entries.At(i)->name);
    return names;
  }
  // The bookkeeping must always agree with the tags.
  void ExpectCountsAgree() const {
    int count = 0;
    uint64_t size = 0;
    for (int i = 0; i < panel_.entries.Count(); ++i) {
      const entry* e = panel_.entries.At(i);
      if (!e->tagged) continue;
      ++count;
      // Worked example: with main.c (100) and util.c (20) tagged, this gives count 2 and size 120.
      size += e->size;
    }
    EXPECT_EQ(panel_.taggedCount, count);
    EXPECT_EQ(panel_.taggedSize, size);
  }
  void TagAll(bool tagged) {
    // This goes through SetEntryTag so the counts are kept. ".." refuses a tag, so TagAll(true)
    // leaves index 0 untagged.
    for (int i = 0; i < panel_.entries.Count(); ++i) SetEntryTag(panel_, i, tagged);
  }

  Panel panel_;
};

TEST_F(SelectionTest, SelectAndUnselectGroup) {
  struct Case {
    const char* what;
    bool startTagged;
    const wchar_t* expression;
    bool select;
    bool directories;
    std::set<std::wstring> tagged;
  } cases[] = {
      {"files only, description files never", false, L"*", true, false,
       {L"main.c", L"util.c", L"util.h", L"Descript.ion"}},
      {"directories too", false, L"*", true, true,
       {L"src", L"lib.c", L"main.c", L"util.c", L"util.h", L"Descript.ion"}},
      {"a pattern", false, L"*.c", true, false, {L"main.c", L"util.c"}},
      {"a pattern with directories", false, L"*.c", true, true, {L"lib.c", L"main.c", L"util.c"}},
      {"a size test", false, L"%size>10", true, false, {L"main.c", L"util.c", L"Descript.ion"}},
      {"unselect with directories", true, L"*.c", false, true,
       {L"src", L"util.h", L"descript.ion", L"EA DATA. SF", L"WP ROOT. SF", L"Descript.ion"}},
      {"unselect reaches description files", true, L"*.ion|*SF", false, true,
       {L"src", L"lib.c", L"main.c", L"util.c", L"util.h"}},
  };
  // Each case starts from all-tagged or none, so no case depends on the one before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TagAll(c.startTagged);
    // SelectGroup returns -1 on a bad expression (see the next test), so a valid one must give a
    // value of zero or more.
    EXPECT_GE(SelectGroup(panel_, Westring(c.expression), c.select, c.directories), 0);
    EXPECT_EQ(Tagged(), c.tagged);
    // ".." stays untagged even with "*" and directories included.
    EXPECT_FALSE(panel_.entries.At(0)->tagged);
    ExpectCountsAgree();
  }
}

// "(*.c" is unbalanced, so the call fails and the earlier "*.h" tag of util.h stays.
TEST_F(SelectionTest, SyntaxErrorChangesNothing) {
  SelectGroup(panel_, Westring(L"*.h"), true, false);
  EXPECT_EQ(SelectGroup(panel_, Westring(L"(*.c"), true, false), -1);
  EXPECT_EQ(Tagged(), (std::set<std::wstring>{L"util.h"}));
  // Not even the memory for restore.
  RestoreSelection(panel_);
  // The remembered state is the one from before the "*.h" select, so restoring clears util.h.
  EXPECT_EQ(Tagged(), (std::set<std::wstring>{}));
}

TEST_F(SelectionTest, DirectoriesTakePartByTagDirsAndShift) {
  struct Case {
    bool tagDirs;
    int shift;
    bool select;
    bool expected;
  } cases[] = {
      {false, 0, true, false}, {false, 4, true, true},  {true, 0, true, true},   {true, 4, true, false},
      {false, 0, false, true}, {true, 4, false, true},  {false, 3, true, false},  // Alt and Ctrl do not count
  };
  // From the cases: when selecting, a shift of 4 flips TagDirs and a shift of 3 does not. When
  // unselecting, directories take part in both cases shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "TagDirs " << c.tagDirs << " shift " << c.shift << " select " << c.select);
    g_settings.tagDirs = c.tagDirs;
    EXPECT_EQ(DirectoriesTakePart(c.select, c.shift), c.expected);
  }
}

TEST_F(SelectionTest, InvertFlipsWhatTakesPart) {
  SetEntryTag(panel_, 1, true);  // src
  SetEntryTag(panel_, 3, true);  // main.c
  // Without directories only files flip. main.c goes off, and util.c, util.h and Descript.ion come
  // on. src stays tagged, and the description files stay off.
  InvertSelection(panel_, false);
  EXPECT_EQ(Tagged(), (std::set<std::wstring>{L"src", L"util.c", L"util.h", L"Descript.ion"}));
  ExpectCountsAgree();
  // With directories, src and lib.c flip too. That leaves {lib.c, main.c}.
  InvertSelection(panel_, true);
  EXPECT_EQ(Tagged(), (std::set<std::wstring>{L"lib.c", L"main.c"}));
  ExpectCountsAgree();
}

TEST_F(SelectionTest, RestoreUndoesTheLastGroupChangeAndSwaps) {
  SelectGroup(panel_, Westring(L"*.c"), true, false);
  SelectGroup(panel_, Westring(L"*.h"), true, false);
  ToggleEntryTag(panel_, 3);  // Insert is not a group change
  // The tags are {util.c, util.h} after the toggle. Restore goes back to before the "*.h" select
  // and keeps the current tags for the next swap.
  EXPECT_TRUE(RestoreSelection(panel_));
  EXPECT_EQ(Tagged(), (std::set<std::wstring>{L"main.c", L"util.c"}));
  ExpectCountsAgree();
  // A second restore swaps back to the state at the first restore, so the hand toggle of main.c is
  // not lost.
  EXPECT_TRUE(RestoreSelection(panel_));
  EXPECT_EQ(Tagged(), (std::set<std::wstring>{L"util.c", L"util.h"}));
  ExpectCountsAgree();

  panel_.directory = Westring(L"/elsewhere");
  // Restore refuses when the panel's directory has changed, and the tags stay as they are.
  EXPECT_FALSE(RestoreSelection(panel_));
  EXPECT_EQ(Tagged(), (std::set<std::wstring>{L"util.c", L"util.h"}));
}

TEST_F(SelectionTest, SingleTagsKeepTheBookkeeping) {
  // SetEntryTag returns false whenever nothing changes: on "..", on an entry already tagged, and
  // on an index out of range.
  EXPECT_FALSE(SetEntryTag(panel_, 0, true));  // ".."
  ToggleEntryTag(panel_, 0);
  EXPECT_FALSE(panel_.entries.At(0)->tagged);
  ToggleEntryTag(panel_, 3);
  ToggleEntryTag(panel_, 4);
  ToggleEntryTag(panel_, 1);  // a directory, by hand
  EXPECT_EQ(panel_.taggedCount, 3);
  // Worked: main.c 100 + util.c 20 + src 0 gives 120. A directory tagged by hand counts in
  // taggedCount.
  EXPECT_EQ(panel_.taggedSize, 120u);
  EXPECT_FALSE(SetEntryTag(panel_, 3, true));  // already
  ToggleEntryTag(panel_, 3);
  EXPECT_EQ(panel_.taggedCount, 2);
  EXPECT_EQ(panel_.taggedSize, 20u);
  EXPECT_FALSE(SetEntryTag(panel_, 99, true));
  // A negative index is ignored, and the counts stay right.
  ToggleEntryTag(panel_, -1);
  ExpectCountsAgree();

  panel_.entries.At(0)->tagged = 1;  // however it got there
  // RecountTags drops the tag on ".." and rebuilds the counts from the tags.
  RecountTags(panel_);
  EXPECT_FALSE(panel_.entries.At(0)->tagged);
  ExpectCountsAgree();
}

}  // namespace
