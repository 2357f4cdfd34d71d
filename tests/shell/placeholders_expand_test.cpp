// Command placeholders expanded for two panels over real directories:
// every code, the marker setting, the modes, tagged lists and their limit,
// list files, the typed text, environment references, and hostile file
// names checked by what the shell itself makes of the result.

#include "shell/placeholders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/usermenu/command_test_support.h"

namespace {

// A name that would run a command or split into words if it reached the
// shell unquoted.
const std::wstring kHostile = L"it's $(touch pwned);`id` \"x\" & y.txt";

// Fixture with two panels over real directories. The left panel holds names with a space, no
// extension, a leading dot, two dots, the hostile name and a subdirectory. The right panel holds
// two files. The cursor starts on "b c.txt" on the left and on "other file.c" on the right, which
// is what the tables below expect for the current file.
class PlaceholderTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    for (const char* name : {"a.txt", "b c.txt", "noext", ".profile", "archive.tar.gz"}) leftDir_.File(name);
    leftDir_.File(Utf8(kHostile));
    leftDir_.Dir("sub dir");
    rightDir_.File("other file.c");
    rightDir_.File("second.c");
    ReadPanels();
    CursorOn(left_, L"b c.txt");
    CursorOn(right_, L"other file.c");
    // One variable is set and one is surely unset, so the environment test can tell expanded
    // references from ones that are kept as written.
    ProcessEnvironment().Set(Estring("VKL_PLACE_HOME"), Estring("/home/tester"));
    ProcessEnvironment().Remove(Estring("VKL_PLACE_UNSET"));
  }

  // Full path of a name in the left directory joined with one slash, or the directory alone for an
  // empty name; R does the same for the right directory.
  std::wstring L(const std::wstring& name = L"") const {
    return std::wstring(leftDir_.Wide().c_str()) + (name.empty() ? L"" : L"/" + name);
  }
  std::wstring R(const std::wstring& name = L"") const {
    return std::wstring(rightDir_.Wide().c_str()) + (name.empty() ? L"" : L"/" + name);
  }
  // The single-quoted form a shell reads back as text.
  static std::wstring Q(const std::wstring& text) {
    std::wstring quoted = L"'";
    // Each single quote becomes '\'' (close the quote, add an escaped quote, reopen), so "it's"
    // turns into 'it'\''s'.
    for (wchar_t c : text) quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
    return quoted + L"'";
  }

  // Expands a copy of the template with side 0 (left) as this panel. A null file means the panel's
  // current file is used. The return code is written to result only when a pointer is given.
  std::wstring Expand(const std::wstring& templ, int mode = kPlaceholderRun, const std::wstring* file = nullptr,
                      int* result = nullptr, int active = 0, TPlaceholderReport* report = nullptr) {
    Westring text(templ.c_str());
    Westring given(file ? file->c_str() : L"");
    // The given name is passed only when the caller supplied one, so an empty string is never
    // taken for a file name.
    const int r = ExpandPlaceholders(text, file ? &given : nullptr, left_, right_, active, mode, report);
    if (result) *result = r;
    return std::wstring(text.c_str());
  }
};

TEST_F(PlaceholderTest, EveryCodeForTheCurrentFileAndBothPanels) {
  const struct {
    std::wstring templ;
    std::wstring expected;
  } cases[] = {
      {L"!!", L"!"},
      {L"a!!b", L"a!b"},
      {L"cat !f", L"cat " + Q(L(L"b c.txt"))},
      {L"!F", Q(R(L"other file.c"))},
      {L"!p", Q(L())},
      {L"!P", Q(R())},
      {L"!s", Q(L() + L"/")},
      {L"!S", Q(R() + L"/")},
      {L"!x.o", Q(L"b c") + L".o"},
      {L"!l", Q(L"b c.txt")},
      {L"!lf", Q(L(L"b c.txt"))},
      {L"[!L]", L"[]"},
      {L"!tf", Q(L(L"b c.txt"))},
      {L"!n", L""},
      // Any other character: the name, and the character stays.
      {L"!.", Q(L"b c.txt") + L"."},
      {L"!", Q(L"b c.txt")},
      {L"!-!=", Q(L"b c.txt") + L"-" + Q(L"b c.txt") + L"="},
      // A side mark makes that panel "this" one.
      {L"!>f", Q(R(L"other file.c"))},
      {L"!>p", Q(R())},
      {L"!>P", Q(L())},
      {L"!<F", Q(R(L"other file.c"))},
      // Not followed by a code: "<" is ordinary text after the name.
      {L"!<<", Q(L"b c.txt") + L"<<"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.templ));
    // -9 is no result code, so a call that left it untouched fails the check below.
    int result = -9;
    EXPECT_EQ(Expand(c.templ, kPlaceholderRun, nullptr, &result), c.expected);
    // Any template containing "!t" (including "!tf") reports kPlaceholdersPerFile; every other row
    // reports kPlaceholdersExpanded.
    EXPECT_EQ(result, c.templ.find(L"!t") != std::wstring::npos ? kPlaceholdersPerFile : kPlaceholdersExpanded);
  }
}

// The caller's file replaces the cursor's file. !x removes only the last extension, so
// "archive.tar.gz" gives 'archive.tar'.
TEST_F(PlaceholderTest, ExtensionsAndTheFileTheCallerPasses) {
  const struct {
    std::wstring file;
    std::wstring templ;
    std::wstring expected;
  } cases[] = {
      {L"archive.tar.gz", L"!x", Q(L"archive.tar")},
      {L"noext", L"!x", Q(L"noext")},
      {L".profile", L"!x", Q(L".profile")},  // a leading dot starts no extension
      {L"a.txt", L"!t", Q(L"a.txt")},
      {L"a.txt", L"!tf", Q(L(L"a.txt"))},
      {L"a.txt", L"!tx", Q(L"a")},
      {L"a.txt", L"!tfx", Q(L(L"a"))},
      {L"a.txt", L"!f", Q(L(L"a.txt"))},
      // An absolute path is its own full path (File find passes those).
      {L"/elsewhere/x.y", L"!f !t !tx", Q(L"/elsewhere/x.y") + L" " + Q(L"x.y") + L" " + Q(L"x")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.file + L" " + c.templ));
    EXPECT_EQ(Expand(c.templ, kPlaceholderRun, &c.file), c.expected);
  }
}

TEST_F(PlaceholderTest, TheMarkerIsTheCmdCharSetting) {
  // With the marker set to '%', "%f" expands, "!f" is plain text and "%%" collapses to one '%'.
  g_settings.cmdChar = '%';
  EXPECT_EQ(Expand(L"cat %f !f %%"), L"cat " + Q(L(L"b c.txt")) + L" !f %");
}

// kPlaceholderAppendFile adds a space and the quoted current name only to a template with no
// placeholder in it; "view !f --x" gets nothing appended.
TEST_F(PlaceholderTest, ModeOneAppendsTheFileToATemplateWithoutMarker) {
  EXPECT_EQ(Expand(L"xdg-open", kPlaceholderAppendFile), L"xdg-open " + Q(L"b c.txt"));
  EXPECT_EQ(Expand(L"view !f --x", kPlaceholderAppendFile), L"view " + Q(L(L"b c.txt")) + L" --x");
  // Mode 0 leaves such a template alone.
  EXPECT_EQ(Expand(L"xdg-open", kPlaceholderRun), L"xdg-open");
}

// In kPlaceholderExamine mode only the result code matters: !i, !@ and !l are recognised but not
// carried out. "!!t" is an escaped marker followed by a plain 't', so it has no per-file code.
TEST_F(PlaceholderTest, ExaminingOnlyTellsAboutThePerFileCode) {
  Tag(left_, {L"a.txt", L"noext"});
  const struct {
    std::wstring templ;
    int result;
  } cases[] = {
      {L"echo !f", kPlaceholdersExpanded},
      {L"echo !t", kPlaceholdersPerFile},
      {L"echo !tfx", kPlaceholdersPerFile},
      {L"echo !i\"Never asked:\" !@ !l", kPlaceholdersExpanded},
      {L"echo !!t", kPlaceholdersExpanded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.templ));
    int result = -9;
    Expand(c.templ, kPlaceholderExamine, nullptr, &result);
    EXPECT_EQ(result, c.result);
  }
  // No prompt opened (none could be answered), no tag taken.
  EXPECT_EQ(TaggedNames(left_), (std::vector<std::wstring>{L"a.txt", L"noext"}));
}

// Each form must come back from the shell as exactly one word equal to the name or path. If a
// command substitution had run, a file named "pwned" would exist afterwards.
TEST_F(PlaceholderTest, HostileNamesReachTheProgramAsOneArgumentEach) {
  CursorOn(left_, kHostile);
  const std::string full = Utf8(L(kHostile));
  for (const std::wstring templ : {L"!f", L"!l", L"!lf", L"!t", L"!x"}) {
    SCOPED_TRACE(Utf8(templ));
    const std::vector<std::string> words = ShellWords(Utf8(Expand(templ)));
    ASSERT_EQ(words.size(), 1u);
    // !x drops ".txt"; !f and !lf give the full path; !l and !t give the bare name.
    EXPECT_EQ(words[0], templ == L"!x" ? Utf8(std::wstring(L"it's $(touch pwned);`id` \"x\" & y"))
                        : templ == L"!lf" || templ == L"!f" ? full
                                                            : Utf8(kHostile));
  }
  EXPECT_FALSE(PathExists("pwned"));
}

// Bare names starting with '-' must come out with a "./" prefix so a program cannot read them as
// options; full paths already start with the directory.
TEST_F(PlaceholderTest, ANameWithALeadingDashIsNoOption) {
  leftDir_.File("-rf *.txt");
  leftDir_.File("-\n-n");
  ReadPanels();
  struct Case {
    std::wstring name, templ, word;
  } const cases[] = {
      {L"-rf *.txt", L"!l", L"./-rf *.txt"},
      {L"-rf *.txt", L"!x", L"./-rf *"},
      {L"-rf *.txt", L"!t", L"./-rf *.txt"},
      {L"-rf *.txt", L"!", L"./-rf *.txt"},
      {L"-rf *.txt", L"!f", L"/-rf *.txt"},
      {L"-rf *.txt", L"!tfx", L"/-rf *"},
      {L"-\n-n", L"!l", L"./-\n-n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.name + L" " + c.templ));
    CursorOn(left_, c.name);
    const std::vector<std::string> words = ShellWords(Utf8(Expand(c.templ)));
    ASSERT_EQ(words.size(), 1u);
    // A word starting with '/' is a path under the left directory, so L() is put in front of it.
    EXPECT_EQ(words[0], Utf8(c.word[0] == L'/' ? L() + c.word : c.word));
  }
  // Tagged, in a list and in a list file.
  Tag(left_, {L"-rf *.txt", L"a.txt"});
  // In a list file the dashed name also gets "./", and each line ends in "\r\n".
  const std::wstring listFile = Expand(L"!@");
  EXPECT_EQ(ReadFile(ShellWords(Utf8(listFile))[0]), Utf8(Q(L"./-rf *.txt") + L"\r\n" + Q(L"a.txt") + L"\r\n"));
  EXPECT_EQ(ShellWords(Utf8(Expand(L"rm !l"))), (std::vector<std::string>{"rm", "./-rf *.txt", "a.txt"}));
  // Deletes the list file that !@ left behind.
  RemoveKeptTemporaries();
}

// !lf puts every tagged name of this panel into one command and takes their tags. The report says
// tags were taken and nothing was cut.
TEST_F(PlaceholderTest, TaggedFilesMakeOneCommandAndLoseTheirTags) {
  Tag(left_, {L"a.txt", L"b c.txt", kHostile});
  TPlaceholderReport report;
  const std::wstring command = Expand(L"cp !lf !S", kPlaceholderRun, nullptr, nullptr, 0, &report);
  // Panel order is name order: "a.txt", "b c.txt", "it's...".
  EXPECT_EQ(ShellWords(Utf8(command.substr(3))),
            (std::vector<std::string>{Utf8(L(L"a.txt")), Utf8(L(L"b c.txt")), Utf8(L(kHostile)), Utf8(R() + L"/")}));
  EXPECT_TRUE(TaggedNames(left_).empty());
  EXPECT_TRUE(report.listTookTags);
  EXPECT_FALSE(report.listCut);
  // Each of these entries still holds tagMark 1, even though TaggedNames now reports none.
  for (const std::wstring name : {L"a.txt", L"b c.txt"}) EXPECT_EQ(left_.entries.At(IndexOf(left_, name))->tagMark, 1);
  // With the tags gone, !l is the current file again.
  EXPECT_EQ(Expand(L"!l"), Q(L"b c.txt"));
}

TEST_F(PlaceholderTest, TheOtherPanelsTaggedFiles) {
  Tag(right_, {L"other file.c", L"second.c"});
  EXPECT_EQ(Expand(L"diff !L"), L"diff " + Q(R(L"other file.c")) + L" " + Q(R(L"second.c")));
  EXPECT_TRUE(TaggedNames(right_).empty());
  // Tagged files count only when running.
  Tag(right_, {L"second.c"});
  // In append mode tagged files are ignored: !L yields nothing and !l falls back to the current
  // file.
  EXPECT_EQ(Expand(L"[!L]", kPlaceholderAppendFile), L"[]");
  Tag(left_, {L"a.txt"});
  EXPECT_EQ(Expand(L"!l", kPlaceholderAppendFile), Q(L"b c.txt"));
}

// Sixty long names cannot fit in kPlaceholderCommandLimit. Each expansion takes as many as fit,
// sets listCut and leaves the rest tagged. Repeating until listCut is false must yield every name
// once, in panel order.
TEST_F(PlaceholderTest, LongListsStopAtTheCommandLimitAndLeaveTheRestTagged) {
  leftDir_.Remove("a.txt");
  std::vector<std::wstring> names;
  for (int i = 0; i < 60; ++i) {
    wchar_t name[64];
    // Zero-padded numbers make name order match creation order, so seen can be compared with names
    // directly.
    swprintf(name, 64, L"a-rather-long-file-name-number-%03d.dat", i);
    names.push_back(name);
    leftDir_.File(Utf8(std::wstring(name)));
  }
  ReadPanels();
  for (const std::wstring& name : names) Tag(left_, {name});

  std::vector<std::wstring> seen;
  int runs = 0;
  for (;;) {
    TPlaceholderReport report;
    const std::wstring command = Expand(L"echo !l end", kPlaceholderRun, nullptr, nullptr, 0, &report);
    ++runs;
    EXPECT_LE(command.size(), size_t(kPlaceholderCommandLimit));
    // substr(5) skips "echo ".
    for (const std::string& word : ShellWords(Utf8(command.substr(5)))) seen.push_back(WideOf(word).c_str());
    seen.pop_back();  // "end"
    if (!report.listCut) break;
    ASSERT_TRUE(report.listTookTags);
    // Stops the loop if tags were never used up.
    ASSERT_LT(runs, 10);
  }
  EXPECT_GT(runs, 1);
  EXPECT_EQ(seen, names);  // each once, in panel order
  EXPECT_TRUE(TaggedNames(left_).empty());
}

// A name containing a newline cannot be stored one-per-line. It is left out of the list and
// reported in one message that mentions "line break"; messagesExpected_ allows that message.
TEST_F(PlaceholderTest, ListFileHoldsOneQuotedNamePerLine) {
  leftDir_.File("line\nbreak.txt");
  ReadPanels();
  Tag(left_, {L"a.txt", kHostile, L"line\nbreak.txt"});
  messagesExpected_ = true;
  const std::wstring command = Expand(L"xargs -a !@");
  ASSERT_EQ(command.rfind(L"xargs -a '", 0), 0u);
  // substr(9) starts at the opening quote after "xargs -a ".
  const std::vector<std::string> words = ShellWords(Utf8(command.substr(9)));
  ASSERT_EQ(words.size(), 1u);
  const std::string list = ReadFile(words[0]);
  EXPECT_EQ(list, Utf8(Q(L"a.txt") + L"\r\n" + Q(kHostile) + L"\r\n"));
  // What is in the list reads back as the names (line ends aside).
  std::string items = list;
  // Line ends become spaces so the whole list splits the way a shell would read it.
  for (size_t at; (at = items.find("\r\n")) != std::string::npos;) items.replace(at, 2, " ");
  EXPECT_EQ(ShellWords(items), (std::vector<std::string>{"a.txt", Utf8(kHostile)}));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("line break"), std::string::npos);
  // A list does not take the tags.
  EXPECT_EQ(TaggedNames(left_).size(), 3u);
  RemoveKeptTemporaries();
  EXPECT_FALSE(PathExists(words[0]));
}

// Keys are queued before Drive runs the expansion, which answers the !i prompt with them. The
// typed text must arrive as one quoted word; Esc must give kPlaceholdersCancelled.
TEST_F(PlaceholderTest, TypedTextIsQuotedAndEscCancels) {
  Type(L"$(touch pwned) it's");
  Key(KC_ENTER);
  const std::wstring command = Drive([&] { return Expand(L"grep -e !i\"Search for:\" !f"); });
  EXPECT_EQ(ShellWords(Utf8(command.substr(5))),
            (std::vector<std::string>{"-e", "$(touch pwned) it's", Utf8(L(L"b c.txt"))}));

  Type(L"abc");
  Key(KC_ESC);
  int result = 0;
  Drive([&] { return Expand(L"echo !i", kPlaceholderRun, nullptr, &result); });
  EXPECT_EQ(result, kPlaceholdersCancelled);
}

TEST_F(PlaceholderTest, TheQuestionShowsItsPromptOverTheField) {
  std::vector<std::wstring> shown;
  // Keeps the first screen seen while the prompt waits for its key.
  SetIdleHook([&] {
    if (shown.empty()) shown = Screen();
  });
  Key(KC_ENTER);
  Drive([&] { return Expand(L"echo !i\"Archive name:\""); });
  Key(KC_ENTER);
  std::vector<std::wstring> plain;
  SetIdleHook([&] {
    if (plain.empty()) plain = Screen();
  });
  Drive([&] { return Expand(L"echo !i"); });
  SetIdleHook(nullptr);

  // 13 characters of prompt are less than 20: a window of 24 columns, 5 lines.
  auto find = [](const std::vector<std::wstring>& screen, const std::wstring& text, int& line) {
    for (line = 0; line < int(screen.size()); ++line) {
      const size_t at = screen[size_t(line)].find(text);
      if (at != std::wstring::npos) return int(at);
    }
    return -1;
  };
  int line = 0;
  const int column = find(shown, L"Archive name:", line);
  ASSERT_GE(column, 0);
  // The top-left corner sits one line above the prompt and two columns to its left. The top-right
  // corner is 23 columns further, making 24 columns; the bottom-left corner four lines lower gives
  // 5 lines.
  EXPECT_EQ(shown[size_t(line - 1)][size_t(column - 2)], L'╔');
  EXPECT_EQ(shown[size_t(line - 1)][size_t(column - 2 + 23)], L'╗');
  EXPECT_EQ(shown[size_t(line + 3)][size_t(column - 2)], L'╚');
  // Without a prompt text the field is shown with "?".
  const int plainColumn = find(plain, L"?", line);
  ASSERT_GE(plainColumn, 0);
}

// $NAME references are replaced only in the template's own text. Unset names, "$$" and a lone "$"
// stay as written, and names inserted by codes are never expanded. A second '$' ends a name: the
// second row expects "/home/testerx".
TEST_F(PlaceholderTest, EnvironmentReferencesOnlyInTheTemplatesOwnText) {
  leftDir_.File("$VKL_PLACE_HOME");
  ReadPanels();
  CursorOn(left_, L"$VKL_PLACE_HOME");
  const struct {
    std::wstring templ;
    std::wstring expected;
  } cases[] = {
      {L"ls $VKL_PLACE_HOME/bin", L"ls /home/tester/bin"},
      {L"ls $VKL_PLACE_HOME$x", L"ls /home/testerx"},
      {L"ls $VKL_PLACE_UNSET/bin", L"ls $VKL_PLACE_UNSET/bin"},
      {L"echo $$ $", L"echo $$ $"},
      // The file's name is never taken for a reference.
      {L"cat !f", L"cat " + Q(L(L"$VKL_PLACE_HOME"))},
      {L"$VKL_PLACE_HOME/!l", L"/home/tester/" + Q(L"$VKL_PLACE_HOME")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.templ));
    EXPECT_EQ(Expand(c.templ), c.expected);
  }
}

// Names are left unquoted for "$view", "$EDIT", "cd" and "set". "$viewer" and "cdrecord" still get
// quotes, so only the whole leading word counts.
TEST_F(PlaceholderTest, CommandsTheProgramRunsItselfGetPlainNames) {
  EXPECT_EQ(Expand(L"$view !f"), L"$view " + L(L"b c.txt"));
  EXPECT_EQ(Expand(L"$EDIT !f"), L"$EDIT " + L(L"b c.txt"));
  EXPECT_EQ(Expand(L"$viewer !f"), L"$viewer " + Q(L(L"b c.txt")));
  EXPECT_EQ(Expand(L"cd !P"), L"cd " + R());
  EXPECT_EQ(Expand(L"set F=!f"), L"set F=" + L(L"b c.txt"));
  EXPECT_EQ(Expand(L"cdrecord !f"), L"cdrecord " + Q(L(L"b c.txt")));
}

// A panel with no entries and only a directory: !f gives its directory and !x gives an empty
// quoted word.
TEST_F(PlaceholderTest, AnEmptyPanelNamesNothingButItsDirectory) {
  Panel empty;
  empty.directory = rightDir_.Wide();
  Westring text(L"[!f][!x]");
  ExpandPlaceholders(text, nullptr, empty, right_, 0, kPlaceholderRun);
  EXPECT_EQ(std::wstring(text.c_str()), L"[" + Q(R()) + L"][" + Q(L"") + L"]");
}

}  // namespace
