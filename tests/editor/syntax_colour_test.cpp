// Colouring lines: golden colours, one letter per character, with the
// state carried from line to line as the viewer and the editor carry it.

#include <string>
#include <vector>

#include "editor/syntax_state_store.h"
#include "tests/editor/syntax_test_support.h"

namespace {

// One golden case: a rule set and lines coloured in order, each line with its expected letters,
// one per character.
struct Lines {
  const char* name;
  const char* rules;
  std::vector<std::pair<const wchar_t*, const char*>> lines;  // text, colours
};

class SyntaxColourTest : public SyntaxTest {
 protected:
  // Loads the rules and requires that no problem is reported, then colours every line with one
  // state passed from line to line, so a construct left open in one line colours the next.
  void Check(const Lines& c) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load(c.rules)) << ProblemText();
    ASSERT_EQ(ProblemText(), "");
    CContextStack state;
    for (const auto& [text, colours] : c.lines) {
      SCOPED_TRACE(Narrow(text));
      EXPECT_EQ(Colours(text, state), colours);
    }
  }
  // Makes a trace label from a line; characters from 128 up become '?', so only ASCII shows.
  static std::string Narrow(const wchar_t* text) {
    std::string narrow;
    for (; *text; ++text) narrow += *text < 128 ? char(*text) : '?';
    return narrow;
  }
};

// A small C definition most goldens share: keywords, numbers, symbols, both comment forms, a
// backslash escape and two string kinds.
const char kC[] =
    "[C:*.c]\n"
    "wordchars:_\n"
    "words:K:if else int return\n"
    "number:N\n"
    "symbols:O:;=+(){}\n"
    "blockcomment:C:/*:*/\n"
    "linecomment:C://\n"
    "escape:\\:\n"
    "string:S:\":\"\n"
    "string:S:':'\n";

// Each case starts from an empty state; only lines within one case share it.
TEST_F(SyntaxColourTest, Goldens) {
  // In the w-state case, $name is coloured up to the blank; in the next case, the quote that ends
  // $HOME is read again and so also closes the string; in the switch case, '!' replaces state one
  // by two, so ')' closes two and the stack is empty for 'c'.
  const Lines kCases[] = {
      {"a line comment colours from the slashes on", kC, {{L"a // note", "..CCCCCCC"}}},
      {"a block comment over four lines",
       kC,
       {{L"int a; /* one", "KKK..O.CCCCCC"},
        {L"two if", "CCCCCC"},
        {L"three", "CCCCC"},
        {L"end */ return 1;", "CCCCCC.KKKKKK.NO"}}},
      {"a string ends at no escaped quote",
       kC,
       {{L"x = \"a\\\"b\"; y", "..O.SSSSSSO.."},
        {L"'\\\\' 'q'", "SSSS.SSS"},
        {L"\"\\\\\" + 1", "SSSS.O.N"}}},
      {"a string left open goes on in the next line", kC, {{L"\"abc", "SSSS"}, {L"def\" if", "SSSS.KK"}}},
      {"an escape as the last character", kC, {{L"\"ab\\", "SSSS"}, {L"\" if", "S.KK"}}},
      {"keywords only as whole words",
       kC,
       {{L"if ifx xif _if if_ (if) if", "KK.................OKKO.KK"}, {L"else;else", "KKKKOKKKK"}}},
      {"words starting with a digit are numbers", kC, {{L"x1 1x 0x1F 3.14", "...NN.NNNN.N.NN"}}},
      {"comment starts inside no string", kC, {{L"\"/* no */\" // yes", "SSSSSSSSSS.CCCCCC"}}},
      {"a block comment ends the line comment's chance", kC, {{L"/* // */ if", "CCCCCCCC.KK"}}},
      {"a keyword list with option i",
       "[B:*.c]\nwords/i:K:begin end\nwords:K:Exact\n",
       {{L"BEGIN Begin begin end END", "KKKKK.KKKKK.KKKKK.KKK.KKK"}, {L"Exact exact EXACT", "KKKKK............"}}},
      {"a state with option w closes at the first blank",
       "[S:*.c]\nstate/w:V:var:$:\nwords:K:if\n",
       {{L"$name if $x", "VVVVV.KK.VV"}, {L"$a$b", "VVVV"}}},
      {"the character closing a w state is read again",
       "[S:*.c]\nescape:\\:\nstring:S:\":\"\nstate(string)/w:V:var:$:\nwords:K:if\n",
       {{L"\"a $HOME\" if", "SSSVVVVVS.KK"}}},
      {"a state with option l ends with the line",
       "[P:*.c]\nstate/l:P:pre:#:\nwords:K:if\n",
       {{L"#if x", "PPPPP"}, {L"if", "KK"}}},
      {"a block comment with option l ends with the line",
       "[P:*.c]\nblockcomment/l:C:--:;\n",
       {{L"a -- b", "..CCCC"}, {L"c ; d", "....."}}},
      {"a block comment with option i",
       "[P:*.c]\nblockcomment/i:C:(*:*)\nwords:K:x\n",
       {{L"REM rem", "......."}, {L"(* a *) x", "CCCCCCC.K"}}},
      {"rules limited to a state",
       "[S:*.c]\nstring:S:\":\"\nwords(string):K:TODO\nwords:N:TODO\n",
       {{L"TODO \"TODO\"", "NNNN.SKKKKS"}}},
      {"a rule for every state",
       "[S:*.c]\nstring:S:\":\"\nblockcomment:C:<:>\nwords(*):K:x\n",
       {{L"x \"x\" <x>", "K.SKS.CKC"}}},
      {"a rule for the top level and one state",
       "[S:*.c]\nstring:S:\":\"\nblockcomment:C:<:>\nwords(,string):K:x\n",
       {{L"x \"x\" <x>", "K.SKS.CCC"}}},
      {"state change push and pop",
       "[S:*.c]\nstate:P:inner:[[:]]\nstatechange:O:<<:push:inner\nstatechange(inner):V:>>:pop\n",
       {{L"a<<b>>c", ".OOPVV."}}},
      {"state change switch replaces the innermost element",
       "[S:*.c]\nstate:P:one:{:}\nstate:V:two:(:)\nstatechange(one):O:!:switch:two\n",
       {{L"{a!b)c", "PPOVV."}}},
      {"the last number rule that applies",
       "[N:*.c]\nnumber:N\nnumber:K\nstring:S:\":\"\nnumber(string):P\n",
       {{L"1 \"2\"", "K.SPS"}}},
      {"the last symbol list that applies",
       "[N:*.c]\nsymbols:O:+-\nsymbols:K:+\n",
       {{L"a+b-c", ".K.O."}}},
      {"word characters of a state",
       "[W:*.c]\nstring:S:\":\"\nwordchars(string):-\nwords(string):K:a-b\nwords:N:a\n",
       {{L"a-b \"a-b\"", "N...SKKKS"}}},
      {"letters beyond the 8-bit table make words",
       "[W:*.c]\nwords:K:if\nsymbols:O:\xc2\xa7\n",
       {{L"if\x0436if \x0436 if\x00a7", "........KKO"}}},
  };
  for (const Lines& c : kCases) Check(c);
}

// A switch to a missing state pops the innermost one, so after '!' the brace state is gone and 'b'
// is plain; a push to a missing state colours '?' but pushes nothing, leaving the stack empty.
TEST_F(SyntaxColourTest, StateChangeToAMissingStateOnlyPopsForSwitch) {
  // Loading reports the missing target; colouring goes on as described.
  ASSERT_TRUE(Load("[S:*.c]\nstate:P:one:{:}\nstatechange(one):O:!:switch:gone\nstatechange:V:?:push:gone\n"));
  CContextStack state;
  EXPECT_EQ(Colours(L"{a!b ?c", state), "PPO..V.");
  EXPECT_TRUE(state.IsEmpty());
}

TEST_F(SyntaxColourTest, ColourLineLaysOutTabsAndControlCharacters) {
  ASSERT_TRUE(Load(kC));
  CContextStack state;
  CellString cells;
  const std::wstring line = L"if\tx\x07y\x08z";
  // With tab width 4, the tab after 'if' fills columns 2 and 3 with blanks so x lands at 4, and
  // BEL and BS each take one blank cell; every cell after the keyword keeps the default colour.
  syntax_.ColourLine(line.c_str(), int(line.size()), state, cells, 4);
  std::wstring text;
  std::string colours;
  for (int i = 0; i < cells.Length(); ++i) {
    text += cells[i].ch;
    colours += Letter(cells[i].attr);
  }
  EXPECT_EQ(text, L"if  x y z");
  EXPECT_EQ(colours, "KK.......");
}

// Only the columns asked for are kept, a tab cut by the edge in part;
// the count covers the whole line, given in pieces.
TEST_F(SyntaxColourTest, VisibleCellsKeepTheirColumns) {
  // Visible columns run from from up to but not including to: 2..5 keeps columns 2, 3 and 4.
  const struct {
    int from, to;
    const wchar_t* kept;
  } kCases[] = {
      {0, 100, L"ab  cd      e"}, {2, 5, L"  c"}, {3, 9, L" cd   "}, {12, 20, L"e"}, {13, 20, L""}, {0, 0, L""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    CVisibleCells cells;
    cells.Begin(c.from, c.to);
    // The second piece goes on at column 5, so its first tab ends at 8 and its second at 12: a, b,
    // blanks at 2 and 3, c at 4, d at 5, blanks 6 to 11, e at 12, 13 cells in all.
    cells.Add(L"ab\tc", 4, nullptr, 0x1B, 4);
    cells.Add(L"d\t\te", 4, nullptr, 0x1B, 4);
    // The count is of all cells laid out, whatever range is visible.
    EXPECT_EQ(cells.Cells(), 13);
    std::wstring text;
    // A range starting at 13 or with from equal to to keeps no cell.
    for (int i = 0; i < cells.Visible().Length(); ++i) text += cells.Visible()[i].ch;
    EXPECT_EQ(text, c.kept);
  }
}

// An empty line colours nothing but passes the open comment on, one context deep, to the line
// after it.
TEST_F(SyntaxColourTest, EmptyLinesCarryTheState) {
  ASSERT_TRUE(Load(kC));
  CContextStack state;
  EXPECT_EQ(Colours(L"/*", state), "CC");
  EXPECT_EQ(Colours(L"", state), "");
  EXPECT_EQ(state.Depth(), 1);
  EXPECT_EQ(Colours(L"*/", state), "CC");
  EXPECT_TRUE(state.IsEmpty());
}

// Record keeps a state at a byte offset; Find returns the nearest recorded offset at or below the
// one asked for, with its state, or 0 with an empty state when none lies below.
TEST_F(SyntaxColourTest, StateStoreFindsTheNearestStateBelow) {
  ASSERT_TRUE(Load(kC));
  CContextStack open;
  Colours(L"/* x", open);
  CSyntaxStateStore store;
  store.Record(100, open);
  store.Record(100, CContextStack());  // present already: kept
  CContextStack found;
  // 50 lies below the only record at 100, so the start is returned.
  EXPECT_EQ(store.Find(50, found), 0);
  EXPECT_TRUE(found.IsEmpty());
  EXPECT_EQ(store.Find(100, found), 100);
  EXPECT_EQ(found, open);
  // A position far past the last record still finds that record.
  EXPECT_EQ(store.Find(1000000, found), 100);
  EXPECT_EQ(found, open);
}

TEST_F(SyntaxColourTest, StateStoreStaysBoundedAndKeepsTheStart) {
  CSyntaxStateStore store;
  // Records three times the limit, one every 4096 bytes, so the store must drop entries to stay
  // bounded.
  for (int64_t i = 1; i <= 3 * CSyntaxStateStore::kMaxEntries; ++i) store.Record(i * 4096, CContextStack());
  EXPECT_LE(store.Count(), CSyntaxStateStore::kMaxEntries + 1);
  CContextStack state;
  // Offset 0 was never recorded, yet it is found below 10, so the start survives the dropping.
  EXPECT_EQ(store.Find(10, state), 0);
  // Still spread over the whole range.
  EXPECT_GT(store.Find(int64_t(3) * CSyntaxStateStore::kMaxEntries * 4096, state),
            int64_t(2) * CSyntaxStateStore::kMaxEntries * 4096);
}

// The definitions shipped with the program, by the foreground of each
// character: every section reads without a problem, is the only one for
// its files, and colours the lines of its language as a reader expects.
char ShippedLetter(Attribute attr) {
  // The viewer's own colour is checked first and read as plain text, before its foreground could
  // match one of the letters below.
  if (attr == Colour(kColourFileViewer)) return '.';
  // Only the low four bits, the foreground, choose the letter; the background is ignored, and any
  // foreground not listed gives '?'.
  switch (attr & 0x0F) {
    case 7: return 'c';   // Comment
    case 15: return 'W';  // Keyword, Value, Tag
    case 10: return 'G';  // Type, Builtin, Variable
    case 14: return 'Y';  // String, Heading
    case 13: return 'M';  // Number, Entity
    case 12: return 'R';  // Preprocessor
    case 3: return 'o';   // Operator
    default: return '?';
  }
}

// Every case reads the same definition file, and the sections chosen depend only on the file name.
TEST_F(SyntaxColourTest, ShippedDefinitions) {
  const Westring path = Westring(VKL_SOURCE_DIR "/data/syntax.ini");
  const struct {
    const char* fileName;
    const char* section;  // "" for none
    std::vector<std::pair<const wchar_t*, const char*>> lines;
  } kCases[] = {
      {"main.cpp", "C/C++", {{L"int f() { return 0; } // x", "GGG..oo.o.WWWWWW.Mo.o.cccc"}}},
      {"x.h", "C/C++", {{L"#include \"x.h\" /* a", "RRRRRRRRRYYYYYRcccc"},
        // A comment carries a directive over to the next line, as in C.
        {L"b */ if", "ccccRRR"}}},
      {"run.sh", "Shell", {{L"echo \"$HOME\" # note", "GGGG.YGGGGGY.cccccc"}}},
      {"setup.py", "Python", {{L"def f(x): return \"\"\"doc", "WWW..o.oo.WWWWWW.YYYYYY"}, {L"end\"\"\" 1", "YYYYYY.M"}}},
      {"Makefile", "Makefile", {{L"CFLAGS := -O2 $(X) # c", ".......oo.....GGGG.ccc"}}},
      {"setup.cfg", "INI", {{L"[s]", "YYY"}, {L"key = v ; not a comment", "....WWWWWWWWWWWWWWWWWWW"}, {L"; note", "cccccc"}}},
      {"vk.ini",
       "VK/L settings",
       {{L"[General Options]", "YYYYYYYYYYYYYYYYY"},
        {L"Clock=on", ".....oGG"},
        {L"Viewer=less !f", "......oWWWWWGG"},
        {L"*.c:gcc \"$CC\"", "...oWWWWYYYYY"}}},
      {"vk.mnu",
       "VK/L user menu",
       {{L"// note", "ccccccc"},
        {L"E: Edit with $EDITOR", ".oYYYYYYYYYYYYYYYYYY"},
        {L"    less !f // x", ".........GG....."},
        {L"S@*.c: Compile", ".oGGGoYYYYYYYY"},
        {L"!include more.mnu", "RRRRRRRRRRRRRRRRR"}}},
      {"syntax.ini",
       "VK/L syntax definitions",
       {{L"; note", "cccccc"}, {L"[C:*.c]", "YYYYYYY"}, {L"words/i:Keyword:if", "WWWWWo.oWWWWWWWoWW"}}},
      {"index.html", "XML/HTML", {{L"<a href=\"x\">&amp;</a>", "WWWWWWWoYYYWMMMMMWoWW"}}},
      {"data.json", "JSON", {{L"{\"a\": [1, true, null]}", "oYYYo.oMo.WWWWo.WWWWoo"}}},
      {"app.js",
       "JavaScript",
       {{L"const x = `a ${b}", "WWWWW...o.YYYYYYY"}, {L"` // done", "Y.ccccccc"}}},
      {"README.md", "Markdown", {{L"## Title", "YYYYYYYY"}, {L"Use `vk -v` **now**", "....YYYYYYY.WWWWWWW"}}},
      {"fix.diff", "Diff", {{L"+added", "GGGGGG"}, {L"-gone", "RRRRR"}, {L" same - x", "........."}}},
      {"notes.txt", "", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fileName);
    std::vector<TSyntaxProblem> problems;
    // Load tells whether any section matched; it must be true exactly when a section is expected,
    // and SectionNames must name only that section.
    const bool on = syntax_.Load(path, Westring(c.fileName), &problems);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : ToUtf8(problems[0].message).c_str());
    EXPECT_EQ(on, *c.section != 0);
    EXPECT_EQ(std::string(ToUtf8(syntax_.SectionNames()).c_str()), c.section);
    // Lines of one file share this state, as in the Python and JavaScript cases where a string
    // opened in the first line closes in the second.
    CContextStack state;
    for (const auto& [text, expected] : c.lines) {
      // One slot more than the characters; only the first wcslen entries are turned into letters
      // and compared.
      std::vector<Attribute> colours(wcslen(text) + 1);
      syntax_.ColourCharacters(text, int(wcslen(text)), state, colours.data());
      std::string letters;
      for (size_t i = 0; i < wcslen(text); ++i) letters += ShippedLetter(colours[i]);
      EXPECT_EQ(letters, expected) << Narrow(text);
    }
  }
}

// A diff context line starts with a blank; even with + and - inside it, every character keeps the
// default colour, while the character after a leading + does not.
TEST_F(SyntaxColourTest, DefaultDiffLeavesContextLinesAlone) {
  const Westring path = Westring(VKL_SOURCE_DIR "/data/syntax.ini");
  // A .patch name must also find a section in the shipped file.
  ASSERT_TRUE(syntax_.Load(path, Westring(L"fix.patch")));
  std::vector<Attribute> added(2), context(12);
  CContextStack state;
  syntax_.ColourCharacters(L"+x", 2, state, added.data());
  syntax_.ColourCharacters(L" a + b - c++", 12, state, context.data());
  EXPECT_NE(added[1], syntax_.DefaultColour());
  for (Attribute a : context) EXPECT_EQ(a, syntax_.DefaultColour());
}

}  // namespace
