// A panel inside an archive: entering it, browsing its directories, going
// up out of it with the cursor on the archive, Ctrl+\, and what a re-read
// does when the archive file changes or goes away.

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/panel_pair.h"
#include "archive/archive_level.h"
#include "console/console.h"
#include "console/headless_device.h"
#include "panels/change_directory.h"
#include "panels/link_target_cache.h"
#include "panels/panel.h"
#include "panels/reread.h"
#include "tests/archive/archive_fixtures.h"
#include "tests/archive/archive_test_support.h"

namespace {

using NameList = std::vector<std::wstring>;
// Row count passed to every re-read and parent move; each listing in these tests is shorter than
// this, which is what lets CursorOn use the entry index as the cursor row with top at 0.
constexpr int kRows = 20;
// Key code that the panel pair is expected to treat as Ctrl+\; the keys test sends it to leave an
// archive, and to go to the root outside one.
constexpr KeyCode kCtrlBackslash = 0x1C;

class ArchivePanelTest : public ArchiveTest {
 protected:
  // Runs after the base fixture has installed the archive hooks, so this fixture's re-read hooks
  // are layered on top of them and are taken off first in TearDown.
  void SetUp() override {
    ArchiveTest::SetUp();
    TReReadHooks hooks;
    // Re-read errors are collected rather than shown, so tests can require readErrors_ to stay
    // empty.
    hooks.reportError = [this](const Westring& message, const Westring&) {
      readErrors_.push_back(Utf8(message));
    };
    // Never requests a break, so no read is cut short partway.
    hooks.breakRequested = [] { return false; };
    // The previous hooks are kept so TearDown can put them back; the next fixture then starts from
    // them.
    savedReRead_ = SetReReadHooks(hooks);
    // Members in directories that have no member of their own, and one that has.
    std::vector<fixture::ZipMember> members = {{"top.txt", "top"},        {"a/one.txt", "1111"},
                                               {"a/b/deep.txt", "deep"},   {"a/b/c/deeper.txt", "x"},
                                               {".hidden", "h"},           {"d/", ""}};
    // Only the last member, "d/", gets this external value; the browsing test then expects "d" to
    // carry a directory mode and a time of its own, unlike "a", which is implied.
    members.back().external = 040755u << 16;
    Write("t.zip", fixture::ZipArchive(members));
    // A plain file with no archive content, used by the cases that must be refused.
    WriteBytes(dir_ / "text.txt", "not an archive\n");
    // A real directory beside the archive, used to change out of it.
    dir_.Dir("sub");
    // The panel starts on the temporary directory, so relative names such as "t.zip" or "t.zip/a"
    // resolve there.
    panel_.directory = dir_.Wide();
    ReReadPanel(panel_, kRows);
  }
  void TearDown() override {
    SetReReadHooks(savedReRead_);
    ArchiveTest::TearDown();
  }

  // Returns false on a refused change without re-reading, so the panel keeps its old listing;
  // after a successful change it re-reads so Names and Named see the new directory.
  bool Enter(const std::wstring& path) {
    if (!ChangeDirectory(panel_, Westring(path.c_str()))) return false;
    ReReadPanel(panel_, kRows);
    return true;
  }
  // Builds the panel path of a place inside the archive: Inside() is ".../t.zip" itself, the
  // panel's directory at the archive's top, and Inside("a/b") is ".../t.zip/a/b".
  std::wstring Inside(const std::string& inner = "") const {
    std::wstring path = dir_.Wide("t.zip").c_str();
    if (!inner.empty()) path += L"/" + std::wstring(FromUtf8(Estring(inner.c_str())).c_str());
    return path;
  }

  Panel panel_;
  std::vector<std::string> readErrors_;
  TReReadHooks savedReRead_;
};

TEST_F(ArchivePanelTest, EnteringBrowsingAndLeavingUpwards) {
  g_settings.hidden = true;
  ASSERT_TRUE(Enter(L"t.zip"));
  ASSERT_NE(panel_.archive, nullptr);
  EXPECT_EQ(std::wstring(panel_.directory.c_str()), Inside());
  // ".." comes first, then the directories, then files; the ".hidden" member only shows up because
  // of the setting on the first line of this test.
  EXPECT_EQ(Names(panel_), (NameList{L"..", L"a", L"d", L".hidden", L"top.txt"}));
  const entry* a = Named(panel_, L"a");
  EXPECT_EQ(a->attributes, kAttrDirectory);
  EXPECT_TRUE(IsUnknownTime(a->mtime));  // implied: no member of its own
  EXPECT_TRUE(S_ISDIR(Named(panel_, L"d")->mode));
  EXPECT_FALSE(IsUnknownTime(Named(panel_, L"d")->mtime));
  EXPECT_EQ(Named(panel_, L"top.txt")->size, 3u);
  EXPECT_EQ(Named(panel_, L".hidden")->attributes & kAttrHidden, kAttrHidden);

  // Paths are relative to the current place in the archive, so "a" here and then "b/c" go one and
  // two levels deeper.
  ASSERT_TRUE(Enter(L"a"));
  EXPECT_EQ(std::wstring(panel_.directory.c_str()), Inside("a"));
  EXPECT_EQ(Names(panel_), (NameList{L"..", L"b", L"one.txt"}));
  ASSERT_TRUE(Enter(L"b/c"));
  EXPECT_EQ(Names(panel_), (NameList{L"..", L"deeper.txt"}));

  // Going up puts the cursor on the directory just left, here "c".
  ASSERT_TRUE(GoToParent(panel_, kRows));
  EXPECT_EQ(Names(panel_), (NameList{L"..", L"c", L"deep.txt"}));
  EXPECT_EQ(CurrentName(panel_), L"c");
  // Two more steps up: from a/b to a, then to the archive's top, with the cursor on "a".
  ASSERT_TRUE(GoToParent(panel_, kRows));
  ASSERT_TRUE(GoToParent(panel_, kRows));
  EXPECT_EQ(std::wstring(panel_.directory.c_str()), Inside());
  EXPECT_EQ(CurrentName(panel_), L"a");
  ASSERT_NE(panel_.archive, nullptr);

  // ".." at the archive's top: back to the directory that holds it.
  ASSERT_TRUE(GoToParent(panel_, kRows));
  EXPECT_EQ(panel_.archive, nullptr);
  EXPECT_EQ(std::wstring(panel_.directory.c_str()), std::wstring(dir_.Wide().c_str()));
  // Leaving the archive puts the cursor on the archive file itself.
  EXPECT_EQ(CurrentName(panel_), L"t.zip");
  // Neither the archive hooks nor the re-read hooks reported anything along the way.
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(readErrors_.empty());
}

TEST_F(ArchivePanelTest, ChangingDirectoryWithPathsThroughTheArchive) {
  struct Case {
    const char* what;
    std::wstring path;
    bool entered;
    std::wstring directory;  // "" : unchanged
  } cases[] = {
      {"deep in one step", Inside("a/b/c"), true, Inside("a/b/c")},
      {"a directory that is not there", Inside("a/missing"), false, L""},
      {"a member file", Inside("top.txt"), false, L""},
      {"a file that is no archive", dir_.Wide("text.txt").c_str(), false, L""},
      {"through a file that is no archive", std::wstring(dir_.Wide("text.txt").c_str()) + L"/x", false, L""},
  };
  // Each case gets a fresh panel on the temporary directory, so one case's outcome cannot change
  // where the next one starts.
  for (const Case& c : cases) {
    Panel panel;
    panel.directory = dir_.Wide();
    ReReadPanel(panel, kRows);
    EXPECT_EQ(ChangeDirectory(panel, Westring(c.path.c_str())), c.entered) << c.what;
    // An empty expected directory means the refused change left the panel where it started.
    const std::wstring expected = c.directory.empty() ? std::wstring(dir_.Wide().c_str()) : c.directory;
    EXPECT_EQ(std::wstring(panel.directory.c_str()), expected) << c.what;
    // An archive level is open exactly when the change succeeded, so a failed attempt into the
    // archive leaves none open.
    EXPECT_EQ(panel.archive != nullptr, c.entered) << c.what;
  }
  // Inside, a refused change keeps the archive open and the panel where it was.
  ASSERT_TRUE(Enter(L"t.zip/a"));
  // The level pointer is kept to show below that refused changes keep the same open level rather
  // than reopening it.
  CArchiveLevel* level = panel_.archive;
  EXPECT_FALSE(ChangeDirectory(panel_, Westring(L"/nonexistent/dir")));
  EXPECT_FALSE(ChangeDirectory(panel_, Westring(L"b/missing")));
  EXPECT_EQ(panel_.archive, level);
  EXPECT_EQ(std::wstring(panel_.directory.c_str()), Inside("a"));
  // A change out of the archive closes it.
  ASSERT_TRUE(Enter(dir_.Wide("sub").c_str()));
  EXPECT_EQ(panel_.archive, nullptr);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchivePanelTest, LeavingWithCtrlBackslash) {
  ASSERT_TRUE(Enter(L"t.zip/a/b"));
  // From two levels deep, leaving goes straight to the directory holding the archive, not one
  // level up.
  ASSERT_TRUE(LeaveArchive(panel_, kRows));
  EXPECT_EQ(panel_.archive, nullptr);
  EXPECT_EQ(std::wstring(panel_.directory.c_str()), std::wstring(dir_.Wide().c_str()));
  EXPECT_EQ(CurrentName(panel_), L"t.zip");
  // Outside an archive LeaveArchive has nothing to leave and returns false.
  EXPECT_FALSE(LeaveArchive(panel_, kRows));
}

TEST_F(ArchivePanelTest, ADamagedArchiveIsReportedAndNotEntered) {
  std::string bytes = ReadBytes(dir_ / "t.zip");
  // Overwrites one byte just past the first match of that byte sequence, so the copy fails to read
  // while t.zip stays intact.
  bytes[bytes.find("PK\x01\x02") + 3] = 9;
  Write("bad.zip", bytes);
  // bad.zip is written after SetUp's read, so the directory is read again before entering it by
  // name.
  ReReadPanel(panel_, kRows);
  EXPECT_FALSE(Enter(L"bad.zip"));
  // The failure is reported once, through the archive hooks, with this message.
  EXPECT_EQ(messages_, std::vector<std::string>{"ZIP corrupt, bad central directory"});
  EXPECT_EQ(panel_.archive, nullptr);
}

TEST_F(ArchivePanelTest, ARereadFollowsTheArchiveFile) {
  ASSERT_TRUE(Enter(L"t.zip/a"));
  // Rewritten: the listing is read again.
  Write("t.zip", fixture::ZipArchive({{"a/new.txt", "n"}, {"a/one.txt", "1"}}));
  // The same path is read again, and the listing now comes from the rewritten file's members.
  ReReadPanel(panel_, kRows);
  EXPECT_EQ(Names(panel_), (NameList{L"..", L"new.txt", L"one.txt"}));
  // Gone: the panel shows where it was.
  dir_.Remove("t.zip");
  // With the file removed, the re-read closes the level and shows the directory that held it.
  ReReadPanel(panel_, kRows);
  EXPECT_EQ(panel_.archive, nullptr);
  EXPECT_EQ(std::wstring(panel_.directory.c_str()), std::wstring(dir_.Wide().c_str()));
  EXPECT_EQ(Named(panel_, L"t.zip"), nullptr);
  EXPECT_NE(Named(panel_, L"text.txt"), nullptr);
}

TEST_F(ArchivePanelTest, SymbolicLinksInATarShowTheirTargets) {
  // Fails rather than skips when tar is not on the search path.
  REQUIRE_PROGRAM("tar");
  dir_.Dir("src");
  WriteBytes(dir_ / "src/real.txt", "r");
  dir_.Link("real.txt", "src/good");
  dir_.Link("gone.txt", "src/dangling");
  dir_.Link("/etc/hostname", "src/absolute");
  // Archived from inside src, so the members have no directory part and the links keep their
  // relative targets.
  Shell(dir_, "cd src && tar cf ../links.tar real.txt good dangling absolute");
  ASSERT_TRUE(Enter(L"links.tar"));
  for (const wchar_t* name : {L"good", L"dangling", L"absolute"})
    EXPECT_EQ(Named(panel_, name)->attributes & kAttrSymlink, kAttrSymlink) << Utf8(name);
  // "good" points at real.txt, which is archived next to it, so it is not dangling.
  EXPECT_EQ(Named(panel_, L"good")->attributes & kAttrDanglingLink, 0);
  EXPECT_EQ(Named(panel_, L"dangling")->attributes & kAttrDanglingLink, kAttrDanglingLink);
  EXPECT_EQ(Named(panel_, L"absolute")->attributes & kAttrDanglingLink, 0);  // outside: cannot be known
  // The link cache is keyed by the full panel path, the archive path plus the member name.
  const Westring good = panel_.directory + L"/good";
  const TLinkTarget* link = panel_.linkTargets->Lookup(good);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(std::wstring(link->target.c_str()), L"real.txt");
  EXPECT_TRUE(link->exists);
  const TLinkTarget* dangling = panel_.linkTargets->Lookup(panel_.directory + L"/dangling");
  ASSERT_NE(dangling, nullptr);
  EXPECT_FALSE(dangling->exists);
}

TEST_F(ArchivePanelTest, AMemberStoredTwiceIsListedOnce) {
  // Two headers for the same name, of sizes 3 and 5, in this order.
  const std::string tar = fixture::TarMember(fixture::Header("file.txt", '0', 3), "old") +
                          fixture::TarMember(fixture::Header("file.txt", '0', 5), "newer") + fixture::TarEnd();
  Write("twice.tar", tar);
  ASSERT_TRUE(Enter(L"twice.tar"));
  EXPECT_EQ(Names(panel_), (NameList{L"..", L"file.txt"}));
  EXPECT_EQ(Named(panel_, L"file.txt")->size, 5u);  // the later one
}

TEST_F(ArchivePanelTest, HostileNamesBecomeHarmlessEntries) {
  Write("hostile.zip",
        fixture::ZipArchive({{"../../etc/passwd", "x"}, {"/abs", "y"}, {"..", "z"}, {"ctl\x1B[2J", "w"}}));
  ASSERT_TRUE(Enter(L"hostile.zip"));
  // Leading "../" parts and a leading "/" are dropped, so the members land under "etc" and "abs";
  // the member named ".." adds no second ".." entry; the control characters stay in the name as
  // stored.
  EXPECT_EQ(Names(panel_), (NameList{L"..", L"etc", L"abs", L"ctl\x1B[2J"}));
  ASSERT_TRUE(Enter(L"etc"));
  EXPECT_EQ(Names(panel_), (NameList{L"..", L"passwd"}));
}

class ArchivePanelKeysTest : public ArchivePanelTest {
 protected:
  // A console on a headless device, so key handling can run without a terminal.
  ArchivePanelKeysTest() : console_(std::unique_ptr<ConsoleDevice>(new HeadlessDevice)) {}
  void SetUp() override {
    ArchivePanelTest::SetUp();
    // Installed after the base SetUp and cleared in TearDown before the fixture, and with it
    // console_, is destroyed.
    g_console = &console_;
  }
  void TearDown() override {
    g_console = nullptr;
    ArchivePanelTest::TearDown();
  }
  // Puts the cursor on an exact name by making its index the cursor row with the list scrolled to
  // the top; a missing name fails the test here.
  void CursorOn(Panel& panel, const wchar_t* name) {
    const int index = FindEntryExact(panel, name);
    ASSERT_GE(index, 0) << Utf8(name);
    panel.top = 0;
    panel.cursorRow = index;
  }

  CConsole console_;
};

TEST_F(ArchivePanelKeysTest, EnterOpensAnArchiveAndCtrlBackslashLeavesIt) {
  CPanelPair pair;
  Panel& left = pair.At(0);
  left.directory = dir_.Wide();
  // Read through the pair, as its key handling expects.
  pair.ReRead(left);
  CursorOn(left, L"t.zip");
  // Each key is expected to be handled; the result after it is checked through the panel's
  // directory and archive.
  ASSERT_TRUE(pair.HandleKey(KC_ENTER, MouseEvent(), true));
  ASSERT_NE(left.archive, nullptr);
  EXPECT_EQ(std::wstring(left.directory.c_str()), Inside());
  CursorOn(left, L"a");
  // Ctrl+PgDn enters the directory under the cursor, like Enter.
  ASSERT_TRUE(pair.HandleKey(KC_CTRL_PGDN, MouseEvent(), true));
  EXPECT_EQ(std::wstring(left.directory.c_str()), Inside("a"));
  // A file inside the archive is not entered.
  CursorOn(left, L"one.txt");
  ASSERT_TRUE(pair.HandleKey(KC_ENTER, MouseEvent(), true));
  EXPECT_EQ(std::wstring(left.directory.c_str()), Inside("a"));

  ASSERT_TRUE(pair.HandleKey(kCtrlBackslash, MouseEvent(), true));
  EXPECT_EQ(left.archive, nullptr);
  EXPECT_EQ(std::wstring(left.directory.c_str()), std::wstring(dir_.Wide().c_str()));
  EXPECT_EQ(CurrentName(left), L"t.zip");
  // Outside an archive Ctrl+\ still goes to the root.
  ASSERT_TRUE(pair.HandleKey(kCtrlBackslash, MouseEvent(), true));
  EXPECT_EQ(std::wstring(left.directory.c_str()), L"/");

  // Enter on a file that is no archive changes nothing.
  left.directory = dir_.Wide();
  pair.ReRead(left);
  CursorOn(left, L"text.txt");
  ASSERT_TRUE(pair.HandleKey(KC_ENTER, MouseEvent(), true));
  EXPECT_EQ(std::wstring(left.directory.c_str()), std::wstring(dir_.Wide().c_str()));
  EXPECT_EQ(left.archive, nullptr);
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
