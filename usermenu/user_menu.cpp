#include "usermenu/user_menu.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <map>
#include <vector>

#include "console/console.h"
#include "core/utf8.h"
#include "fileops/panel_command.h"
#include "panels/panel.h"
#include "panels/panel_pair.h"
#include "settings/app_paths.h"
#include "settings/settings.h"
#include "shell/placeholders.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "usermenu/command_runner.h"

const wchar_t kDirectoryMenuName[] = L"vk.mnu";

namespace {

// Lines the menu leaves free on the screen.
constexpr int kScreenLinesKept = 8;

Westring& SharedMenu() {
  static Westring path;
  return path;
}

bool IsRegularFile(const Westring& path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A copy of from at to, which must not exist yet; false when it failed.
bool CopyNewFile(const Westring& from, const Westring& to) {
  const int in = open(ToUtf8(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = open(ToUtf8(to).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    close(in);
    return false;
  }
  bool good = true;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 || write(out, buffer, size_t(n)) != n) {
      good = false;
      break;
    }
  }
  close(in);
  if (close(out) != 0) good = false;
  if (!good) unlink(ToUtf8(to).c_str());
  return good;
}

Westring ItemText(const MenuStore& menu, int index) {
  const MenuEntry* item = menu.At(index);
  if (!item) return Westring();
  Westring text = item->keyText;
  text.JustifyLeft(menu.LongestKeyText() + 1);
  return text + item->title;
}

// The longest line, with room for the submenu mark.
int LongestLine(const MenuStore& menu) {
  int longest = 0;
  for (int i = 0; i < menu.Count(); ++i)
    longest = std::max(longest, ItemText(menu, i).Length() + (menu.At(i)->submenu ? 2 : 0));
  return longest;
}

class MenuList : public ListBoxBase {
 public:
  MenuList(Dialog* dialog, int width, int height, const MenuStore& menu, int* selected)
      : ListBoxBase(dialog, 0, 0, kNewGroup, width, height, menu.Count(), selected), menu_(menu) {}

  Westring GetItemText(int index) const override {
    Westring text = ItemText(menu_, index);
    const MenuEntry* item = menu_.At(index);
    if (item && item->submenu) {
      text.JustifyLeft(Width() - 1);
      text = text.Left(Width() - 1) + L">";
    }
    return text;
  }

 private:
  const MenuStore& menu_;
};

}  // namespace

Westring MainMenuFile() {
  Westring own = UserDataFile("mnu");
  if (IsRegularFile(own)) return own;
  if (SharedMenu().IsEmpty() || !IsRegularFile(SharedMenu())) return Westring();
  // The first use gives the user a copy of the shipped menu to change;
  // where it cannot be written, the shipped one serves.
  return CopyNewFile(SharedMenu(), own) ? own : SharedMenu();
}

void SetSharedMenuFile(const Westring& path) { SharedMenu() = path; }

const Westring& SharedMenuFile() { return SharedMenu(); }

Westring FindMenuFile(const Westring& directory, bool mainMenu) {
  if (!mainMenu) {
    // A directory inside an archive is no directory of the file system;
    // its candidates simply do not exist, and the search goes on above
    // the archive.
    Westring dir = directory;
    while (!dir.IsEmpty()) {
      Westring candidate = JoinDirectory(dir, Westring(kDirectoryMenuName));
      if (IsRegularFile(candidate)) return candidate;
      if (dir.EqualsExact(L"/")) break;
      dir = ParentDirectory(dir);
    }
  }
  return MainMenuFile();
}

const MenuEntry* ChooseMenuEntry(const MenuStore& menu, int column, int line) {
  if (menu.Count() == 0 || !g_console) return nullptr;
  const CConsole& console = *g_console;
  const int width = std::max(3, std::min(LongestLine(menu) + 2, console.Columns() - 2));
  const int rows = std::max(1, std::min(menu.Count(), console.Lines() - kScreenLinesKept));
  if (column >= 0) column = std::max(0, std::min(column, console.Columns() - width));
  if (line >= 0) line = std::max(0, std::min(line, console.Lines() - rows - 2));
  Dialog dialog(column, line, width, rows + 2, Colour(kColourMenu), Westring(L"User  Menu"));
  dialog.SetColour(1, Colour(kColourMenuHighlight));
  dialog.SetColour(2, Colour(kColourMenuHighlight));
  int selected = 0;
  auto* list = dialog.Add<MenuList>(width - 2, rows, menu, &selected);
  // Each key chooses the first entry that has it; a letter either way.
  std::map<int, int> byKey;
  for (int i = 0; i < menu.Count(); ++i) {
    const KeyCode key = menu.At(i)->key;
    std::vector<KeyCode> codes = {key};
    if (key < kExtended && iswupper(wint_t(key))) codes.push_back(KeyCode(towlower(wint_t(key))));
    for (KeyCode code : codes) {
      if (byKey.count(int(code))) continue;
      byKey[int(code)] = i;
      dialog.AddExitKey(code);
    }
  }
  dialog.SetFocus(list->Index());
  for (;;) {
    const int result = dialog.Run();
    int index = -1;
    if (result == 13) {
      index = list->CursorItem();
    } else if (byKey.count(result)) {
      index = byKey[result];
      list->SetCursorItem(index);
    } else {
      return nullptr;
    }
    const MenuEntry* item = menu.At(index);
    if (!item) return nullptr;
    if (!item->submenu) return item;
    // To the right of the parent, on the chosen line.
    const int subColumn = dialog.Left() + dialog.Width();
    const int subWidth = std::min(LongestLine(*item->submenu) + 2, console.Columns() - 2);
    const int fitted = subColumn + subWidth > console.Columns() ? console.Columns() - subWidth : subColumn;
    const int subLine = dialog.ClientTop() + (index - list->Top()) - 1;
    if (const MenuEntry* chosen = ChooseMenuEntry(*item->submenu, std::max(0, fitted), std::max(0, subLine)))
      return chosen;
  }
}

void RunMenuEntry(IPanelPair& panels, const MenuEntry& item, const PromptFunction& prompt) {
  // The files of a per-file line: those tagged when the entry was chosen,
  // by name, since every command re-reads the panels.
  std::vector<Westring> tagged;
  {
    const Panel& active = panels.Active();
    for (int i = 0; i < active.entries.Count(); ++i) {
      const entry* e = active.entries.At(i);
      if (e->tagged && !IsParentEntry(*e)) tagged.emplace_back(e->name);
    }
    if (tagged.empty() && active.Current()) tagged.emplace_back(active.Current()->name);
  }
  bool ran = false;
  auto run = [&](const Westring& command) {
    ran = true;
    // The blank line that keeps the output above the panels' prompt row
    // comes once, after the last command.
    return RunExpandedCommand(panels, command, prompt ? prompt() : Westring(), 0) == 0;
  };
  for (int line = 0; line < item.commands.Count(); ++line) {
    const Westring& templ = *item.commands.At(line);
    Westring examined = templ;
    const int kind = ExpandPlaceholders(examined, nullptr, panels.Left(), panels.Right(), panels.ActiveSide(),
                                        kPlaceholderExamine);
    bool stop = false;
    if (kind == kPlaceholdersPerFile) {
      for (const Westring& file : tagged) {
        Westring command = templ;
        if (ExpandPlaceholders(command, &file, panels.Left(), panels.Right(), panels.ActiveSide(), kPlaceholderRun) ==
                kPlaceholdersCancelled ||
            !run(command)) {
          stop = true;
          break;
        }
      }
    } else {
      for (;;) {
        Westring command = templ;
        TPlaceholderReport report;
        if (ExpandPlaceholders(command, nullptr, panels.Left(), panels.Right(), panels.ActiveSide(), kPlaceholderRun,
                               &report) == kPlaceholdersCancelled ||
            !run(command)) {
          stop = true;
          break;
        }
        // Again for the tagged files that did not fit, while it gets on.
        if (!report.listCut || !report.listTookTags) break;
      }
    }
    if (stop) break;
  }
  if (ran && g_console) {
    g_console->Output("\n");
    panels.SaveUserScreen();
  }
}

void RunUserMenu(IPanelPair& panels, bool mainMenu, const PromptFunction& prompt) {
  const Panel& active = panels.Active();
  const Westring path = FindMenuFile(active.directory, mainMenu);
  if (path.IsEmpty()) return;
  const entry* current = active.content == kPanelShowsFiles ? active.Current() : nullptr;
  std::unique_ptr<MenuStore> menu = ReadMenuFile(path, current);
  if (!menu || menu->Count() == 0) return;
  const MenuEntry* chosen = ChooseMenuEntry(*menu);
  if (chosen) RunMenuEntry(panels, *chosen, prompt);
}
