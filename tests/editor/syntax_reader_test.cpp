// Reading syntax.ini: which sections apply to a file, what each directive
// adds (seen through the colours of a probe line), and the damage that is
// reported with its line.

#include <sys/stat.h>

#include <cerrno>

#include "editor/syntax_loader.h"
#include "tests/editor/syntax_test_support.h"

namespace {

// One directive case: rules read after the legend and a probe line whose colours show what the
// directive added.
struct Construct {
  const char* name;
  const char* rules;  // after the legend
  const wchar_t* probe;
  const char* colours;
};

class SyntaxReaderTest : public SyntaxTest {};

TEST_F(SyntaxReaderTest, EachDirectiveColoursWhatItDescribes) {
  // In "a line ending in a backslash goes on", the backslash joins the else line to the word list,
  // so both words are keywords; in "symbols may hold a colon", the value after the second colon is
  // ':;', so the colon itself is a symbol.
  const Construct kCases[] = {
      {"words", "[C:*.c]\nwords:K:if else\n", L"if x else", "KK...KKKK"},
      {"words are case-sensitive", "[C:*.c]\nwords:K:if\n", L"if IF If", "KK......"},
      {"words/i", "[C:*.c]\nwords/i:K:if\n", L"if IF If", "KK.KK.KK"},
      {"symbols", "[C:*.c]\nsymbols:O:+-\n", L"a+b-c*d", ".O.O..."},
      {"symbols may hold a colon", "[C:*.c]\nsymbols:O::;\n", L"a:b;c", ".O.O."},
      {"number", "[C:*.c]\nnumber:N\n", L"x 42 0x1F y2", "..NN.NNNN..."},
      {"number with an empty value field", "[C:*.c]\nnumber:N:\n", L"7", "N"},
      {"linecomment", "[C:*.c]\nlinecomment:C://\n", L"a // b", "..CCCC"},
      {"linecomment/i", "[B:*.c]\nlinecomment/i:C:rem\n", L"x REM y", "..CCCCC"},
      {"blockcomment", "[C:*.c]\nblockcomment:C:/*:*/\n", L"a /* b */ c", "..CCCCCCC.."},
      {"string", "[C:*.c]\nstring:S:\":\"\n", L"a \"b\" c", "..SSS.."},
      // A final backslash joins the next line: doubled, before an empty line,
      // it stays one backslash.
      {"string with its own escape", "[C:*.c]\nstring:S:\":\":\\\\\n\n", L"\"\\\"\" x", "SSSS.."},
      {"string whose final backslash took the next line", "[C:*.c]\nstring:S:\":\":\\\nnumber:N\n",
       L"\"\\\"\" 1", "SSSSSS"},
      {"escape before string", "[C:*.c]\nescape:\\:\nstring:S:\":\"\n", L"\"a\\\"b\" x", "SSSSSS.."},
      {"string without escape", "[C:*.c]\nstring:S:':'\n", L"'a\\' x", "SSSS.."},
      {"state", "[C:*.c]\nstate:P:tag:<:>\n", L"a <b c> d", "..PPPPP.."},
      {"state/w", "[C:*.c]\nstate/w:V:var:$:\n", L"$abc def", "VVVV...."},
      {"state/l", "[C:*.c]\nstate/l:P:pre:#:\n", L"#x y", "PPPP"},
      {"wordchars", "[C:*.c]\nwordchars:_\nwords:K:a_b\n", L"a_b a", "KKK.."},
      {"without wordchars the underscore splits", "[C:*.c]\nwords:K:a_b\n", L"a_b", "..."},
      {"statechange push", "[C:*.c]\nstate:P:inner:{{:}}\nstatechange:O:=>:push:inner\n", L"a=>b}}c",
       ".OOPPP."},
      {"statechange with an escaped colon",
       "[C:*.c]\nstate:P:inner:{{:}}\nstatechange:O:\\:\\::push:inner\n", L"a::b}}c", ".OOPPP."},
      {"colour class defined after use", "[C:*.c]\nwords:Late:if\n[Colour Classes]\nLate:31\n", L"if", "KK"},
      {"colour number of a whole attribute", "[C:*.c]\nwords:28:if\n", L"if", "PP"},
      {"colour number of a foreground", "[C:*.c]\nwords:15:if\n", L"if", "KK"},
      {"no colour is the viewer's colour", "[C:*.c]\nwords::if\nsymbols:O:+\n", L"if+", "..O"},
      {"keywords compare without case", "[C:*.c]\nWORDS:K:if\n", L"if", "KK"},
      {"a note is ignored", "[C:*.c]\n; words for C\nwords:K:if\n", L"if", "KK"},
      {"an unknown keyword is ignored", "[C:*.c]\ncolours:K:if\nwords:K:if\n", L"if", "KK"},
      {"a line ending in a backslash goes on", "[C:*.c]\nwords:K:if \\\nelse\n", L"if else", "KK.KKKK"},
      {"blanks around parts", "[C:*.c]\n  words ( ) / i :  K  :  if  \n", L"IF", "KK"},
  };
  // Every case must load with no problem before its probe is coloured.
  for (const Construct& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load(c.rules)) << ProblemText();
    EXPECT_EQ(ProblemText(), "");
    EXPECT_EQ(Colours(c.probe), c.colours);
  }
}

TEST_F(SyntaxReaderTest, SectionsAreChosenByTheFileName) {
  // Patterns in a header are separated by '|', and '*' matches every name, so the last section
  // applies in every case below.
  const char* rules =
      "[C:*.c|*.h]\nwords:K:if\n"
      "[Make:Makefile|*.mk]\nwords:K:ifeq\n"
      "[Everything:*]\nsymbols:O:+\n";
  const struct {
    const char* fileName;
    const wchar_t* probe;
    const char* colours;
  } kCases[] = {
      {"/src/main.c", L"if ifeq+", "KK.....O"},
      {"/src/MAIN.H", L"if ifeq+", "KK.....O"},
      {"dir.c/Makefile", L"if ifeq+", "...KKKKO"},
      {"a\\b\\x.mk", L"if ifeq+", "...KKKKO"},
      {"readme", L"if ifeq+", ".......O"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fileName);
    ASSERT_TRUE(Load(rules, c.fileName));
    EXPECT_EQ(Colours(c.probe), c.colours);
  }
  // With no matching section, Load returns false and nothing stays loaded.
  EXPECT_FALSE(Load("[C:*.c]\nwords:K:if\n", "x.py"));
  EXPECT_FALSE(syntax_.IsLoaded());
}

TEST_F(SyntaxReaderTest, TwoMatchingSectionsBothApplyFirstSectionFirst) {
  // Both sections list 'if', and it keeps the colour from A, read first, while only B gives 'then'
  // a colour; the names are joined with a comma and a blank.
  ASSERT_TRUE(Load("[A:*.c]\nwords:K:if\n[B:x.*]\nwords:C:if then\n", "x.c"));
  EXPECT_EQ(Colours(L"if then"), "KK.CCCC");
  EXPECT_EQ(std::string(ToUtf8(syntax_.SectionNames()).c_str()), "A, B");
}

TEST_F(SyntaxReaderTest, EscapeCharacterBelongsToItsSection) {
  // The second section's strings have no escape although the first set one.
  ASSERT_TRUE(Load("[A:*.c]\nescape:\\:\nstring:S:\":\"\n[B:*.c]\nstring:S:':'\n"));
  // Without an escape the backslash is plain text, so the second quote closes the string; with
  // one, the escaped quote does not close it.
  EXPECT_EQ(Colours(L"'\\' x"), "SSS..");
  EXPECT_EQ(Colours(L"\"\\\"\" x"), "SSSS..");
}

TEST_F(SyntaxReaderTest, IncludedFilesAreReadInPlace) {
  // The included file sits beside syntax.ini and is named relative to it.
  dir_.Put("c-rules.ini", "words:K:if\n[Other:*.c]\nsymbols:O:+\n");
  ASSERT_TRUE(Load("[C:*.c]\n!include c-rules.ini\nnumber:N\n"));
  EXPECT_EQ(ProblemText(), "");
  // The include's own section header ends the including section, so the
  // number rule after the include belongs to "Other" (which matches too).
  EXPECT_EQ(Colours(L"if+1"), "KKON");
}

// One damage case: a whole definition, the line the first problem must carry, and a part of its
// message.
struct Damage {
  const char* name;
  const char* definition;  // the whole file, no legend
  int line;
  const char* message;  // a part of the problem's text
};

TEST_F(SyntaxReaderTest, DamageIsReportedWithItsLine) {
  const Damage kCases[] = {
      {"unknown colour", "[C:*.c]\n\nwords:Nope:if\n", 3, "Unknown colour class or colour number: Nope"},
      {"colour out of range", "[C:*.c]\nwords:256:if\n", 2, "Unknown colour"},
      {"bad colour class", "[Colour Classes]\nK:red\n[C:*.c]\n", 2, "Colour class K: not a colour number: red"},
      {"state list not closed", "[C:*.c]\nwords(string:31:if\n", 2, "missing \")\""},
      {"text between state list and colon", "[C:*.c]\nwords(a) x:31:if\n", 2, "unexpected text"},
      {"unknown option", "[C:*.c]\nwords/q:31:if\n", 2, "Unknown option \"q\""},
      {"missing value", "[C:*.c]\nwords:31\n", 2, "expected a colour, a colon and a value"},
      {"block comment without end", "[C:*.c]\nblockcomment:23:/*\n", 2, "blockcomment"},
      {"string without closing character", "[C:*.c]\nstring:30:\"\n", 2, "string"},
      {"state without start", "[C:*.c]\nstate:30:name\n", 2, "state: expected"},
      {"empty line comment", "[C:*.c]\nlinecomment:23:\n", 2, "linecomment: empty start text"},
      {"state change to nowhere", "[C:*.c]\nstatechange:31:x:push:nowhere\n", 2, "no state named nowhere"},
      {"state change without action", "[C:*.c]\nstatechange:31:x\n", 2, "statechange: expected"},
      {"header without filter", "[C]\nwords:31:if\n[D:*.c]\n", 1, "without a file filter"},
      {"bad filter", "[C:*.c|]\n", 1, "Syntax error in the file filter of section C"},
      {"include that cannot be opened", "[C:*.c]\n!include nothing-here.ini\n", 2, "nothing-here.ini"},
      {"line of 1025 characters", "[C:*.c]\n; \n", 2, "longer than 1024"},
  };
  for (const Damage& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string definition = c.definition;
    if (std::string(c.name) == "line of 1025 characters") definition.insert(10, std::string(1023, 'x'));
    // Line numbers here count from the definition's own first line, as no legend comes before it.
    Load(definition, "x.c", false);
    ASSERT_FALSE(problems_.empty());
    EXPECT_EQ(problems_[0].line, c.line) << ProblemText();
    EXPECT_NE(ProblemText().find(c.message), std::string::npos) << ProblemText();
    // Each problem names the file it came from, here syntax.ini.
    EXPECT_NE(std::string(ToUtf8(problems_[0].file).c_str()).find("syntax.ini"), std::string::npos);
  }
}

TEST_F(SyntaxReaderTest, ReadingGoesOnPastDamage) {
  // Two damaged lines give two problems: the unknown colour drops its rule, so 'if' stays plain,
  // while the rule with the unknown option is still kept and colours 'else'; the number rule after
  // them works.
  EXPECT_TRUE(Load("[C:*.c]\nwords:Nope:if\nwords/z:K:else\nnumber:N\n"));
  EXPECT_EQ(problems_.size(), 2u) << ProblemText();
  EXPECT_EQ(Colours(L"if else 1"), "...KKKK.N");
}

TEST_F(SyntaxReaderTest, DamageInSectionsThatDoNotApplyIsNotRead) {
  // Only sections that match the file are read, so the bad colour under the Python section is
  // never seen.
  EXPECT_TRUE(Load("[Py:*.py]\nwords:Nope:if\n[C:*.c]\nwords:K:if\n"));
  EXPECT_EQ(ProblemText(), "");
}

TEST_F(SyntaxReaderTest, DefinitionFileThatCannotBeRead) {
  CSyntaxContext syntax;
  std::vector<TSyntaxProblem> problems;
  // Missing: no highlighting, nothing to report.
  EXPECT_FALSE(syntax.Load(dir_.Wide("missing.ini"), Westring(L"x.c"), &problems));
  EXPECT_TRUE(problems.empty());
  // A directory: reported, not a crash.
  mkdir((dir_ / "adir").c_str(), 0755);
  // Loading a directory fails, and the problem carries an error code other than 0.
  EXPECT_FALSE(syntax.Load(dir_.Wide("adir"), Westring(L"x.c"), &problems));
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems[0].error, 0);
}

TEST_F(SyntaxReaderTest, BinaryGarbageLoadsWithoutHarm) {
  // The legend and a valid C section come first, then 200000 pseudo-random bytes from a fixed
  // seed, so every run reads the same garbage.
  std::string garbage = std::string(kLegendClasses) + "[C:*.c]\nwords:K:if\n";
  uint32_t seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245 + 12345;
    garbage += char(seed >> 16);
  }
  const Westring path = dir_.Put("syntax.ini", garbage);
  std::vector<TSyntaxProblem> problems;
  EXPECT_TRUE(syntax_.Load(path, Westring(L"x.c"), &problems));
  // However much is damaged, at most 101 problems are kept, and the rule read before the garbage
  // still colours.
  EXPECT_LE(problems.size(), 101u);
  EXPECT_EQ(Colours(L"if"), "KK");
}

// An include that leads back to a file being read is refused at once (a
// file that included itself twice took seconds and thousands of copies of
// its rules); a chain of distinct files stops at the nesting limit.
TEST_F(SyntaxReaderTest, IncludesThatLoopAreRefused) {
  // The file includes itself twice; each include is refused with its own problem, and its rules
  // are read only once.
  Load("[C:*.c]\nwords:K:if\n!include syntax.ini\n!include syntax.ini\n");
  // Lines 11 and 12, after the legend.
  EXPECT_EQ(ProblemText(), "11: The included file is being read already: " + dir_ / "syntax.ini" + "\n" +
                               "12: The included file is being read already: " + dir_ / "syntax.ini" + "\n");
  EXPECT_EQ(Colours(L"if"), "KK");

  dir_.Put("b.ini", "words:K:else\n!include c.ini\n");
  dir_.Put("c.ini", "!include b.ini\n");
  Load("[C:*.c]\n!include b.ini\n");
  EXPECT_EQ(ProblemText(), "1: The included file is being read already: " + dir_ / "b.ini" + "\n");
  EXPECT_EQ(Colours(L"else"), "KKKK");

  // Twenty distinct files, each including the next, go deeper than the nesting limit; the problem
  // is reported and the rule before the chain still holds.
  for (int i = 0; i < 20; ++i)
    dir_.Put("chain" + std::to_string(i) + ".ini", "!include chain" + std::to_string(i + 1) + ".ini\n");
  Load("[C:*.c]\nwords:K:if\n!include chain0.ini\n");
  EXPECT_NE(ProblemText().find("nested too deeply"), std::string::npos) << ProblemText();
  EXPECT_EQ(Colours(L"if"), "KK");
}

// The user's syntax.ini, in ~/.vkl, is read instead of the one shipped in
// share/vk.
TEST_F(SyntaxReaderTest, TheUsersDefinitionFileWinsOverTheSharedOne) {
  // HOME is pointed into the test directory and put back afterwards, or unset again if it was
  // unset.
  const char* old = getenv("HOME");
  const std::string savedHome = old ? old : "";
  setenv("HOME", (dir_ / "home").c_str(), 1);
  mkdir((dir_ / "home").c_str(), 0700);
  // An empty name drops any file chosen before, so the lookup runs again: the shared path while no
  // user file exists, then the user's file once it is written.
  SetSyntaxDefinitionFile(Westring());
  const std::string shared = ToUtf8(SyntaxDefinitionFile()).c_str();
  EXPECT_NE(shared.find("/share/vk/syntax.ini"), std::string::npos) << shared;
  dir_.Put("home/.vkl/syntax.ini", "[Mine:*.c]\nwords:15:if\n");
  EXPECT_EQ(std::string(ToUtf8(SyntaxDefinitionFile()).c_str()), dir_ / "home/.vkl/syntax.ini");
  CSyntaxContext context;
  // LoadSyntaxForFile reads the user's file, so its only section, Mine, is the one that applies.
  EXPECT_TRUE(LoadSyntaxForFile(context, Westring(L"a.c")));
  EXPECT_EQ(std::string(ToUtf8(context.SectionNames()).c_str()), "Mine");
  if (old) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

}  // namespace
