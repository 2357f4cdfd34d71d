// The File find dialog on a headless console: a search started from it,
// the list kept between visits, GoTo into the panel, and the commands over
// the found files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "find/file_find.h"
#include "find/file_search.h"
#include "find/find_dialog.h"
#include "find/found_files.h"
#include "find/path_clipboard.h"
#include "panels/change_directory.h"
#include "panels/panel.h"
#include "panels/panel_pair.h"
#include "panels/reread.h"
#include "tests/support/console_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

// A pair of two panels in which the first is always active. Changing a side's directory rereads
// that side, and the user-screen calls do nothing on the headless console.
class TestPanelPair : public IPanelPair {
 public:
  TestPanelPair() { panels_[1].side = 1; }
  Panel& At(int side) override { return panels_[side]; }
  int ActiveSide() const override { return 0; }
  bool ChangeTo(int side, const Westring& directory) override {
    if (!ChangeDirectory(panels_[side], directory)) return false;
    ReReadPanel(panels_[side], 20);
    return true;
  }
  void ReReadBoth() override {
    ReReadPanel(panels_[0], 20);
    ReReadPanel(panels_[1], 20);
  }
  void SaveUserScreen() override {}
  void ShowUserScreen() override {}

 private:
  Panel panels_[2];
};

class FindDialogTest : public ConsoleTest {
 protected:
  // The found list is one shared object kept between dialogs. Its records, last selected line,
  // text and status are reset before each test, along with the path clipboard.
  void SetUp() override {
    ConsoleTest::SetUp();
    FoundFiles().Clear();
    FoundFiles().lastSelected = 0;
    FoundFiles().text = Westring();
    FoundFiles().status = Westring();
    SetPathClipboard({});
  }
  void TearDown() override {
    FoundFiles().Clear();
    ConsoleTest::TearDown();
  }

  // Puts real files into the tree and the found-file list, in this order.
  void List(const std::vector<std::string>& names) {
    // Each file holds "contents " plus its name, which is 9 + name length bytes, and its record's
    // size is set to match.
    TFoundFiles& found = FoundFiles();
    for (const std::string& name : names) {
      dir_.Put(name, "contents " + name);
      entry* scanned = NewEntry(Westring(L"x"));
      ASSERT_NE(scanned, nullptr);
      scanned->size = uint64_t(9 + name.size());
      std::lock_guard<std::mutex> hold(found.lock);
      ASSERT_NE(found.Add(*scanned, dir_.Wide(name), kMatchByName), nullptr);
      // Add keeps its own record, so the scanned entry is freed on each pass.
      FreeEntry(scanned);
    }
  }
  std::vector<std::string> Listed() {
    TFoundFiles& found = FoundFiles();
    std::lock_guard<std::mutex> hold(found.lock);
    std::vector<std::string> names;
    names.reserve(size_t(found.records.Count()));
    for (int i = 0; i < found.records.Count(); ++i)
      names.push_back(Utf8(Westring(found.records.At(i)->name)).substr(dir_.Path().size() + 1));
    return names;
  }
  bool ScreenContains(const std::wstring& text) const {
    for (int line = 0; line < console_.Lines(); ++line)
      if (Row(line).find(text) != std::wstring::npos) return true;
    return false;
  }

  TempDir dir_;
  Panel destination_;
};

TEST_F(FindDialogTest, FindListsTheMatchesAndShowsTheTotals) {
  dir_.Put("one.txt", "needle");
  dir_.Put("two.txt", "a needle");
  dir_.Put("three.txt", "none");
  dir_.Dir("needle.txt");
  FoundFiles().mask = Westring(L"*.txt");
  FoundFiles().text = Westring(L"needle");
  CFileSearch search(FoundFiles());
  CFileFindDlg dialog(FoundFiles(), search, false);
  dialog.Show();
  ASSERT_TRUE(dialog.StartSearch(dir_.Wide()));
  search.Wait();
  // Refresh after Wait brings the finished search into the dialog's status and list.
  dialog.Refresh();
  // "needle" and "a needle" make 6 + 8 = 14 bytes. three.txt lacks the text, and the directory
  // needle.txt is not listed for a content search.
  EXPECT_EQ(Wide(dialog.StatusText()), L"Search Complete:  2 matches use 14 bytes");
  EXPECT_EQ(dialog.List()->ItemCount(), 2);
  EXPECT_TRUE(ScreenContains(Wide(dir_.Wide("two.txt"))));
  EXPECT_TRUE(ScreenContains(L"Search Complete:"));
}

TEST_F(FindDialogTest, AMaskWithASyntaxErrorKeepsThePreviousList) {
  List({"kept"});
  FoundFiles().mask = Westring(L"(*.txt");
  CFileSearch search(FoundFiles());
  CFileFindDlg dialog(FoundFiles(), search, false);
  dialog.Show();
  Key(KC_ENTER);
  // The mask is refused, so no search starts and the earlier list stays as it was.
  EXPECT_FALSE(Drive([&] { return dialog.StartSearch(dir_.Wide()); }));
  EXPECT_FALSE(search.Running());
  EXPECT_EQ(Listed(), std::vector<std::string>{"kept"});
}

TEST_F(FindDialogTest, ReopeningShowsTheListAndGoToTakesThePanelToTheFile) {
  dir_.Dir("sub");
  List({"first", "sub/second", "third"});
  // Selection 1 is sub/second, in the order List added the files.
  FoundFiles().lastSelected = 1;
  TestPanelPair panels;
  // The panel starts at "/" so the change into sub can be seen.
  panels.ChangeTo(0, Westring(L"/"));
  // The list has the focus: Enter is GoTo on the line selected last time.
  Key(KC_ENTER);
  Drive([&] { EXPECT_TRUE(HandleFindCommand(panels, kFileFindResumeKey, MouseEvent())); });
  EXPECT_EQ(Utf8(panels.Active().directory), dir_ / "sub");
  ASSERT_NE(panels.Active().Current(), nullptr);
  EXPECT_EQ(std::wstring(panels.Active().Current()->name), L"second");
  // GoTo leaves the list untouched.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"first", "sub/second", "third"}));
}

TEST_F(FindDialogTest, CommandsOverTheList) {
  List({"b-first", "a-second", "c-third"});
  // With pmClip set, the copied path also reaches the device clipboard, as the last check shows.
  g_settings.pmClip = true;
  // Ctrl+F3 sorts by name with the cursor kept on b-first; Del forgets
  // it and leaves the cursor on c-third, which Ctrl+Shift+F copies and F8
  // deletes after its question; Ctrl+Shift+A copies every path left.
  Key(kFindCtrlF3);
  Key(KC_DELETE);
  Key(kFindCtrlShiftF);
  Key(KC_F8);
  Key(KC_ENTER);
  Key(kFindCtrlShiftA);
  Key(KC_ESC);
  const Westring chosen = Drive([&] { return FileFind(dir_.Wide(), destination_, true); });
  // Esc leaves without choosing a file, so the result is empty.
  EXPECT_TRUE(chosen.IsEmpty());
  EXPECT_EQ(Listed(), std::vector<std::string>{"a-second"});
  struct stat status;
  // Del only forgets b-first, which stays on disk, while F8 removes c-third from both the disk and
  // the list.
  EXPECT_NE(stat((dir_ / "c-third").c_str(), &status), 0);
  EXPECT_EQ(stat((dir_ / "b-first").c_str(), &status), 0);
  // Ctrl+Shift+A replaces the clipboard with the one path left.
  ASSERT_EQ(PathClipboard().size(), 1u);
  EXPECT_EQ(Utf8(PathClipboard()[0]), dir_ / "a-second");
  EXPECT_EQ(Wide(device_->clipboard), Wide(dir_.Wide("a-second")));
}

TEST_F(FindDialogTest, PathClipboardTakesTheDirectoryOrEveryPath) {
  List({"one", "two"});
  // Ctrl+Shift+J puts the tree's directory in the clipboard; the next visit, with Ctrl+Shift+A,
  // puts both found paths in.
  Key(kFindCtrlShiftJ);
  Key(KC_ESC);
  Drive([&] { FileFind(dir_.Wide(), destination_, true); });
  EXPECT_EQ(Utf8(PathClipboard().at(0)), dir_.Path());
  Key(kFindCtrlShiftA);
  Key(KC_ESC);
  Drive([&] { FileFind(dir_.Wide(), destination_, true); });
  ASSERT_EQ(PathClipboard().size(), 2u);
  EXPECT_EQ(Utf8(PathClipboard()[1]), dir_ / "two");
}

}  // namespace
