// The main loop on a headless console: events are queued first, then passes
// of the loop run until the queue is empty, and the screen is read back.

#include "app/application.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "panels/panel_layout.h"
#include "settings/settings.h"
#include <sys/stat.h>
#include "console/console.h"
#include "console/headless_device.h"
#include "core/std_file.h"
#include "core/utf8.h"
#include "settings/app_paths.h"
#include "panels/directory_history.h"
#include "shell/history.h"
#include "tests/support/console_test.h"
#include "tests/support/temp_dir.h"
#include "ui/dialog.h"
#include "ui/string_field.h"

#include <fstream>
#include <sstream>

namespace {

// The fixture's idle hook looks for this text on every idle pass, so a test can learn that the
// question was shown even though it is gone once answered.
const wchar_t kQuitQuestion[] = L"Are you sure you want to exit VK/L ?";

// One queued event; a column of kQuitLabel stands for the column of the
// "10Quit" label of the key bar.
constexpr int kQuitLabel = -1;
// Fields past key default to zero, so a key step needs only type, key and perhaps shift. For
// button events, key carries the button number, and column and line give the position.
struct Step {
  int32_t type;
  int32_t key;
  int32_t shift = 0;
  int32_t column = 0;
  int32_t line = 0;
};

Step KeyStep(KeyCode key, int shift = 0) { return Step{TConsoleEvent::kKey, int32_t(key), shift}; }
// Only the first byte of text is used. It goes through unsigned char so that a byte above 127 does
// not turn into a negative key code.
Step TypeStep(const char* text) { return KeyStep(KeyCode(static_cast<unsigned char>(text[0]))); }
Step PressStep(int button, int column, int line) { return Step{TConsoleEvent::kButtonPress, button, 0, column, line}; }
Step ReleaseStep(int button, int column, int line) { return Step{TConsoleEvent::kButtonRelease, button, 0, column, line}; }

class Application : public ConsoleTest {
 protected:
  // Every test starts with the left panel on /tmp and the right one on /usr, and several
  // expectations below rely on those prompts.
  void SetUp() override {
    ConsoleTest::SetUp();
    // Start-up reads the settings; never the user's own.
    options_.settingsFile = FromUtf8(Estring((directory_ + "/vk.ini").c_str()));
    options_.leftDirectory = Westring(L"/tmp");
    options_.rightDirectory = Westring(L"/usr");
    // The hook only ever sets the flag and never clears it, so tests that loop over cases reset
    // questionShown_ themselves before each one.
    SetIdleHook([this] {
      if (ScreenHas(kQuitQuestion)) questionShown_ = true;
    });
  }
  // The hook captures this, so it is removed before the base class tears the console down.
  void TearDown() override {
    SetIdleHook(nullptr);
    ConsoleTest::TearDown();
  }

  // The settings file that start-up reads: lines of the general options.
  void WriteSettings(const std::string& lines) {
    // The path matches settingsFile from SetUp. Opening with "w" truncates, so each call replaces
    // the previous case's settings; an empty lines still leaves a file holding the section header.
    const std::string path = directory_ + "/vk.ini";
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs(("[General Options]\n" + lines).c_str(), file);
    fclose(file);
  }

  // Start-up and the first pass, which draws the whole screen.
  void Start() {
    // Both shift states are cleared so that a modifier left by an earlier case, such as
    // ModifierKeysChangeTheLabels setting g_shiftState, cannot change the labels drawn by this
    // start.
    g_shiftState = 0;
    g_reportedShiftState = 0;
    // Each call builds a new application and replaces the old one, so cases in a loop each start
    // fresh with the settings written just before.
    app_ = std::make_unique<CApplication>(options_, Estring("vk"));
    ASSERT_TRUE(app_->StartUp());
    ASSERT_TRUE(app_->RunOnePass(0));
  }

  // If the row is all blanks, find_last_not_of gives npos; npos + 1 wraps to 0, and the erase then
  // empties the string.
  std::wstring TrimmedRow(int line) const {
    std::wstring text = Row(line);
    text.erase(text.find_last_not_of(L' ') + 1);
    return text;
  }
  bool ScreenHas(const wchar_t* text) const {
    for (int l = 0; l < console_.Lines(); ++l)
      if (Row(l).find(text) != std::wstring::npos) return true;
    return false;
  }
  // The whole file is read as raw bytes, so \r\n line ends compare exactly. A file that cannot be
  // opened yields an empty string.
  static std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The copy covers every cell of the screen, Columns() times Lines() of them, so a comparison of
  // two snapshots checks the whole screen.
  std::vector<Cell> Snapshot() const {
    return std::vector<Cell>(console_.Cells(), console_.Cells() + console_.Columns() * console_.Lines());
  }

  void Queue(const std::vector<Step>& steps) {
    // find gives the column where "10Quit" starts, and +2 skips the two digits. For example, a
    // label starting at column 72 gives a click at column 74, on the Q.
    const int quitColumn = int(Row(console_.Lines() - 1).find(L"10Quit")) + 2;
    for (const Step& s : steps) {
      TConsoleEvent e;
      e.type = s.type;
      e.key = s.key;
      e.shift = s.shift;
      e.column = s.column == kQuitLabel ? quitColumn : s.column;
      e.line = s.line;
      console_.PutEvent(e);
    }
  }
  // Passes of the loop until every queued event is taken or the loop ends
  // (ConsoleTest::Drive).
  void Drain() {
    // The inner loop stops when the queue is empty or when RunOnePass returns false at exit.
    // Events queued after an exit therefore stay in the queue, which is what the leftInQueue
    // counts check.
    Drive([this] {
      while (!console_.Queue().IsEmpty() && app_->RunOnePass(0)) {
      }
    }, true);
  }
  // Drain, then one more pass to draw the result.
  void Settle() {
    Drain();
    // The return value is ignored, so Settle is used only where the loop is expected to keep
    // running.
    app_->RunOnePass(0);
  }

  // temp_ is declared before directory_, and members are built in declaration order, so
  // temp_.Path() is valid when directory_ is initialised from it.
  TempDir temp_;
  const std::string directory_ = temp_.Path();
  StartupOptions options_;
  std::unique_ptr<CApplication> app_;
  bool questionShown_ = false;
};

// Row 24 is the last row of the console the tests start with, as Queue's use of Lines() - 1 for
// the key bar implies.
TEST_F(Application, KeyBarShowsTheLabelsOnTheLastRow) {
  Start();
  const std::wstring bar = Row(24);
  EXPECT_EQ(bar.substr(0, 5), L"1Help");
  EXPECT_NE(bar.find(L"10Quit"), std::wstring::npos) << std::string(bar.begin(), bar.end());
  EXPECT_NE(bar.find(L"5Copy"), std::wstring::npos);
}

// "/tmp>" is five characters and "ls -" is four more, so the cursor ends at column 9 on the prompt
// row.
TEST_F(Application, TypedCharactersAppearAfterThePrompt) {
  Start();
  EXPECT_EQ(TrimmedRow(23), L"/tmp>");
  Queue({TypeStep("l"), TypeStep("s"), TypeStep(" "), TypeStep("-")});
  Settle();
  EXPECT_EQ(TrimmedRow(23), L"/tmp>ls -");
  EXPECT_EQ(console_.CursorColumn(), 9);
  EXPECT_EQ(console_.CursorLine(), 23);
}

// The long case keeps the last 39 characters plus ">". That is half of an 80-column screen minus
// one: 80 / 2 - 1 = 39.
TEST_F(Application, PromptFollowsTheSettings) {
  // The panel must be able to enter the directory, so it is made for real.
  const std::string longDirectory = directory_ + "/projects/with/a/rather/long/path/that/does/not/fit";
  ASSERT_EQ(system(("mkdir -p '" + longDirectory + "'").c_str()), 0);
  // Copying each byte into a wchar_t gives the right wide path only while the temporary path is
  // ASCII.
  const std::wstring longPath(longDirectory.begin(), longDirectory.end());
  struct Case {
    const char* name;
    std::wstring left;
    const char* settings;
    std::wstring prompt;
  } const cases[] = {
      {"left panel", L"/tmp", "", L"/tmp>"},
      {"right panel active", L"/tmp", "StartupSide=R\n", L"/usr>"},
      {"no path", L"/tmp", "PathPrompt=off\n", L">"},
      // Half the width minus one: the end of the path stays.
      {"long path keeps its end", longPath, "", longPath.substr(longPath.size() - 39) + L">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.settings);
    options_.leftDirectory = Westring(c.left.c_str());
    Start();
    EXPECT_EQ(TrimmedRow(23), c.prompt);
    // The command line is empty, so the cursor sits right after the prompt: "/tmp>" gives column
    // 5.
    EXPECT_EQ(console_.CursorColumn(), int(c.prompt.size()));
  }
}

// A directory handed over on the command line (a desktop's "vk %f") opens
// in the active panel; -l or -r for that panel still wins.
TEST_F(Application, ADirectoryArgumentOpensInTheActivePanel) {
  const std::string given = directory_ + "/given";
  ASSERT_EQ(mkdir(given.c_str(), 0755), 0);
  const std::wstring givenPath(given.begin(), given.end());
  // An empty left or right stands for no directory given for that panel. Only the last case sets
  // -l, for the active left panel, so /tmp wins over the given directory.
  struct Case {
    const char* name;
    const char* settings;
    const wchar_t* left;
    const wchar_t* right;
    std::wstring prompt;
  } const cases[] = {
      {"left panel active", "", L"", L"/usr", givenPath + L">"},
      {"right panel active", "StartupSide=R\n", L"/tmp", L"", givenPath + L">"},
      {"over the settings' directory", "Left=/usr\n", L"", L"/usr", givenPath + L">"},
      {"-l for the active panel wins", "", L"/tmp", L"/usr", L"/tmp>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.settings);
    options_.leftDirectory = Westring(c.left);
    options_.rightDirectory = Westring(c.right);
    // The same directory is handed over in every case; only the settings and the panel options
    // change.
    options_.startDirectory = Westring(givenPath.c_str());
    Start();
    EXPECT_EQ(TrimmedRow(23), c.prompt);
  }
}

// leftInQueue counts events the loop never took because it ended first. Without the question, for
// example, F10 ends the loop at once and the "n" stays queued, so the count is 1.
TEST_F(Application, QuitAndItsQuestion) {
  struct Case {
    const char* name;
    std::vector<Step> events;
    bool noQuestionSetting;
    bool exits;
    bool asked;
    int leftInQueue;
  } const cases[] = {
      {"F10 then n", {KeyStep(KC_F10), TypeStep("n")}, false, false, true, 0},
      {"F10 then Esc", {KeyStep(KC_F10), KeyStep(KC_ESC)}, false, false, true, 0},
      {"F10 then F10", {KeyStep(KC_F10), KeyStep(KC_F10)}, false, false, true, 0},
      {"F10 then y", {KeyStep(KC_F10), TypeStep("y")}, false, true, true, 0},
      {"F10 then Y", {KeyStep(KC_F10), TypeStep("Y")}, false, true, true, 0},
      {"F10 then Enter", {KeyStep(KC_F10), KeyStep(KC_ENTER)}, false, true, true, 0},
      {"a click outside the question answers no", {KeyStep(KC_F10), PressStep(1, 1, 3), ReleaseStep(1, 1, 3)}, false, false, true, 0},
      {"without the question F10 ends at once", {KeyStep(KC_F10), TypeStep("n")}, true, true, false, 1},
      {"termination ends without asking", {Step{TConsoleEvent::kTerminate, 0}, TypeStep("n")}, false, true, false, 1},
      {"click on 10Quit asks", {PressStep(1, kQuitLabel, 24), TypeStep("y")}, false, true, true, 0},
      {"right click on 10Quit asks", {PressStep(2, kQuitLabel, 24), TypeStep("n")}, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    questionShown_ = false;
    // Cases marked noQuestionSetting write the setting that drops the question. The others write
    // only the section header, which still replaces the previous case's file.
    WriteSettings(c.noQuestionSetting ? "Confirmations=8\n" : "");
    Start();
    // The screen is taken before any event, so cases that do not exit can check that the
    // question's area was restored cell for cell.
    const std::vector<Cell> before = Snapshot();
    Queue(c.events);
    Drain();
    EXPECT_EQ(app_->ExitRequested(), c.exits);
    EXPECT_EQ(questionShown_, c.asked);
    EXPECT_EQ(console_.Queue().Count(), c.leftInQueue);
    if (c.exits) {
      // After an exit request, a further pass reports that the loop is over.
      EXPECT_FALSE(app_->RunOnePass(0));
    } else {
      EXPECT_TRUE(Snapshot() == before) << "the screen under the question was not restored";
      EXPECT_FALSE(ScreenHas(kQuitQuestion));
    }
    // Leftover events are cleared so that the next case's Start does not consume them.
    console_.Queue().Clear();
  }
}

// Closing the window raises the same question as F10, and the queued "n" answers it without
// exiting.
TEST_F(Application, ClosingTheWindowAsks) {
  Start();
  console_.CloseRequested();
  Queue({TypeStep("n")});
  Drain();
  EXPECT_TRUE(questionShown_);
  EXPECT_FALSE(app_->ExitRequested());
}

// In "editing keys", Left moves the cursor between a and b, X goes in there, and Backspace removes
// it again, which leaves "ab". Ctrl+[ inserts after the typed "a" and adds a trailing slash.
TEST_F(Application, CommandLineKeys) {
  struct Case {
    const char* name;
    std::vector<Step> events;
    const wchar_t* clipboard;
    std::wstring text;
  } const cases[] = {
      {"Esc clears", {TypeStep("a"), TypeStep("b"), KeyStep(KC_ESC)}, nullptr, L""},
      {"Ctrl+[ inserts the left directory", {TypeStep("a"), KeyStep(KC_ESC, kShiftCtrl)}, nullptr, L"a/tmp/"},
      {"Ctrl+] inserts the right directory", {KeyStep(0x1D, kShiftCtrl)}, nullptr, L"/usr/"},
      {"editing keys", {TypeStep("a"), TypeStep("b"), KeyStep(KC_LEFT), TypeStep("X"), KeyStep(KC_BACKSPACE)}, nullptr, L"ab"},
      {"function keys are not text", {KeyStep(KC_F3), KeyStep(0x1001E, kShiftAlt), KeyStep(0x7F, kShiftCtrl)}, nullptr, L""},
      {"characters beyond ASCII", {KeyStep(0xE9), KeyStep(0x4E2D)}, nullptr, L"\u00e9\u4e2d"},
      {"Shift+Insert pastes", {TypeStep("a"), KeyStep(KC_SHIFT_INSERT, kShiftShift)}, L"xyz", L"axyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null clipboard in a case means an empty one. It is set before Start for each case.
    device_->clipboard = Westring(c.clipboard ? c.clipboard : L"");
    Start();
    Queue(c.events);
    Settle();
    const Westring& text = app_->GetCommandLine().Text();
    // The expected text is built from Length() rather than from the terminator alone.
    EXPECT_EQ(std::wstring(text.c_str(), size_t(text.Length())), c.text);
    EXPECT_EQ(TrimmedRow(23), L"/tmp>" + c.text);
  }
}

// NumLock alone keeps the plain labels, and NumLock with Ctrl shows the Ctrl labels, so NumLock
// does not change which set is drawn.
TEST_F(Application, ModifierKeysChangeTheLabels) {
  struct Case {
    int shift;
    const wchar_t* label;
  } const cases[] = {
      {kShiftCtrl, L"3Name"},
      {kShiftAlt, L"10Tree"},
      {kShiftShift, L"1Manual"},
      {kShiftCtrl | kShiftShift, L"5SymLnk"},
      {kShiftNumLock, L"1Help"},
      {kShiftNumLock | kShiftCtrl, L"3Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    Start();
    // The shift state is set directly instead of being queued as an event, and one pass redraws
    // the key bar from it.
    g_shiftState = c.shift;
    app_->RunOnePass(0);
    EXPECT_NE(Row(24).find(c.label), std::wstring::npos);
    // Letting go shows the plain labels again.
    g_shiftState = 0;
    app_->RunOnePass(0);
    EXPECT_EQ(Row(24).substr(0, 5), L"1Help");
  }
}

// A 70-column console is widened to 80 for the panels while its 20 lines stay, so the key bar sits
// on row 19. ShutDown gives the 70 columns back.
TEST_F(Application, NarrowConsoleIsWidenedAndRestored) {
  console_.SetSize(70, 20);
  Start();
  EXPECT_EQ(console_.Columns(), 80);
  EXPECT_EQ(console_.Lines(), 20);
  EXPECT_EQ(Row(19).substr(0, 5), L"1Help");
  app_->ShutDown();
  EXPECT_EQ(console_.Columns(), 70);
  EXPECT_EQ(console_.Lines(), 20);
}

// This test reads /etc/hostname from the machine it runs on.
TEST_F(Application, ViewerOrEditorRunsInsteadOfThePanels) {
  options_.viewFile = Westring(L"/etc/hostname");
  // A local application is used instead of Start, because Start asserts that StartUp succeeds and
  // here it must return false.
  CApplication app(options_, Estring("vk"));
  // The viewer is modal: Esc leaves it, and the program ends with it.
  TConsoleEvent esc;
  esc.type = TConsoleEvent::kKey;
  esc.key = KC_ESC;
  // Esc is queued before StartUp because the modal viewer reads its keys while StartUp is still
  // running.
  console_.PutEvent(esc);
  EXPECT_FALSE(app.StartUp());
}

TEST_F(Application, ExitWritesTheScriptForTheActivePanel) {
  const std::string script = directory_ + "/cd.sh";
  struct Case {
    char side;
    const char* text;
  } const cases[] = {{'L', "cd -- '/tmp'\n"}, {'R', "cd -- '/usr'\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    WriteSettings(std::string("StartupSide=") + c.side + "\n");
    options_.cdScript = FromUtf8(Estring(script.c_str()));
    Start();
    Queue({KeyStep(KC_F10), TypeStep("y")});
    Drain();
    ASSERT_TRUE(app_->ExitRequested());
    // The script is read only after ShutDown.
    app_->ShutDown();
    // The buffer is zeroed and at most 63 bytes are read. A failed or empty read gives an empty
    // string, because n is then not above 0.
    char buf[64] = {};
    const int fd = open(script.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    EXPECT_EQ(std::string(buf, n > 0 ? size_t(n) : 0), c.text);
  }
}

// This key is sent together with kShiftShift to start Save Setup in the tests below.
constexpr KeyCode kShiftF9 = 0x3005C;

TEST_F(Application, SaveSetupWhoseWriteFailsKeepsTheFileByteForByte) {
  std::string lines;
  // i = 0 gives "*.ext0: viewer !.!\r\n", 20 bytes, and i = 10 to 99 give 21 bytes each. The first
  // 100 lines total 2090 bytes, well below 6000, so the "*.ext99" line the last check looks for is
  // surely in the file.
  for (int i = 0; lines.size() < 6000; ++i) lines += "*.ext" + std::to_string(i) + ": viewer !.!\r\n";
  WriteSettings(lines);
  const std::string path = directory_ + "/vk.ini";
  const std::string before = FileBytes(path);
  Start();
  bool reported = false;
  // Setting this hook replaces the fixture's quit-question hook for the rest of the test.
  SetIdleHook([&] {
    if (ScreenHas(L"Cannot save the settings:") && ScreenHas(L"No space left on device")) reported = true;
  });
  // The write failure is armed just before Save Setup and disarmed right after, so start-up and
  // the second save write normally.
  StdFile::FailWriteOnce(1, ENOSPC);
  // Enter dismisses the report of the failed save.
  Queue({KeyStep(kShiftF9, kShiftShift), KeyStep(KC_ENTER)});
  Drain();
  StdFile::FailWriteOnce(0, 0);
  SetIdleHook(nullptr);
  EXPECT_TRUE(reported);
  EXPECT_EQ(FileBytes(path), before);
  // The failed save leaves the old file byte for byte, and no vk.!!! file remains beside it.
  EXPECT_NE(access((directory_ + "/vk.!!!").c_str(), F_OK), 0);
  // Saved again, every association is there.
  Queue({KeyStep(kShiftF9, kShiftShift)});
  Drain();
  EXPECT_NE(FileBytes(path).find("*.ext99: viewer !.!\r\n"), std::string::npos);
}

// The Enter is queued before Start because the report appears during StartUp, which runs inside
// Drive.
TEST_F(Application, ASettingsPathThatIsADirectoryIsReportedAtStartUp) {
  ASSERT_EQ(mkdir((directory_ + "/vk.ini").c_str(), 0755), 0);
  bool reported = false;
  SetIdleHook([&] {
    if (ScreenHas(L"Cannot read the settings file:") && ScreenHas(L"Is a directory")) reported = true;
  });
  Queue({KeyStep(KC_ENTER)});
  Drive([this] { Start(); }, true);
  SetIdleHook(nullptr);
  EXPECT_TRUE(reported);
  // An empty queue shows that the Enter was taken by the report.
  EXPECT_EQ(console_.Queue().Count(), 0);
}

// A settings file that exists but cannot be read (here a link that leads
// to itself, which even root cannot read) is reported at start-up, and is
// replaced by Save Setup or AutoSave only when the user says so.
TEST_F(Application, SavingAsksBeforeReplacingAFileThatCouldNotBeRead) {
  // The link points to its own name, so opening it fails with "Too many levels of symbolic links".
  // Each case unlinks the previous link first.
  const std::string path = directory_ + "/vk.ini";
  const struct {
    const char* name;
    bool atExit;
    KeyCode answer;
    bool replaced;
  } cases[] = {
      {"Save Setup, no", false, 'n', false},
      {"Save Setup, yes", false, 'y', true},
      {"AutoSave at exit, no", true, 'n', false},
      {"AutoSave at exit, yes", true, 'y', true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(path.c_str());
    ASSERT_EQ(symlink("vk.ini", path.c_str()), 0);
    bool reported = false, asked = false;
    SetIdleHook([&] {
      // Requiring the link error text keeps other screens that show the same headings from
      // counting.
      if (!ScreenHas(L"Too many levels of symbolic links")) return;
      if (ScreenHas(L"Cannot read the settings file:")) reported = true;
      if (ScreenHas(L"Replace it with the settings in use?")) asked = true;
    });
    // This Enter dismisses the read report during start-up. The answer to the replace question is
    // queued separately, before the save.
    Queue({KeyStep(KC_ENTER)});
    Drive([this] { Start(); }, true);
    if (c.atExit) {
      // With autoSave on, ShutDown saves, and the question comes up there.
      g_settings.autoSave = true;
      Queue({KeyStep(c.answer)});
      Drive([this] { app_->ShutDown(); }, true);
    } else {
      Queue({KeyStep(kShiftF9, kShiftShift), KeyStep(c.answer)});
      Drain();
    }
    SetIdleHook(nullptr);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(asked);
    EXPECT_EQ(console_.Queue().Count(), 0);
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    // The path is still a symlink exactly when the answer was no.
    EXPECT_EQ(S_ISLNK(st.st_mode), !c.replaced);
  }
}

TEST_F(Application, ASettingsFileOfJunkBringsFewMessagesAndF10GetsThrough) {
  std::string junk;
  // 3000 bad lines give the message "2995 more", which leaves five shown one by one. Each shown
  // problem takes an Enter, and one more Enter is queued.
  for (int i = 0; i < 3000; ++i) junk += "junk" + std::to_string(i) + "=\x01\n";
  WriteSettings(junk);
  bool counted = false;
  SetIdleHook([&] {
    if (ScreenHas(L"2995 more bad lines in vk.ini were ignored")) counted = true;
  });
  Queue(std::vector<Step>(CSettingsFile::kShownProblems + 1, KeyStep(KC_ENTER)));
  Drive([this] { Start(); }, true);
  SetIdleHook(nullptr);
  EXPECT_TRUE(counted);
  EXPECT_EQ(console_.Queue().Count(), 0);
  // After all those messages F10 still reaches the quit question, and "y" ends the program.
  Queue({KeyStep(KC_F10), TypeStep("y")});
  Drain();
  EXPECT_TRUE(app_->ExitRequested());
}

}  // namespace

// The panel keys of the main loop on a real directory tree.
class PanelKeys : public Application {
 protected:
  void SetUp() override {
    Application::SetUp();
    tree_ = directory_ + "/tree";
    // The tree holds alpha, beta with inner inside it, and gamma, plus three empty files. The left
    // panel starts on the tree and the right one on beta.
    for (const char* d : {"", "/alpha", "/beta", "/beta/inner", "/gamma"})
      ASSERT_EQ(mkdir((tree_ + d).c_str(), 0755), 0);
    // open with O_CREAT makes each file empty, and the descriptor is closed at once.
    for (const char* f : {"/zeta.txt", "/b.c", "/a.h"}) close(open((tree_ + f).c_str(), O_CREAT | O_WRONLY, 0644));
    options_.leftDirectory = Westring(std::wstring(tree_.begin(), tree_.end()).c_str());
    options_.rightDirectory = Westring(std::wstring(tree_.begin(), tree_.end()).c_str()) + L"/beta";
  }
  Panel& Left() { return app_->Panels().Left(); }
  Panel& Right() { return app_->Panels().Right(); }
  // CurrentName gives an empty name when the panel has no current entry.
  std::wstring CurrentName(Panel& p) { return p.Current() ? p.Current()->name : L""; }
  std::wstring Dir(Panel& p) { return p.directory.c_str(); }
  std::wstring Tree(const char* rest = "") {
    const std::string s = tree_ + rest;
    return std::wstring(s.begin(), s.end());
  }
  std::string tree_;
};

TEST_F(PanelKeys, EnterAndParentReturnToTheDirectoryLeft) {
  Start();
  // "..", alpha, beta, gamma, then the files.
  Queue({KeyStep(KC_DOWN), KeyStep(KC_DOWN), KeyStep(KC_ENTER)});
  Settle();
  EXPECT_EQ(Dir(Left()), Tree("/beta"));
  Queue({KeyStep(KC_CTRL_PGUP)});
  Settle();
  EXPECT_EQ(Dir(Left()), Tree());
  EXPECT_EQ(CurrentName(Left()), L"beta");
  // Enter on ".." goes up too; Ctrl+PgDn enters like Enter.
  Queue({KeyStep(KC_HOME), KeyStep(KC_DOWN), KeyStep(KC_CTRL_PGDN)});
  Settle();
  EXPECT_EQ(Dir(Left()), Tree("/alpha"));
  Queue({KeyStep(KC_HOME), KeyStep(KC_ENTER)});
  Settle();
  EXPECT_EQ(Dir(Left()), Tree());
  EXPECT_EQ(CurrentName(Left()), L"alpha");
  // The command line shows the active directory.
  EXPECT_EQ(TrimmedRow(23), Tree() + L">");
}

TEST_F(PanelKeys, SwitchingSwappingAndHiding) {
  Start();
  EXPECT_EQ(app_->ActivePanel(), 0);
  Queue({KeyStep(KC_TAB)});
  Settle();
  EXPECT_EQ(app_->ActivePanel(), 1);
  EXPECT_EQ(TrimmedRow(23), Tree("/beta") + L">");
  Queue({KeyStep(0x15)});  // Ctrl+U swaps, and the active side moves with it
  Settle();
  EXPECT_EQ(Dir(Left()), Tree("/beta"));
  EXPECT_EQ(Dir(Right()), Tree());
  EXPECT_EQ(app_->ActivePanel(), 0);
  Queue({KeyStep(0x0F)});  // Ctrl+O: both panels off
  Settle();
  EXPECT_FALSE(Left().shown);
  EXPECT_FALSE(Right().shown);
  EXPECT_FALSE(ScreenHas(L"UP-DIR"));
  Queue({KeyStep(0x0F), KeyStep(0x1005F)});  // both on again, then Ctrl+F2: the right one off
  Settle();
  EXPECT_TRUE(Left().shown);
  EXPECT_FALSE(Right().shown);
  // Ctrl+Shift+\ takes the other panel's directory; Ctrl+\ goes to the root.
  Queue({KeyStep(0x2001C)});
  Settle();
  EXPECT_EQ(Dir(Left()), Tree());
  Queue({KeyStep(0x1C)});
  Settle();
  EXPECT_EQ(Dir(Left()), L"/");
}

TEST_F(PanelKeys, SortKeysAndQuickSearch) {
  Start();
  Queue({KeyStep(0x10061)});  // Ctrl+F4: by extension
  Settle();
  EXPECT_EQ(Left().sortMode, kPanelSortExtension);
  Queue({KeyStep(0x10065)});  // Ctrl+F8: reversed
  Settle();
  EXPECT_EQ(Left().sortMode, kPanelSortReverseExtension);
  Queue({KeyStep(0x10060)});  // Ctrl+F3: by name
  Settle();
  EXPECT_EQ(Left().sortMode, kPanelSortName);
  // Alt+z finds zeta.txt; Alt+BackSpace takes the letter back.
  TConsoleEvent altZ;
  altZ.key = 0x1002C;
  altZ.shift = kShiftAlt;
  altZ.character = 'z';
  console_.PutEvent(altZ);
  Settle();
  EXPECT_EQ(CurrentName(Left()), L"zeta.txt");
  EXPECT_EQ(std::wstring(Left().quickSearch.c_str()), L"z");
  Queue({KeyStep(KC_ALT_BACKSPACE)});
  Settle();
  EXPECT_TRUE(Left().quickSearch.IsEmpty());
}

TEST_F(PanelKeys, TaggingByKeysAndTheMouse) {
  Start();
  // Insert tags and moves down (not past the last entry).
  Queue({KeyStep(KC_END), KeyStep(KC_INSERT)});
  Settle();
  EXPECT_EQ(Left().taggedCount, 1);
  // A secondary-button drag tags every entry it passes.
  const TPanelLayout layout = PanelLayout(Left());
  Queue({Step{TConsoleEvent::kButtonPress, 2, 0, 3, 3}, Step{TConsoleEvent::kMotion, 2, 0, 3, 4},
         Step{TConsoleEvent::kMotion, 2, 0, 3, 5}, Step{TConsoleEvent::kButtonRelease, 2, 0, 3, 5}});
  Settle();
  EXPECT_EQ(Left().taggedCount, 4);
  EXPECT_TRUE(ScreenHas(L"selected files"));
  // A click in the other panel makes it active; the wheel moves three entries.
  Queue({PressStep(1, layout.width + 5, 5), ReleaseStep(1, layout.width + 5, 5)});
  Settle();
  EXPECT_EQ(app_->ActivePanel(), 1);
  Queue({KeyStep(KC_HOME), Step{TConsoleEvent::kWheel, -1, 0, 0, 0}});
  Settle();
  // From Home the wheel moves three entries. min keeps the expectation within beta's list when it
  // has fewer than four entries.
  EXPECT_EQ(Right().CurrentIndex(), std::min(3, Right().entries.Count() - 1));
}

// The prompt and the title name the directory a typed command runs in,
// also right after a mouse action, before any key.
TEST_F(PanelKeys, ThePromptAndTheTitleFollowTheMouse) {
  // The cases run one after another without a restart, and each starts from the state the previous
  // one left.
  Start();
  const int other = PanelLayout(Left()).width + 5;
  const struct {
    const char* name;
    std::vector<Step> steps;
    int active;
    std::wstring directory;
  } cases[] = {
      {"a click in the other panel", {PressStep(1, other, 5), ReleaseStep(1, other, 5)}, 1, Tree("/beta")},
      {"a double click on a directory", {Step{TConsoleEvent::kDoubleClick, 1, 0, other, 3}}, 1, Tree("/beta/inner")},
      {"a double click on .. of the other panel",
       {PressStep(1, 3, 2), ReleaseStep(1, 3, 2), Step{TConsoleEvent::kDoubleClick, 1, 0, 3, 2}}, 0,
       Tree("").substr(0, Tree("").rfind(L'/'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Queue(c.steps);
    Settle();
    EXPECT_EQ(app_->ActivePanel(), c.active);
    EXPECT_EQ(TrimmedRow(23), c.directory + L">");
    // The window title is compared with the same directory as the prompt.
    EXPECT_EQ(std::wstring(device_->title.c_str()), c.directory);
  }
}

// The history keys of the main loop. The history file is the one in the
// user's data directory, which for these tests lies in a temporary home.
class HistoryKeys : public PanelKeys {
 protected:
  void SetUp() override {
    PanelKeys::SetUp();
    // Clearing the directory history at start keeps one test's visits out of another's lists.
    DirectoryHistory().Clear();
  }
  void TearDown() override {
    History().Clear();
    DirectoryHistory().Clear();
    PanelKeys::TearDown();
  }
  // The command history lives in the user data file "hst", so these tests read and write it
  // directly.
  std::string HistoryPath() const { return ToUtf8(UserDataFile("hst")).c_str(); }
  // The history is written in binary with truncation, so the file holds exactly the bytes given,
  // \r\n included.
  void WriteHistory(const std::string& bytes) const {
    std::ofstream out(HistoryPath(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string ReadHistory() const {
    std::ifstream in(HistoryPath(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::wstring CommandLineText() const {
    const Westring& text = app_->GetCommandLine().Text();
    return std::wstring(text.c_str(), size_t(text.Length()));
  }
  std::wstring Newest() {
    WestringStore& commands = History().Commands();
    return commands.Count() > 0 ? commands.Last()->c_str() : L"";
  }
};

// Typed makes one key step for each byte of text.
std::vector<Step> Typed(const char* text) {
  std::vector<Step> steps;
  for (; *text; ++text) steps.push_back(KeyStep(KeyCode(static_cast<unsigned char>(*text))));
  return steps;
}
// a is taken by value, so the left operand is copied and extended, and the caller's vector is left
// as it was.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The commands are listed oldest first, so the newest is "vi notes" and the one before it is "less
// x".
const char kFourCommands[] = "make\r\nls -l\r\nless x\r\nvi notes\r\n";
constexpr KeyCode kCtrlE = 0x05, kCtrlX = 0x18, kAltF8 = 0x1006F, kAltEnter = 0x1001C;

TEST_F(HistoryKeys, RecallAndCompletionOnTheCommandLine) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::wstring text;
    int cursor;
  } const cases[] = {
      {"Ctrl+E recalls the newest", {KeyStep(kCtrlE, kShiftCtrl)}, L"vi notes", 8},
      {"Ctrl+Up goes further back", {KeyStep(KC_CTRL_UP, kShiftCtrl), KeyStep(KC_CTRL_UP, kShiftCtrl)}, L"less x", 6},
      {"Ctrl+X comes forward again",
       {KeyStep(kCtrlE, kShiftCtrl), KeyStep(kCtrlE, kShiftCtrl), KeyStep(kCtrlX, kShiftCtrl)}, L"vi notes", 8},
      {"Ctrl+Down past the newest empties the line",
       {KeyStep(kCtrlE, kShiftCtrl), KeyStep(KC_CTRL_DOWN, kShiftCtrl)}, L"", 0},
      {"Ctrl+Enter completes the word before the cursor", Typed("l") + std::vector<Step>{KeyStep(0x0A, kShiftCtrl)},
       L"less x", 1},
      {"pressed again it takes the next older one",
       Typed("l") + std::vector<Step>{KeyStep(0x0A, kShiftCtrl), KeyStep(0x0A, kShiftCtrl)}, L"ls -l", 1},
      {"with Shift it goes the other way",
       Typed("l") + std::vector<Step>{KeyStep(0x0A, kShiftCtrl | kShiftShift)}, L"ls -l", 1},
      {"Ctrl+Shift+Enter", Typed("l") + std::vector<Step>{KeyStep(0x3001C, kShiftCtrl | kShiftShift)}, L"ls -l", 1},
      {"Ctrl+Shift+J", Typed("l") + std::vector<Step>{KeyStep(0x2000A, kShiftCtrl | kShiftShift)}, L"ls -l", 1},
      {"nothing after a blank", Typed("ls ") + std::vector<Step>{KeyStep(0x0A, kShiftCtrl)}, L"ls ", 3},
      {"Alt+F8 and Ctrl+Enter put a command on the line",
       {KeyStep(kAltF8, kShiftAlt), KeyStep(KC_UP), KeyStep(0x0A, kShiftCtrl)}, L"less x", 6},
      {"the Commands menu opens the same list", {KeyStep(KC_F9), KeyStep('c'), KeyStep('h'), KeyStep(0x0A, kShiftCtrl)},
       L"vi notes", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The history is rewritten for every case because each case checks that the file is unchanged.
    WriteHistory(kFourCommands);
    Start();
    Queue(c.steps);
    Settle();
    EXPECT_EQ(CommandLineText(), c.text);
    EXPECT_EQ(app_->GetCommandLine().Cursor(), c.cursor);
    std::wstring shown = Tree() + L">" + c.text;
    // Trailing blanks are trimmed here as TrimmedRow trims them, so the "ls " case compares equal.
    shown.erase(shown.find_last_not_of(L' ') + 1);
    EXPECT_EQ(TrimmedRow(23), shown);
    // None of these runs anything.
    EXPECT_EQ(ReadHistory(), kFourCommands);
  }
}

TEST_F(HistoryKeys, CommandsThatRunGoToTheHistory) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::wstring newest;
    std::string appended;
  } const cases[] = {
      {"Enter on a typed command", Typed("echo hi") + std::vector<Step>{KeyStep(KC_ENTER)}, L"echo hi",
       "echo hi\r\n"},
      {"Alt+Enter on a typed command", Typed("  top") + std::vector<Step>{KeyStep(kAltEnter, kShiftAlt)}, L"top",
       "top\r\n"},
      {"a recalled command runs again", {KeyStep(kCtrlE, kShiftCtrl), KeyStep(kCtrlE, kShiftCtrl), KeyStep(KC_ENTER)},
       L"less x", "less x\r\n"},
      {"Enter in the Command History", {KeyStep(kAltF8, kShiftAlt), KeyStep(KC_HOME), KeyStep(KC_ENTER)}, L"make",
       "make\r\n"},
      {"Alt+Enter in the Command History", {KeyStep(kAltF8, kShiftAlt), KeyStep(kAltEnter, kShiftAlt)}, L"vi notes",
       "vi notes\r\n"},
      {"Esc in the Command History", {KeyStep(kAltF8, kShiftAlt), KeyStep(KC_ESC)}, L"vi notes", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHistory(kFourCommands);
    Start();
    Queue(c.steps);
    Settle();
    // Whichever way a command is run or the list left, the command line ends empty and the panel
    // directory stays the tree.
    EXPECT_EQ(CommandLineText(), L"");
    EXPECT_EQ(Newest(), c.newest);
    EXPECT_EQ(ReadHistory(), kFourCommands + c.appended);
    EXPECT_EQ(Dir(Left()), Tree());
  }
}

// The panels' prompt row and the key bar cover the last two lines of the
// screen under the panels. Every line a command prints ends above them:
// seen with the panels off (Ctrl+O), and so in the scroll-back viewer,
// which shows the screen down to the line above the prompt row.
TEST_F(HistoryKeys, EveryLineACommandPrintsStaysInSight) {
  const struct {
    const char* command;
    const wchar_t* before;  // the line above the last one, or null
    const wchar_t* last;
  } cases[] = {
      {"printf 'first\\nLASTLINE\\n'", L"first", L"LASTLINE"},
      {"printf 'no line end'", nullptr, L"no line end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Start();
    // Keys queued while the command runs would go to it.
    Queue(Typed(c.command) + std::vector<Step>{KeyStep(KC_ENTER)});
    Settle();
    Queue({KeyStep(0x0F, kShiftCtrl)});
    Settle();
    // The search goes up from the bottom row. ASSERT_GE proves the line was found and that row - 1
    // is valid to read.
    int row = console_.Lines() - 1;
    while (row >= 0 && TrimmedRow(row) != c.last) --row;
    ASSERT_GE(row, 1);
    // Lines() - 3 is the lowest row above the prompt row and the key bar.
    EXPECT_LE(row, console_.Lines() - 3);
    if (c.before) {
      EXPECT_EQ(TrimmedRow(row - 1), c.before);
    }
    // Ctrl+O again brings the panels back before the next case.
    Queue({KeyStep(0x0F, kShiftCtrl)});
    Settle();
  }
}

TEST_F(HistoryKeys, StartUpReadsTheHistoryWithinMaxHist) {
  WriteSettings("MaxHist=2\n");
  WriteHistory("c1\r\nc2\r\nc3\r\nc4\r\nc5\r\n");
  Start();
  // With MaxHist=2 start-up keeps only the last two commands and rewrites the file to hold them.
  EXPECT_EQ(ReadHistory(), "c4\r\nc5\r\n");
  // Three recalls stop at the oldest kept command: after c5 and c4 there is nothing older, so "c4"
  // stays.
  Queue({KeyStep(kCtrlE, kShiftCtrl), KeyStep(kCtrlE, kShiftCtrl), KeyStep(kCtrlE, kShiftCtrl)});
  Settle();
  EXPECT_EQ(CommandLineText(), L"c4");
}

TEST_F(HistoryKeys, DirectoryHistoryChangesTheActivePanel) {
  WriteHistory("");
  Start();
  // "..", alpha: the tree is left for alpha and remembered.
  Queue({KeyStep(KC_DOWN), KeyStep(KC_ENTER)});
  Settle();
  ASSERT_EQ(Dir(Left()), Tree("/alpha"));
  // Entering alpha recorded the tree, so Enter on the list's selected entry goes back to it.
  Queue({KeyStep(0x1002B, kShiftAlt), KeyStep(KC_ENTER)});
  Settle();
  EXPECT_EQ(Dir(Left()), Tree());
  // alpha is the newest now; Alt+Shift+F8 is the same list.
  Queue({KeyStep(0x3006F, kShiftAlt | kShiftShift), KeyStep(KC_ENTER)});
  Settle();
  EXPECT_EQ(Dir(Left()), Tree("/alpha"));
  // And so is the Commands menu's Directory History; Esc changes nothing.
  Queue({KeyStep(KC_F9), KeyStep('c'), KeyStep('i'), KeyStep(KC_ESC)});
  Settle();
  EXPECT_EQ(Dir(Left()), Tree("/alpha"));
  Queue({KeyStep(KC_F9), KeyStep('c'), KeyStep('i'), KeyStep(KC_ENTER)});
  Settle();
  EXPECT_EQ(Dir(Left()), Tree());
  // The right panel changes when it is the active one.
  Queue({KeyStep(KC_TAB), KeyStep(0x1002B, kShiftAlt), KeyStep(KC_ENTER)});
  Settle();
  EXPECT_EQ(app_->ActivePanel(), 1);
  EXPECT_EQ(Dir(Right()), Tree("/alpha"));
  EXPECT_EQ(Dir(Left()), Tree());
}

TEST_F(HistoryKeys, ADirectoryThatIsGoneIsReported) {
  WriteHistory("");
  Start();
  DirectoryHistory().Record(Westring((tree_ + "/gone").c_str()));
  bool reported = false;
  SetIdleHook([&] {
    if (ScreenHas(L"Invalid Directory")) reported = true;
  });
  // The first Enter picks the recorded gone directory and the second dismisses the report. The
  // panel then stays where it was.
  Queue({KeyStep(0x1002B, kShiftAlt), KeyStep(KC_ENTER), KeyStep(KC_ENTER)});
  Settle();
  SetIdleHook(nullptr);
  EXPECT_TRUE(reported);
  EXPECT_EQ(Dir(Left()), Tree());
  EXPECT_FALSE(ScreenHas(L"Invalid Directory"));
}

TEST_F(HistoryKeys, DialogFieldsPickFromTheirHistory) {
  // Each line carries the field-list number 4 before its text, and the StringField below is made
  // with the same 4.
  WriteHistory("4\x19" "first\r\n4\x19" "second\r\n");
  Start();
  Westring text(L"typed");
  Dialog dialog(-1, -1, 40, 6, 0x70);
  StringField* field = dialog.Add<StringField>(1, 1, kNewGroup, &text, 20, 100, 4);
  Queue({KeyStep(0x100A0, kShiftAlt), KeyStep(KC_UP), KeyStep(KC_ENTER)});
  dialog.Run(0);
  EXPECT_EQ(std::wstring(field->Text().c_str()), L"first");
  // Committed, the entry becomes the newest of its list and a file line.
  dialog.CommitAll();
  EXPECT_EQ(std::wstring(History().Field(4)->Last()->c_str()), L"first");
  // Committing appends a new line rather than rewriting the file, so "first" now appears twice in
  // it.
  EXPECT_EQ(ReadHistory(), "4\x19" "first\r\n4\x19" "second\r\n4\x19" "first\r\n");
}
