// The Mount Points dialog on a headless console over a table file of the
// test's own: the columns, the selection, Enter, Ctrl+R, and eject through
// commands that stand in for the platform's.

#include "mounts/mount_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "mounts/eject.h"
#include "mounts/gio_eject.h"
#include "mounts/mount_list.h"
#include "panels/panel.h"
#include "tests/console/ignored_signals.h"
#include "tests/panels/panel_test_support.h"
#include "tests/ui/ui_test_support.h"

namespace {

// Key codes queued below for eject and for reading the table again; the dialog must map exactly
// these values to those actions.
constexpr KeyCode kAltE = 0x10012, kCtrlR = 0x12;

TEST(MountColumns, HeadingsAndLinesStandAtTheirColumns) {
  TMountColumns columns;  // 10, 20 and 11
  EXPECT_EQ(std::wstring(MountHeadingText(columns).c_str()),
            L" Device     Mount Point          File System    Size    Free");
  TMountPoint mount;
  mount.device = Westring(L"/dev/sdb1");
  mount.mountPoint = Westring(L"/media/my stick");
  mount.type = Westring(L"vfat");
  // 104857600 bytes is 102400 KiB, so the size shows as 102400K, while free space of 5000 fits its
  // column as a plain number.
  mount.total = 104857600;
  mount.free = 5000;
  EXPECT_EQ(std::wstring(MountLineText(mount, columns).c_str()),
            L"/dev/sdb1  /media/my stick      vfat        102400K    5000");
}

// A "{}" argument is replaced by the mount point, so in the second case the shell's $0 becomes
// /media/x and the refusal text is its stderr line. A tool that cannot be started passes to the
// next command; one that runs decides, and with no stderr the message names it and its exit
// status.
TEST(Eject, TheFirstCommandThatCanRunDecides) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> commands;
    EjectOutcome outcome;
    const wchar_t* message;
  } cases[] = {
      {"success", {{"true"}}, kEjected, L""},
      {"a refusal with its message", {{"sh", "-c", "echo \"cannot eject $0\" >&2; exit 2", "{}"}}, kEjectFailed,
       L"cannot eject /media/x"},
      {"a refusal without a message", {{"false"}}, kEjectFailed, L"false ended with status 1"},
      {"a missing tool passes to the next", {{"vkl-no-such-tool", "{}"}, {"true"}}, kEjected, L""},
      {"no tool at all", {{"vkl-no-such-tool"}}, kEjectFailed, L"No eject program (gio, eject, umount) is installed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetEjectCommands(c.commands);
    const TEjectResult result = EjectMountPoint(Westring(L"/media/x"));
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(std::wstring(result.message.c_str()), c.message);
  }
  SetEjectCommands({});
}

// True once libgio-2.0 is mapped into this process, found by scanning /proc/self/maps line by
// line.
bool GioLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libgio-2.0") != std::string::npos) return true;
  return false;
}

// GIO comes in with the first eject, not before, and answers for a
// directory whose mount it may not eject with a refusal and its reason.
TEST(Eject, GioIsLoadedForTheEjectAndRefusesAMountItMayNotEject) {
  TempDir dir;
  // Holds only while nothing earlier in this process has loaded GIO, so the result depends on what
  // ran before it in the same process.
  EXPECT_FALSE(GioLoaded());
  TEjectResult result;
  // EjectThroughGio returns false when the library cannot be loaded; otherwise it fills result,
  // here for a plain temporary directory.
  if (!EjectThroughGio(Estring(dir.Path().c_str()), 5000, result)) GTEST_SKIP() << "libgio is not installed";
  EXPECT_TRUE(GioLoaded());
  EXPECT_EQ(result.outcome, kEjectFailed);
  EXPECT_FALSE(result.message.IsEmpty());
}

TEST(Eject, TheToolStartsWithDefaultSignals) {
  IgnoredSignals ignored;
  // kCleanChildTest runs as the eject command while ignored is alive; kEjected means the script
  // exited with status 0, and its message is printed otherwise.
  SetEjectCommands({{"sh", "-c", IgnoredSignals::kCleanChildTest}});
  const TEjectResult result = EjectMountPoint(Westring(L"/media/x"));
  EXPECT_EQ(result.outcome, kEjected) << ToUtf8(result.message).c_str();
  SetEjectCommands({});
}

// Runs RunMountPointDialog against a table written into a temporary directory. The idle hook runs
// on every wait for a key: it saves the screen, calls atWait_ on the chosen wait, and ends the
// dialog when no key is queued, so too few queued keys fail in TearDown instead of hanging.
class MountDialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_.Dir("disk");
    dir_.Dir("disk/inner");
    dir_.Dir("with space");
    // The tmpfs and /dev/d2 lines share one mount point, written with the table's \040 escape for
    // its space; the panel starts inside disk, so the dialog opens on the /dev/d1 mount.
    WriteTable({"/dev/d1 @/disk ext4 rw 0 0", "tmpfs @/with\\040space tmpfs rw 0 0",
                "/dev/d2 @/with\\040space ext4 rw 0 0"});
    SetMountListTable(Estring((dir_ / "mtab").c_str()));
    panel_.directory = PathFromBytes((dir_ / "disk/inner").c_str());
    SetIdleHook([this] {
      screens_.push_back(Screen());
      // screens_.size() counts waits from one, so atWaitNumber_ 1 is the first wait.
      if (atWait_ && int(screens_.size()) == atWaitNumber_) atWait_();
      if (console_.Queue().IsEmpty()) {
        ranDry_ = true;
        Terminate();
      }
    });
  }
  // The hook captures this, so it is removed first; the table and the commands are reset so they
  // do not reach the next test.
  void TearDown() override {
    SetIdleHook(nullptr);
    SetMountListTable(Estring());
    SetEjectCommands({});
    EXPECT_FALSE(ranDry_) << "the dialog waited for keys that were never queued";
    UiTest::TearDown();
  }

  void WriteTable(const std::vector<std::string>& lines) const {
    std::ofstream out(dir_ / "mtab", std::ios::trunc);
    for (std::string line : lines) {
      for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, dir_.Path());
      out << line << "\n";
    }
  }
  std::vector<std::wstring> Screen() const {
    std::vector<std::wstring> rows;
    rows.reserve(size_t(console_.Lines()));
    for (int line = 0; line < console_.Lines(); ++line) rows.push_back(Row(line));
    return rows;
  }
  static int LineWith(const std::vector<std::wstring>& screen, const std::wstring& text) {
    for (size_t line = 0; line < screen.size(); ++line)
      if (screen[line].find(text) != std::wstring::npos) return int(line);
    return -1;
  }
  // Every path the dialog asks to enter is recorded; with enterable false the request is refused
  // and the panel keeps its directory.
  bool Run(bool enterable = true) {
    return RunMountPointDialog(panel_, [this, enterable](const Westring& path) {
      changes_.push_back(ToUtf8(path).c_str());
      if (!enterable) return false;
      panel_.directory = path;
      return true;
    });
  }
  // The absolute path of a name in the test directory, decoded from UTF-8 as the dialog shows it.
  std::wstring W(const std::string& relative) const { return FromUtf8(Estring((dir_ / relative).c_str())).c_str(); }

  TempDir dir_;
  Panel panel_;
  std::vector<std::vector<std::wstring>> screens_;
  std::vector<std::string> changes_;
  bool ranDry_ = false;
  // Done when the dialog waits for the atWaitNumber_-th time.
  std::function<void()> atWait_;
  int atWaitNumber_ = 0;
};

TEST_F(MountDialogTest, TheMountOfThePanelIsSelectedAndEnterMovesThePanelThere) {
  Key(KC_ENTER);
  // The highlight is read while the dialog is up; closing it restores the screen.
  int highlight = -1;
  atWaitNumber_ = 1;
  atWait_ = [&] {
    const std::vector<std::wstring>& shown = screens_.back();
    const int line = LineWith(shown, W("disk"));
    if (line >= 0) highlight = console_.CellAt(int(shown[size_t(line)].find(W("disk"))), line).attr;
  };
  EXPECT_TRUE(Run());
  EXPECT_EQ(changes_, std::vector<std::string>{dir_ / "disk"});
  ASSERT_EQ(screens_.size(), 1u);
  const std::vector<std::wstring>& screen = screens_[0];
  const int title = LineWith(screen, L" Mount Points ");
  ASSERT_GE(title, 0);
  EXPECT_EQ(LineWith(screen, L"Device"), title + 1);
  // The blank of the mount point shows as a blank; the tmpfs mount is left out.
  const int spaced = LineWith(screen, W("with space"));
  EXPECT_EQ(spaced, title + 3);
  EXPECT_NE(screen[size_t(spaced)].find(L"/dev/d2"), std::wstring::npos);
  EXPECT_EQ(LineWith(screen, L"tmpfs"), -1);
  EXPECT_EQ(LineWith(screen, L" Alt-E=Eject "), title + 5) << "on the bottom frame line";
  // The selected line has the highlight.
  EXPECT_EQ(highlight, int(Colour(kColourMenuHighlight)));
}

TEST_F(MountDialogTest, AMountThatCannotBeEnteredKeepsTheDialogOpen) {
  // Two waits: one before Enter, which the callback refuses so the dialog stays open, and one
  // before Esc, which closes it and makes Run return false.
  Keys({KC_ENTER, KC_ESC});
  EXPECT_FALSE(Run(false));
  EXPECT_EQ(changes_, std::vector<std::string>{dir_ / "disk"});
  EXPECT_EQ(screens_.size(), 2u);
}

TEST_F(MountDialogTest, CtrlRReadsTheTableAgainKeepingTheSelection) {
  // Down moves the selection to the mount with a space. Waits come before Down, Ctrl+R and Enter,
  // so the table is rewritten at the second wait, just before Ctrl+R reads it; the new line moves
  // the selected mount one row down, yet Enter still enters it.
  Keys({KC_DOWN, kCtrlR});
  Key(KC_ENTER);
  // While the dialog is open the table gets a mount before the selected one.
  atWaitNumber_ = 2;
  atWait_ = [this] {
    WriteTable({"/dev/d0 @/disk/inner ext4 rw 0 0", "/dev/d1 @/disk ext4 rw 0 0",
                "/dev/d2 @/with\\040space ext4 rw 0 0"});
  };
  EXPECT_TRUE(Run());
  EXPECT_EQ(changes_, std::vector<std::string>{dir_ / "with space"});
  ASSERT_EQ(screens_.size(), 3u);
  EXPECT_GE(LineWith(screens_[2], W("disk/inner")), 0);
}

TEST_F(MountDialogTest, AnUnreadableTableShowsNoDialog) {
  SetMountListTable(Estring((dir_ / "missing").c_str()));
  // The dialog never opens, so the idle hook never runs and no screen is saved.
  EXPECT_FALSE(Run());
  EXPECT_TRUE(screens_.empty());
}

TEST_F(MountDialogTest, EjectLeavesTheMountFirstAndReportsARefusal) {
  // The tool refuses with busy on stderr. The panel is in disk/inner, on the selected /dev/d1
  // mount, so the dialog first asks to move it to the mount point's parent. Waits come before
  // Alt+E, while the error message is up, and before Esc.
  SetEjectCommands({{"sh", "-c", "echo busy >&2; exit 1"}});
  Keys({kAltE, KC_ENTER, KC_ESC});  // Enter closes the message
  EXPECT_FALSE(Run(true));
  // The panel was on the medium: it went to the mount point's parent.
  EXPECT_EQ(changes_, std::vector<std::string>{dir_.Path()});
  ASSERT_EQ(screens_.size(), 3u);
  EXPECT_GE(LineWith(screens_[1], L"Error ejecting"), 0);
  EXPECT_GE(LineWith(screens_[1], L"busy"), 0);
}

TEST_F(MountDialogTest, ASuccessfulEjectReadsTheListAgain) {
  // The tool succeeds by overwriting the table with only the /dev/d2 line: sh is $0, the escaped
  // mount point $1 and the table path $2. The dialog reads the table again, so the second screen
  // no longer shows disk.
  SetEjectCommands({{"sh", "-c", "printf '/dev/d2 %s ext4 rw 0 0\\n' \"$1\" > \"$2\"", "sh",
                     (dir_ / "with\\040space"), dir_ / "mtab"}});
  Keys({kAltE, KC_ESC});
  EXPECT_FALSE(Run());
  ASSERT_EQ(screens_.size(), 2u);
  EXPECT_EQ(LineWith(screens_[1], W("disk")), -1);
  EXPECT_GE(LineWith(screens_[1], W("with space")), 0);
}

}  // namespace
