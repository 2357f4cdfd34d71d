#pragma once
// The user menu: F2 shows the menu of the current directory (its own menu
// file, or the first one found in a parent directory up to the root, else
// the main menu), Shift+F2 always the main menu; the chosen entry's command
// lines run once, or once per tagged file when they use !t.

#include <functional>

#include "core/westring.h"
#include "usermenu/menu_file.h"

class IPanelPair;

// The name of a directory's own menu file.
extern const wchar_t kDirectoryMenuName[];

// The main menu: ~/.vkl/vk.mnu. While the user has none, the shared
// default (share/vk/vk.mnu) is copied there first, or used itself when the
// copy cannot be written. Empty when neither exists.
Westring MainMenuFile();
// Where the shared default lies (start-up sets it); empty for none.
void SetSharedMenuFile(const Westring& path);
const Westring& SharedMenuFile();

// The menu file F2 (mainMenu false) or Shift+F2 uses for directory (a
// directory inside an archive counts as the one that holds the archive);
// empty when there is none.
Westring FindMenuFile(const Westring& directory, bool mainMenu);

// The menu window and its submenus; the chosen entry (one without a
// submenu), or null for Esc. column and line place the window's corner
// (-1: centred).
const MenuEntry* ChooseMenuEntry(const MenuStore& menu, int column = -1, int line = -1);

// What a command shows before it on the screen: the command line's prompt.
using PromptFunction = std::function<Westring()>;

// Runs the entry's command lines for the active panel. Tagged files taken
// by !l and !L lose their tags; while some did not fit in one command, it
// runs again for the rest. A line that uses !t runs for each file tagged
// when the entry was chosen (or the current file), in panel order. A
// cancelled prompt or a command that fails (nonzero status) stops the
// rest.
void RunMenuEntry(IPanelPair& panels, const MenuEntry& item, const PromptFunction& prompt);

// F2 (mainMenu false) and Shift+F2.
void RunUserMenu(IPanelPair& panels, bool mainMenu, const PromptFunction& prompt);
