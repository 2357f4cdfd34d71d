// Every key of the panel screen's table does something: on the headless
// console each key is pressed on a fresh start, any dialog, viewer or
// question it opens is left with Esc, and the screen (or, for the keys
// that only store something, the stored state) must have changed.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/panel_pair.h"
#include "console/console.h"
#include "core/utf8.h"
#include "editor/edit_file.h"
#include "panels/panel.h"
#include "panels/tree_set.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "shell/history.h"
#include "shell/stored_paths.h"
#include "tests/support/console_test.h"
#include "tests/support/temp_dir.h"

namespace {

// One queued key press: the key code, the shift-state bits sent with it and the character it
// carries. Shift and character default to 0, so Press{KC_DOWN} is a plain key and Press{kF + 5} is
// plain F5.
struct Press {
  KeyCode key;
  int shift = 0;
  wchar_t character = 0;
};

// The character matters only where the handler reads the letter itself, as in Alt+b for the quick
// search or the backslash of Alt+\; elsewhere it stays 0.
Press Alt(KeyCode key, wchar_t character = 0) { return Press{key, kShiftAlt, character}; }
Press Ctrl(KeyCode key) { return Press{key, kShiftCtrl, 0}; }
// The key code is the character's own value and no shift is set, as when a letter is typed on the
// command line.
Press Char(wchar_t c) { return Press{KeyCode(c), 0, c}; }

// Public: the table's checks are lambdas that reach into the fixture.
class PanelKeyTable : public ConsoleTest {
 public:
  // Every Start reads this tree, so each case begins with the same two directories, files and
  // settings. The values put the names in a different order for each sort: by name a, b, c; by
  // size 100 b, 200 c, 300 a; by time 1000000 a, 2000000 c, 3000000 b; by extension aa b, mm c, zz
  // a.
  void SetUp() override {
    ConsoleTest::SetUp();
    left = temp.Path() + "/left";
    right = temp.Path() + "/right";
    mkdir(left.c_str(), 0755);
    mkdir(right.c_str(), 0755);
    mkdir((left + "/sub").c_str(), 0755);
    mkdir((right + "/other").c_str(), 0755);
    // Names, extensions, sizes and times in different orders, so that each
    // sort order shows another list.
    const struct {
      const char* name;
      int size;
      time_t time;
      mode_t mode;
    } files[] = {{"a.zz", 300, 1000000, 0644}, {"b.aa", 100, 3000000, 0644}, {"c.mm", 200, 2000000, 0644},
                 {"sub/inner", 50, 1000000, 0644}, {"zprog", 10, 1000000, 0755}};
    // Each file gets f.size bytes of 'x' and its mode, and utimes sets both the access and the
    // modification time to f.time, so times do not depend on when the test runs.
    for (const auto& f : files) {
      const std::string path = left + "/" + f.name;
      FILE* file = fopen(path.c_str(), "w");
      ASSERT_NE(file, nullptr);
      fputs(std::string(size_t(f.size), 'x').c_str(), file);
      fclose(file);
      // The mode is set after fopen because fopen creates the file with the umask applied; only
      // zprog gets the executable bits.
      chmod(path.c_str(), f.mode);
      const timeval times[2] = {{f.time, 0}, {f.time, 0}};
      utimes(path.c_str(), times);
    }
    // A tree data file, so that the tree view opens without scanning.
    const std::string treeFile = temp.Path() + "/vk2tree.dat";
    FILE* tree = fopen(treeFile.c_str(), "wb");
    ASSERT_NE(tree, nullptr);
    // The volume identifier is written as four bytes, lowest byte first, followed by the tree's
    // lines; the "tmp" entry is what the full-width tree test looks for on screen.
    const uint32_t volume = RootVolumeIdentifier();
    const unsigned char header[4] = {uint8_t(volume), uint8_t(volume >> 8), uint8_t(volume >> 16),
                                     uint8_t(volume >> 24)};
    fwrite(header, 1, 4, tree);
    fputs("0/\n1tmp\n", tree);
    fclose(tree);
    settingsFile = temp.Path() + "/vk.ini";
    FILE* settings = fopen(settingsFile.c_str(), "w");
    ASSERT_NE(settings, nullptr);
    // TreeDir points at the temporary directory, where vk2tree.dat was just written.
    fprintf(settings, "[General Options]\nTreeDir=%s\nBackground=true !\n", temp.Path().c_str());
    fclose(settings);
    // No browser and no xdg-open: those keys answer with a message.
    Environment& env = ProcessEnvironment();
    // savedPath stays an empty Estring when PATH is unset, and TearDown writes back whatever was
    // saved.
    if (const Estring* path = env.Get("PATH")) savedPath = *path;
    env.Set("PATH", Estring((temp.Path() + "/bin").c_str()));
    // Idle runs on every wait for input; it drives the screen comparison, the watch for a text and
    // the Esc that leaves each dialog.
    SetIdleHook([this] { Idle(); });
  }
  // The hook is cleared first so no Idle runs against a half torn-down fixture. The application is
  // destroyed before ConsoleTest::TearDown, so it never outlives the console it draws on.
  void TearDown() override {
    SetIdleHook(nullptr);
    ProcessEnvironment().Set("PATH", savedPath);
    app.reset();
    ConsoleTest::TearDown();
  }

  // Builds a fresh application for each case. Shift state and all stored path slots are reset
  // first so no earlier case leaks in; the Ctrl+Shift+keypad 4 check, for one, needs slot 4 empty
  // beforehand. The final RunOnePass draws the first screen.
  void Start() {
    options.settingsFile = FromUtf8(Estring(settingsFile.c_str()));
    options.leftDirectory = FromUtf8(Estring(left.c_str()));
    options.rightDirectory = FromUtf8(Estring(right.c_str()));
    g_shiftState = g_reportedShiftState = 0;
    for (int slot = 0; slot < kStoredPathCount; ++slot) SetStoredPath(slot, Westring());
    app = std::make_unique<CApplication>(options, Estring((std::string(VKL_BUILD_DIR) + "/vk").c_str()));
    ASSERT_TRUE(app->StartUp());
    app->RunOnePass(0);
  }

  // Key takes the character before the shift bits, the reverse of the order in Press.
  void Queue(const Press& p) { Key(p.key, p.character, p.shift); }

  // Runs the loop on what is queued; a dialog that waits for more gets Esc
  // (up to a limit, then the window closes) and the screen is compared at
  // every wait.
  void Run(bool compare) {
    // Each pass restarts idleInPass at 0, so Idle can tell the main loop's first wait from a
    // dialog's. The loop also stops when a key such as F10 asks the program to exit, because no
    // later pass would run.
    comparing = compare;
    escapes = 0;
    while (!console_.Queue().IsEmpty() && !app->ExitRequested()) {
      idleInPass = 0;
      app->RunOnePass(0);
    }
    // One more pass draws what the last key left.
    idleInPass = 0;
    if (!app->ExitRequested()) app->RunOnePass(0);
    comparing = false;
  }

  // changed is latched: once any cell differs it stays true, and the cell scan is skipped. A
  // different screen size counts as a change on its own.
  void Idle() {
    if (!watch.empty() && ScreenHas(watch.c_str())) seen = true;
    if (comparing && !changed) {
      const Cell* cells = console_.Cells();
      const size_t count = size_t(console_.Columns()) * size_t(console_.Lines());
      if (count != baseline.size()) {
        changed = true;
      } else {
        for (size_t i = 0; i < count && !changed; ++i)
          changed = cells[i].ch != baseline[i].ch || cells[i].attr != baseline[i].attr;
      }
    }
    // The first wait of a pass is the main loop's own; later ones are a
    // dialog's, which the test leaves.
    if (idleInPass++ == 0 || !console_.Queue().IsEmpty()) return;
    // The count runs per Run: Esc presses one to eight are keys, and a ninth wait gets kTerminate
    // instead, so a dialog that never closes cannot hang the test.
    TConsoleEvent e;
    e.type = ++escapes > 8 ? TConsoleEvent::kTerminate : TConsoleEvent::kKey;
    e.key = KC_ESC;
    console_.PutEvent(e);
  }

  // setup runs without comparison, and the baseline is taken only after it, so only the change
  // made by key counts.
  struct Case {
    const char* name;
    std::vector<Press> setup;
    Press key;
    // Null: the screen must change; otherwise this must hold afterwards.
    std::function<bool(PanelKeyTable&)> check;
    // Run after the setup, before the key.
    std::function<void(PanelKeyTable&)> before = nullptr;
  };

  // The keys that run nothing: "" when each did something, else their names.
  std::string Failures(const std::vector<Case>& cases) {
    // Each case runs on a fresh application. Two history commands are added so that the keys that
    // walk the history have something to show. The setup keys run first, then the screen is copied
    // as the baseline, then before runs, then the key runs with comparison on. The application is
    // shut down and destroyed after every case.
    std::string failed;
    for (const Case& c : cases) {
      Start();
      History().AddCommand(Westring(L"echo one"));
      History().AddCommand(Westring(L"echo two"));
      for (const Press& p : c.setup) Queue(p);
      Run(false);
      const Cell* cells = console_.Cells();
      baseline.assign(cells, cells + console_.Columns() * console_.Lines());
      changed = false;
      if (c.before) c.before(*this);
      Queue(c.key);
      Run(true);
      // A case with a check ignores the screen entirely: only the stored state it tests counts.
      const bool did = c.check ? c.check(*this) : changed;
      // Names are joined with ", ", so two failing cases give, for example, "F1, Ctrl+K".
      if (!did) failed += std::string(failed.empty() ? "" : ", ") + c.name;
      // Leftover events are dropped, so the next case starts with an empty queue.
      console_.Queue().Clear();
      app->ShutDown();
      app.reset();
    }
    return failed;
  }

  // Panel 0 is the left panel, which opens on the left directory with the test files.
  Panel& Left() { return app->Panels().At(0); }
  bool ScreenHas(const wchar_t* text) const {
    for (int l = 0; l < console_.Lines(); ++l)
      if (Row(l).find(text) != std::wstring::npos) return true;
    return false;
  }
  // The screen row that holds text, or "".
  std::wstring RowWith(const wchar_t* text) const {
    for (int l = 0; l < console_.Lines(); ++l)
      if (Row(l).find(text) != std::wstring::npos) return Row(l);
    return std::wstring();
  }
  void PressKeys(const std::vector<Press>& keys) {
    for (const Press& p : keys) Queue(p);
    Run(false);
  }
  // Types text one character at a time through Char, then Enter. This runs the line the way a user
  // would, without comparing screens.
  void TypeLine(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) Queue(Char(*c));
    Queue(Press{KC_ENTER});
    Run(false);
  }
  // A failed stat gives -1, so a file that did not exist before counts as grown once it has any
  // size.
  long FileSize(const std::string& path) const {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
  }
  // Creates an empty file or truncates an existing one; a failed fopen is ignored.
  void MakeFile(const std::string& path) {
    if (FILE* f = fopen(path.c_str(), "w")) fclose(f);
  }
  // Matches a name exactly against the panel's entry list, not the screen, so a name that is cut
  // off on screen still counts.
  bool HasEntry(const Panel& panel, const wchar_t* name) const {
    for (int i = 0; i < panel.entries.Count(); ++i)
      if (Westring(panel.entries.At(i)->name).EqualsExact(name)) return true;
    return false;
  }

  TempDir temp;
  std::string left, right, settingsFile;
  Estring savedPath;
  StartupOptions options;
  std::unique_ptr<CApplication> app;
  std::vector<Cell> baseline;
  // comparing is true only inside Run(true); changed is cleared by Failures just before each key.
  bool comparing = false, changed = false;
  // idleInPass counts waits in the current pass. escapes counts the Esc presses posted during the
  // current Run.
  int idleInPass = 0, escapes = 0;
  // Filled by the Shift+F9 case's before hook, so the check compares against the size just before
  // the key.
  long settingsSize = 0;
  std::wstring watch;  // text the idle hook looks for on the screen
  // Set by Idle when watch appears on screen at any wait; each test clears it before pressing,
  // because the text may be gone again once Esc has closed it.
  bool seen = false;
};

constexpr KeyCode kF = KC_F1 - 1;  // kF + n is Fn for n = 1..10
// Each base plus n is that modifier's Fn, in the same way as kF; for example kAltF + 1 is Alt+F1.
constexpr KeyCode kAltF = 0x10067, kCtrlF = 0x1005D, kShiftF = 0x30053, kAltShiftF = 0x30067, kCtrlShiftF = 0x3005D;
// Down twice: from ".." past "sub" to the file "a.zz".
const std::vector<Press> kOnAFile = {Press{KC_DOWN}, Press{KC_DOWN}};

TEST_F(PanelKeyTable, EveryKeyOfThePanelScreenDoesSomething) {
  // The setups make each key's effect visible. Home and PgUp first go to the end, and Up first
  // goes down. Ctrl+F3, the name sort already in use at start, first switches with Ctrl+F8.
  // Alt+Shift+F2, Full, first switches to Brief. Left and Right run in the Brief view, and Esc
  // first types 'x'. Ctrl+R makes a file only after the baseline and checks that it is listed.
  // Shift+F9 checks that the settings file grew.
  const std::vector<Case> cases = {
      {"F1", {}, Press{kF + 1}, nullptr},
      {"F2", {}, Press{kF + 2}, nullptr},
      {"F3", kOnAFile, Press{kF + 3}, nullptr},
      {"F4", kOnAFile, Press{kF + 4}, nullptr},
      {"F5", kOnAFile, Press{kF + 5}, nullptr},
      {"F6", kOnAFile, Press{kF + 6}, nullptr},
      {"F7", {}, Press{kF + 7}, nullptr},
      {"F8", kOnAFile, Press{kF + 8}, nullptr},
      {"F9", {}, Press{kF + 9}, nullptr},
      {"F10", {}, Press{KC_F10}, nullptr},
      {"Alt+F1", {}, Alt(kAltF + 1), nullptr},
      {"Alt+F2", {}, Alt(kAltF + 2), nullptr},
      {"Alt+F3", kOnAFile, Alt(kAltF + 3), nullptr},
      {"Alt+F4", kOnAFile, Alt(kAltF + 4), nullptr},
      {"Alt+F5", {}, Alt(kAltF + 5), nullptr},
      {"Alt+F6", {}, Alt(kAltF + 6), nullptr},
      {"Alt+F7", {}, Alt(kAltF + 7), nullptr},
      {"Alt+F8", {}, Alt(kAltF + 8), nullptr},
      {"Alt+F9", {}, Alt(kAltF + 9), nullptr},
      {"Alt+F10", {}, Alt(kAltF + 10), nullptr},
      {"Alt+\\", {}, Alt(0x1002B, L'\\'), nullptr},
      {"Ctrl+F1", {}, Ctrl(kCtrlF + 1), nullptr},
      {"Ctrl+F2", {}, Ctrl(kCtrlF + 2), nullptr},
      {"Ctrl+F3", {Ctrl(kCtrlF + 8)}, Ctrl(kCtrlF + 3), nullptr},
      {"Ctrl+F4", {}, Ctrl(kCtrlF + 4), nullptr},
      {"Ctrl+F5", {}, Ctrl(kCtrlF + 5), nullptr},
      {"Ctrl+F6", {}, Ctrl(kCtrlF + 6), nullptr},
      {"Ctrl+F7", {}, Ctrl(kCtrlF + 7),
       [](PanelKeyTable& t) { return t.Left().sortMode == kPanelSortUnsorted; }},
      {"Ctrl+F8", {}, Ctrl(kCtrlF + 8), nullptr},
      {"Shift+F1", {}, Press{kShiftF + 1, kShiftShift}, nullptr},
      {"Shift+F2", {}, Press{kShiftF + 2, kShiftShift}, nullptr},
      {"Shift+F3", {}, Press{kShiftF + 3, kShiftShift}, nullptr},
      {"Shift+F4", {}, Press{kShiftF + 4, kShiftShift}, nullptr},
      {"Shift+F5", kOnAFile, Press{kShiftF + 5, kShiftShift}, nullptr},
      {"Shift+F6", kOnAFile, Press{kShiftF + 6, kShiftShift}, nullptr},
      {"Shift+F7", kOnAFile, Press{kShiftF + 7, kShiftShift}, nullptr},
      {"Shift+F8", kOnAFile, Press{kShiftF + 8, kShiftShift}, nullptr},
      {"Shift+F9", {}, Press{kShiftF + 9, kShiftShift},
       [](PanelKeyTable& t) { return t.FileSize(t.settingsFile) > t.settingsSize; },
       [](PanelKeyTable& t) { t.settingsSize = t.FileSize(t.settingsFile); }},
      {"Shift+F10", {}, Press{kShiftF + 10, kShiftShift}, nullptr},
      {"Alt+Shift+F1", {}, Press{kAltShiftF + 1, kShiftAlt | kShiftShift}, nullptr},
      {"Alt+Shift+F2", {Press{kAltShiftF + 1, kShiftAlt | kShiftShift}}, Press{kAltShiftF + 2, kShiftAlt | kShiftShift},
       nullptr},
      {"Alt+Shift+F3", {}, Press{kAltShiftF + 3, kShiftAlt | kShiftShift}, nullptr},
      {"Alt+Shift+F4", {}, Press{kAltShiftF + 4, kShiftAlt | kShiftShift}, nullptr},
      {"Alt+Shift+F5", {}, Press{kAltShiftF + 5, kShiftAlt | kShiftShift}, nullptr},
      {"Alt+Shift+F7", {}, Press{kAltShiftF + 7, kShiftAlt | kShiftShift}, nullptr},
      {"Alt+Shift+F8", {}, Press{kAltShiftF + 8, kShiftAlt | kShiftShift}, nullptr},
      {"Alt+Shift+F9", {}, Press{kAltShiftF + 9, kShiftAlt | kShiftShift}, nullptr},
      {"Ctrl+Shift+F1", {}, Press{kCtrlShiftF + 1, kShiftCtrl | kShiftShift}, nullptr},
      {"Ctrl+Shift+F2", {}, Press{kCtrlShiftF + 2, kShiftCtrl | kShiftShift}, nullptr},
      {"Ctrl+Shift+F5", kOnAFile, Press{kCtrlShiftF + 5, kShiftCtrl | kShiftShift}, nullptr},
      {"Ctrl+Shift+F9", {}, Press{kCtrlShiftF + 9, kShiftCtrl | kShiftShift}, nullptr},
      {"Ctrl+keypad 3", {Press{0x60033, kShiftCtrl | kShiftShift}, Press{KC_DOWN}, Press{KC_ENTER}},
       Press{0x40033, kShiftCtrl}, nullptr},
      {"Ctrl+Shift+keypad 4", {}, Press{0x60034, kShiftCtrl | kShiftShift},
       [](PanelKeyTable& t) { return !StoredPath(4).IsEmpty(); }},
      {"Grey +", {}, Press{KC_GREY_PLUS}, nullptr},
      {"Ctrl+T", {}, Ctrl(0x14), nullptr},
      {"Grey -", {}, Press{KC_GREY_MINUS}, nullptr},
      {"Ctrl+Y", {}, Ctrl(0x19), nullptr},
      {"Grey *", {}, Press{KC_GREY_STAR}, nullptr},
      {"Alt+Grey +", {Press{KC_GREY_STAR}}, Alt(0x1004E), nullptr},
      {"Ctrl+A", kOnAFile, Ctrl(0x01), nullptr},
      {"Ctrl+C", kOnAFile, Ctrl(0x03), nullptr},
      {"Ctrl+I", kOnAFile, Ctrl(KC_CTRL_I), nullptr},
      {"Ctrl+H", {}, Ctrl(0x08), nullptr},
      {"Ctrl+K", {}, Ctrl(0x0B), nullptr},
      {"Ctrl+L", {}, Ctrl(0x0C), nullptr},
      {"Ctrl+O", {}, Ctrl(0x0F), nullptr},
      {"Ctrl+Q", {Press{KC_DOWN}}, Ctrl(0x11), nullptr},
      {"Ctrl+R", {}, Ctrl(0x12), [](PanelKeyTable& t) { return t.HasEntry(t.Left(), L"new"); },
       [](PanelKeyTable& t) { t.MakeFile(t.left + "/new"); }},
      {"Ctrl+U", {}, Ctrl(0x15), nullptr},
      {"Ctrl+W", {}, Ctrl(0x17), nullptr},
      {"Ctrl+[", {}, Press{KC_ESC, kShiftCtrl}, nullptr},
      {"Ctrl+]", {}, Ctrl(0x1D), nullptr},
      {"Esc", {Char(L'x')}, Press{KC_ESC}, nullptr},
      {"Enter", {Press{KC_DOWN}}, Press{KC_ENTER}, nullptr},
      {"Alt+Enter", {Char(L't'), Char(L'r'), Char(L'u'), Char(L'e')}, Alt(0x1001C), nullptr},
      {"Ctrl+Enter", {Char(L'e')}, Ctrl(KC_CTRL_ENTER), nullptr},
      {"Ctrl+E", {}, Ctrl(0x05), nullptr},
      {"Ctrl+Up", {}, Ctrl(KC_CTRL_UP), nullptr},
      {"Ctrl+X", {Ctrl(0x05), Ctrl(0x05)}, Ctrl(0x18), nullptr},
      {"Ctrl+Down", {Ctrl(0x05), Ctrl(0x05)}, Ctrl(KC_CTRL_DOWN), nullptr},
      {"Shift+Insert", {}, Press{KC_SHIFT_INSERT, kShiftShift}, [](PanelKeyTable& t) {
         // The command line must hold exactly the clipboard text set before the cases run.
         return t.app->GetCommandLine().Text().EqualsExact(L"pasted");
       }},
      {"Insert", {}, Press{KC_INSERT}, nullptr},
      {"Up", {Press{KC_DOWN}}, Press{KC_UP}, nullptr},
      {"Down", {}, Press{KC_DOWN}, nullptr},
      {"PgUp", {Press{KC_END}}, Press{KC_PGUP}, nullptr},
      {"PgDn", {}, Press{KC_PGDN}, nullptr},
      {"Home", {Press{KC_END}}, Press{KC_HOME}, nullptr},
      {"End", {}, Press{KC_END}, nullptr},
      {"Left", {Press{kAltShiftF + 1, kShiftAlt | kShiftShift}, Press{KC_END}}, Press{KC_LEFT}, nullptr},
      {"Right", {Press{kAltShiftF + 1, kShiftAlt | kShiftShift}}, Press{KC_RIGHT}, nullptr},
      {"Ctrl+PgUp", {}, Press{KC_CTRL_PGUP, kShiftCtrl}, nullptr},
      {"Ctrl+PgDn", {Press{KC_DOWN}}, Press{KC_CTRL_PGDN, kShiftCtrl}, nullptr},
      {"Ctrl+\\", {}, Ctrl(0x1C), nullptr},
      {"Ctrl+Shift+\\", {}, Press{0x2001C, kShiftCtrl | kShiftShift}, nullptr},
      {"Alt+letter (quick search)", {}, Alt(0x10030, L'b'), nullptr},
  };
  // Set once before all cases; only the Shift+Insert case reads it.
  device_->clipboard = Westring(L"pasted");
  EXPECT_EQ(Failures(cases), "") << "keys that did nothing";
}


// The status line of the left panel (the row above the command line's
// neighbour: the last panel row).
TEST_F(PanelKeyTable, EveryCommandEndsTheQuickSearch) {
  // When typed is set, that command line is typed and run, and keys is not used.
  const struct {
    const char* name;
    std::vector<Press> keys;
    const wchar_t* typed;  // a command line run instead of keys
  } cases[] = {
      {"F5", {Press{kF + 5}}, nullptr},
      {"F6", {Press{kF + 6}}, nullptr},
      {"Shift+F6", {Press{kShiftF + 6, kShiftShift}}, nullptr},
      {"F7", {Press{kF + 7}}, nullptr},
      {"Ctrl+R", {Ctrl(0x12)}, nullptr},
      {"Ctrl+H", {Ctrl(0x08)}, nullptr},
      {"a typed cd", {}, L"cd sub"},
  };
  // Each case starts fresh, opens the quick search with Alt+b, confirms that "Search: b" is shown,
  // then runs the command. Both the panel's stored search and the text on screen must be gone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    PressKeys({Alt(0x10030, L'b')});
    ASSERT_TRUE(ScreenHas(L"Search: b"));
    if (c.typed) TypeLine(c.typed); else PressKeys(c.keys);
    EXPECT_TRUE(Left().quickSearch.IsEmpty());
    EXPECT_FALSE(ScreenHas(L"Search: b"));
    // Only ShutDown here; the next Start replaces app, and TearDown destroys the last one.
    app->ShutDown();
  }
}

// Down from ".." lands on "sub", and Enter enters it; after "cd .." the cursor must rest on the
// directory just left.
TEST_F(PanelKeyTable, CdToTheParentPutsTheCursorOnTheDirectoryLeft) {
  Start();
  PressKeys({Press{KC_DOWN}, Press{KC_ENTER}});
  ASSERT_TRUE(Left().directory.EqualsExact(temp.Wide("left/sub").c_str()));
  TypeLine(L"cd ..");
  ASSERT_NE(Left().Current(), nullptr);
  EXPECT_EQ(std::wstring(Left().Current()->name), L"sub");
  app->ShutDown();
}

TEST_F(PanelKeyTable, AListThatFitsStaysOnItsFirstRowWhenAFileAppears) {
  Start();
  // ".." sub a.zz b.aa c.mm zprog: the cursor on c.mm, row 4.
  PressKeys({Press{KC_DOWN}, Press{KC_DOWN}, Press{KC_DOWN}, Press{KC_DOWN}});
  // "0new" sorts among the files ahead of a.zz, so it adds a row above the cursor. The list still
  // fits, so top must stay 0 while the cursor stays on c.mm.
  MakeFile(left + "/0new");
  // Ctrl+R rereads the directory, as in the key table, where a new file appears only after it.
  PressKeys({Ctrl(0x12)});
  EXPECT_EQ(Left().top, 0);
  ASSERT_NE(Left().Current(), nullptr);
  EXPECT_EQ(std::wstring(Left().Current()->name), L"c.mm");
  app->ShutDown();
}

TEST_F(PanelKeyTable, TheSideMenusMarkStyleAndSortOrder) {
  // The mark that the menus draw beside the chosen item.
  const wchar_t mark = 0x221A;
  const struct {
    const char* name;
    std::vector<Press> keys;
    const wchar_t* marked;
    const wchar_t* unmarked;
  } cases[] = {
      {"Full by name at start", {}, L"Full        AlSh-F2", L"Brief       AlSh-F1"},
      {"name at start", {}, L"Name        Ctrl-F3", L"Size        Ctrl-F6"},
      {"Brief chosen", {Press{kAltShiftF + 1, kShiftAlt | kShiftShift}}, L"Brief       AlSh-F1",
       L"Full        AlSh-F2"},
      {"by size", {Ctrl(kCtrlF + 6)}, L"Size        Ctrl-F6", L"Name        Ctrl-F3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    PressKeys(c.keys);
    // F9 opens the Left menu; the idle hook closes it after the look.
    watch = c.marked;
    Queue(Press{kF + 9});
    Queue(Press{KC_DOWN});
    std::wstring markedRow, unmarkedRow;
    // The wrapper records both rows the first time the marked item is on screen, then calls Idle
    // so Esc still closes the menu. It captures locals by reference, which is why the plain hook
    // is put back right after Run, before they go out of scope.
    SetIdleHook([&] {
      if (markedRow.empty() && ScreenHas(c.marked)) {
        markedRow = RowWith(c.marked);
        unmarkedRow = RowWith(c.unmarked);
      }
      Idle();
    });
    Run(false);
    SetIdleHook([this] { Idle(); });
    // On failure the row is printed by narrowing each wide character to char.
    EXPECT_NE(markedRow.find(mark), std::wstring::npos) << std::string(markedRow.begin(), markedRow.end());
    EXPECT_EQ(unmarkedRow.find(mark), std::wstring::npos);
    app->ShutDown();
  }
}

TEST_F(PanelKeyTable, TheTreeStyleTakesTheFullWidthAsStyleSix) {
  Start();
  // The start style must be the tree; Ctrl+Shift+F1 then switches between the tree and the
  // full-width tree, and back.
  PressKeys({Press{0x100016}});  // the Left menu's Tree
  ASSERT_EQ(Left().style, kPanelTree);
  PressKeys({Press{kCtrlShiftF + 1, kShiftCtrl | kShiftShift}});
  EXPECT_EQ(Left().style, kPanelTreeFull);
  // "tmp" comes from the tree data file written in SetUp, so it shows that the tree was drawn from
  // that file.
  EXPECT_TRUE(ScreenHas(L"tmp"));
  PressKeys({Press{kCtrlShiftF + 1, kShiftCtrl | kShiftShift}});
  EXPECT_EQ(Left().style, kPanelTree);
  app->ShutDown();
}

// The copy dialog's F10-Tree and Alt+F10 open the directory tree.
TEST_F(PanelKeyTable, TheTreeOpensFromTheCopyDialogAndAltF10) {
  const struct {
    const char* name;
    std::vector<Press> keys;
  } cases[] = {
      {"F10 in the copy dialog", {Press{KC_DOWN}, Press{KC_DOWN}, Press{kF + 5}, Press{KC_F10}}},
      {"Alt+F10", {Alt(kAltF + 10)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    // seen is set by Idle while the tree's frame title is on screen, before the automatic Esc
    // closes it.
    watch = L" Directory Tree ";
    seen = false;
    PressKeys(c.keys);
    EXPECT_TRUE(seen);
    app->ShutDown();
  }
}

TEST_F(PanelKeyTable, F1OpensTheHelpTopicOfWhereItIsPressed) {
  const struct {
    const char* name;
    std::vector<Press> keys;
    const wchar_t* title;
  } cases[] = {
      {"panel screen", {Press{kF + 1}}, L" Help: Panels "},
      {"a dialog", {Alt(kAltF + 5), Press{kF + 1}}, L" Help: Stored Paths "},
      {"the mount points", {Alt(kAltF + 1), Press{kF + 1}}, L" Help: Mount Points "},
      {"the viewer", {Press{KC_DOWN}, Press{KC_DOWN}, Press{kF + 3}, Press{kF + 1}}, L" Help: Viewer "},
      {"the menu", {Press{kF + 9}, Press{KC_DOWN}, Press{kF + 1}}, L" Help: Menus "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    // The title must appear at some wait before the Esc presses unwind everything; after that it
    // is gone, so only seen can tell.
    watch = c.title;
    seen = false;
    PressKeys(c.keys);
    EXPECT_TRUE(seen);
    app->ShutDown();
  }
  // The editor, as F4 starts it.
  Start();
  watch = L" Help: Editor ";
  seen = false;
  // F1 is queued before the editor starts, so the editor reads it as its first key.
  Queue(Press{kF + 1});
  // EditFile runs outside Run, so no pass resets the counter. Starting at 1 makes the editor's
  // waits count as a dialog's, so Idle answers with Esc once the queue is empty, closing the help
  // and then the editor. At 0, the first empty wait would get no Esc.
  idleInPass = 1;
  EditFile(temp.Wide("left/a.zz"));
  EXPECT_TRUE(seen);
  app->ShutDown();
}

}  // namespace
