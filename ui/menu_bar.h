#pragma once
// The pull-down menu bar on the top line: five menus whose items return the
// key code of the equivalent keyboard command, or a menu-only command code
// (0x100000 and above). The menu executes nothing itself.

#include "console/key_codes.h"

// Menu-only command codes.
namespace menucmd {
constexpr KeyCode kLeftInfo = 0x100000, kRightInfo = 0x100193;
constexpr KeyCode kLeftSortName = 0x100001;   // .. 0x100006: name, extension, time, size, unsorted, reverse
constexpr KeyCode kRightSortName = 0x100007;  // .. 0x10000C
constexpr KeyCode kLeftBrief = 0x10000D, kRightBrief = 0x10000E;
constexpr KeyCode kLeftFull = 0x10000F, kRightFull = 0x100010;
constexpr KeyCode kLeftFilter = 0x100012, kRightFilter = 0x10019C;
constexpr KeyCode kLeftReRead = 0x100013, kRightReRead = 0x10019B;
constexpr KeyCode kLeftWide = 0x100014, kRightWide = 0x100015;
constexpr KeyCode kLeftTree = 0x100016, kRightTree = 0x100017;
constexpr KeyCode kLeftBriefWide = 0x100018, kRightBriefWide = 0x100019;
constexpr KeyCode kLeftUnix = 0x10001A, kRightUnix = 0x10001B;
constexpr KeyCode kSelectGroup = 0x10006D, kUnselectGroup = 0x10006E, kInvertSelection = 0x10006F;
constexpr KeyCode kFileDateTime = 0x100071, kRestoreSelection = 0x100072;
constexpr KeyCode kEditAssociations = 0x1000D0, kEditUserMenu = 0x1000D1;
constexpr KeyCode kConfiguration = 0x10012C, kColours = 0x10012D;
constexpr KeyCode kHiddenFiles = 0x10012E, kPathPrompt = 0x10012F, kFullScreen = 0x100131, kClock = 0x100132;
constexpr KeyCode kTagDirectories = 0x100133, kSaveSetup = 0x100134, kConfirmations = 0x100135;
constexpr KeyCode kThousandSeparator = 0x100136, kRetainDirCount = 0x100137;
}  // namespace menucmd

// Runs the menu and returns the chosen command code, or 0 when the user
// leaves it. keepState reopens it where it was left; otherwise the Left menu
// (the Right one with startRight) is selected with nothing dropped. When
// clickColumn is not negative the menu was opened by a click on the top line
// at that column, which selects the menu under it.
KeyCode PullDownMenu(bool startRight, bool keepState, int clickColumn = -1);

// The character shown in the first column of the item with this command
// (the main loop marks the state of the Options toggles); a blank clears it.
void SetMenuMark(KeyCode command, wchar_t mark);
// An item that cannot be chosen now is drawn in the disabled colour.
void SetMenuItemEnabled(KeyCode command, bool enabled);

// The menu whose title lies under a column of the top line (0 Left .. 4 Right).
int MenuAtColumn(int column);

// What F1 in a menu shows for a topic: the application sets the help
// viewer; unset, F1 does nothing there.
void SetMenuHelpHook(void (*hook)(int topic));
