// Associations: the lookup as a table (the first match wins), the three
// sets kept apart, and association commands run on real files.

#include "usermenu/associations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/panel_pair.h"
#include "panels/entry.h"
#include "tests/usermenu/command_test_support.h"

namespace {

// Lets unique_ptr release an entry through FreeEntry, the counterpart of NewEntry.
struct EntryDeleter {
  void operator()(entry* e) const { FreeEntry(e); }
};

// Builds an entry with the given name, size and attributes and a fixed modification time.
std::unique_ptr<entry, EntryDeleter> Record(const wchar_t* name, uint64_t size = 0, uint16_t attributes = 0) {
  std::unique_ptr<entry, EntryDeleter> e(NewEntry(name));
  e->size = size;
  e->attributes = attributes;
  e->mtime = Timestamp{0, 1700000000};
  return e;
}

// Turns (pattern, value) pairs into an AssociationSet in the same order, since lookup order
// decides the winner.
AssociationSet Set(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> items) {
  AssociationSet set;
  for (const auto& item : items) set.push_back({Westring(item.first), Westring(item.second)});
  return set;
}

// x.h is 5000 bytes and so also over 1k, yet gets "cc" because that pattern comes first. The
// quotes let a pattern hold a space, and notes.txt matches *.TXT, so case is ignored. The name
// "((" matches nothing, not even the pattern of the same text.
TEST(AssociationLookup, TheFirstMatchingPatternWins) {
  const AssociationSet set = Set({
      {L"*.c|*.h", L"cc"},
      {L"main.c", L"special"},  // never reached: *.c comes first
      {L"%size>1k & !*.c", L"big"},
      {L"((", L"broken"},
      {L"\"a b\".*", L"quoted"},
      {L"*.TXT", L"text"},
  });
  const struct {
    const wchar_t* name;
    uint64_t size;
    const wchar_t* value;  // null: no match
  } cases[] = {
      {L"main.c", 0, L"cc"},        {L"x.h", 5000, L"cc"},    {L"blob.bin", 2048, L"big"},
      {L"small.bin", 10, nullptr},  {L"a b.doc", 0, L"quoted"}, {L"notes.txt", 0, L"text"},
      {L"((", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(std::wstring(c.name)));
    auto e = Record(c.name, c.size);
    const Association* found = FindAssociation(set, *e);
    if (!c.value) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    // The ASSERT ends the test when nothing was found, so found is never dereferenced when null.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Utf8(found->value), Utf8(std::wstring(c.value)));
  }
}

TEST(AssociationLookup, TheThreeSetsAreSeparate) {
  // The sets live in global settings, so they are reset before and after, leaving defaults for
  // other tests.
  g_settings.SetDefaults();
  g_settings.associations[kAssociations] = Set({{L"*.pdf", L"run"}});
  g_settings.associations[kViewerAssociations] = Set({{L"*.pdf", L"view"}});
  g_settings.associations[kEditorAssociations] = Set({{L"*.txt", L"edit"}});
  auto pdf = Record(L"a.pdf");
  auto txt = Record(L"a.txt");
  EXPECT_EQ(Utf8(FindAssociation(kAssociations, *pdf)->value), "run");
  EXPECT_EQ(Utf8(FindAssociation(kViewerAssociations, *pdf)->value), "view");
  // The editor set has no pdf pattern, and the lookup does not fall back to the other sets.
  EXPECT_EQ(FindAssociation(kEditorAssociations, *pdf), nullptr);
  EXPECT_EQ(Utf8(FindAssociation(kEditorAssociations, *txt)->value), "edit");
  // kColourPatterns indexes the same table but is left empty here.
  EXPECT_EQ(FindAssociation(kColourPatterns, *txt), nullptr);
  g_settings.SetDefaults();
}

class AssociationRunTest : public CommandTest {
 protected:
  // The panel pair is destroyed while everything the base fixture set up is still in place.
  void TearDown() override {
    panels_.reset();
    CommandTest::TearDown();
  }
  // Opens real panels on the two temporary directories with the cursor on the given name; each
  // ChangeTo must succeed or the test stops.
  void Open(const std::wstring& cursor) {
    panels_ = std::make_unique<CPanelPair>();
    ASSERT_TRUE(panels_->ChangeTo(0, leftDir_.Wide()));
    ASSERT_TRUE(panels_->ChangeTo(1, rightDir_.Wide()));
    panels_->SaveUserScreen();
    CursorOn(panels_->Active(), cursor);
  }
  // Drive runs the call with queued keys feeding its dialogs and hands back its result: true when
  // an association ran the file.
  bool Run(AssociationSection section) {
    return Drive([&] { return RunAssociation(*panels_, section, Westring(L"> ")); });
  }
  std::unique_ptr<CPanelPair> panels_;
};

// The name holds shell syntax and a quote. The command names no file, so the name is added as one
// argument: printf writes it unchanged and no file named pwned appears. The output lands in the
// left directory, where the active panel is.
TEST_F(AssociationRunTest, TheCommandGetsTheFileAppendedWhenItNamesNone) {
  const std::wstring name = L"report $(touch pwned) it's.note";
  leftDir_.File(Utf8(name));
  g_settings.associations[kAssociations] = Set({{L"*.note", L"printf '%s\\n' > ran.txt"}});
  Open(name);
  EXPECT_TRUE(Run(kAssociations));
  EXPECT_EQ(ReadFile(leftDir_ / "ran.txt"), Utf8(name) + "\n");
  EXPECT_FALSE(PathExists(leftDir_ / "pwned"));
}

TEST_F(AssociationRunTest, PlaceholdersOfTheValueAreExpanded) {
  leftDir_.File("a.note");
  g_settings.associations[kEditorAssociations] = Set({{L"*.note", L"printf '%s|%s\\n' !f !P > ran.txt"}});
  Open(L"a.note");
  EXPECT_TRUE(Run(kEditorAssociations));
  // !f becomes the full path of the file under the cursor, and !P the other panel's directory.
  EXPECT_EQ(ReadFile(leftDir_ / "ran.txt"), leftDir_ / "a.note|" + rightDir_.Path() + "\n");
}

// False tells the caller the key was not taken: no pattern in the given set matched a.other, and a
// match in the viewer set does not count.
TEST_F(AssociationRunTest, NoMatchLeavesTheKeyToTheCaller) {
  leftDir_.File("a.other");
  leftDir_.Dir("dir.note");
  g_settings.associations[kAssociations] = Set({{L"*.note", L"touch ran"}});
  g_settings.associations[kViewerAssociations] = Set({{L"*.other", L"touch viewed"}});
  Open(L"a.other");
  EXPECT_FALSE(Run(kAssociations));
  CursorOn(panels_->Active(), L"dir.note");  // a directory is not run by association
  EXPECT_FALSE(Run(kAssociations));
  EXPECT_FALSE(PathExists(leftDir_ / "ran"));
  EXPECT_FALSE(PathExists(leftDir_ / "viewed"));
}

// This overload takes the entry and path directly, so the file need not be in either panel. The
// cursor sits on "..", and the command still runs in the left directory, so viewed.txt is written
// there.
TEST_F(AssociationRunTest, AFileOutsideThePanels) {
  rightDir_.File("found it.c");
  g_settings.associations[kViewerAssociations] = Set({{L"*.c", L"printf '%s\\n' !f > viewed.txt"}});
  Open(L"..");
  auto record = Record(L"found it.c");
  const Westring path = WideOf(rightDir_ / "found it.c");
  EXPECT_TRUE(Drive([&] { return RunAssociation(*panels_, kViewerAssociations, *record, path, Westring()); }));
  EXPECT_EQ(ReadFile(leftDir_ / "viewed.txt"), rightDir_ / "found it.c\n");
}

}  // namespace
