// Menu files read as tables: entries, keys, conditions, blocks, includes,
// encodings and damaged files, each written to a real file first.

#include "usermenu/menu_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/entry.h"
#include "tests/usermenu/command_test_support.h"

namespace {

// Entries as KEY "Title" [commands] {submenu}.
std::string Describe(const MenuStore& menu) {
  // Entries are joined by " ; " and commands by "|", and a submenu is described recursively in
  // braces, e.g. x "Extract" [tar -xf !f|touch done].
  std::string text;
  for (int i = 0; i < menu.Count(); ++i) {
    const MenuEntry& e = *menu.At(i);
    if (!text.empty()) text += " ; ";
    text += Utf8(e.keyText) + " \"" + Utf8(e.title) + "\"";
    if (e.commands.Count() > 0) {
      text += " [";
      for (int c = 0; c < e.commands.Count(); ++c) text += (c ? "|" : "") + Utf8(*e.commands.At(c));
      text += "]";
    }
    if (e.submenu) text += " {" + Describe(*e.submenu) + "}";
  }
  return text;
}

// Lets unique_ptr release an entry through FreeEntry, the counterpart of NewEntry.
struct EntryDeleter {
  void operator()(entry* e) const { FreeEntry(e); }
};
using EntryPtr = std::unique_ptr<entry, EntryDeleter>;

// An entry holding only a name, used as the file under the cursor for conditions.
EntryPtr FileEntry(const wchar_t* name) { return EntryPtr(NewEntry(name)); }

class UserMenuFile : public ::testing::Test {
 protected:
  // Writes the text to a file in the temporary directory and returns its path.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir_ / name;
    WriteFile(path, text);
    return path;
  }
  // Every problem the reader reports is kept as "message: file", so tests can check there were
  // none, or exactly which.
  std::unique_ptr<MenuStore> Read(const std::string& path, const entry* current = nullptr) {
    return ReadMenuFile(WideOf(path), current, [this](const Westring& message, const Westring& file) {
      reports_.push_back(Utf8(message) + ": " + Utf8(file));
    });
  }
  // The same test.mnu is overwritten on each call; "(none)" stands for a file that could not be
  // read at all.
  std::string ReadText(const std::string& text, const entry* current = nullptr) {
    auto menu = Read(Write("test.mnu", text), current);
    return menu ? Describe(*menu) : "(none)";
  }

  TempDir dir_;
  std::vector<std::string> reports_;
};

// Single characters are upper-cased. Function keys take F1 to F12 with an optional C, S or A
// prefix, in capitals only, and "F" alone is the letter. Anything else, including other words,
// out-of-range numbers and the empty text, gives KC_NONE.
TEST(UserMenuKey, FromKeyText) {
  const struct {
    const wchar_t* text;
    KeyCode key;
  } cases[] = {
      {L"x", 'X'},           {L"X", 'X'},           {L"7", '7'},           {L"+", '+'},
      {L"\u00e9", 0xC9},     {L"F1", 0x1003B},      {L"F10", 0x10044},     {L"F11", 0x10085},
      {L"F12", 0x10086},     {L"CF10", 0x10067},    {L"CF1", 0x1005E},     {L"SF2", 0x30055},
      {L"SF10", 0x3005D},    {L"AF1", 0x10068},     {L"AF12", 0x1008C},    {L"cf10", KC_NONE},
      {L"f1", KC_NONE},      {L"Cf1", KC_NONE},     {L"F0", KC_NONE},      {L"F13", KC_NONE},
      {L"F", 'F'},       {L"XF1", KC_NONE},     {L"CF", KC_NONE},      {L"F1x", KC_NONE},
      {L"ab", KC_NONE},      {L"", KC_NONE},        {L"CF100", KC_NONE},   {L"Enter", KC_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(std::wstring(c.text)));
    EXPECT_EQ(MenuKeyFromText(Westring(c.text)), c.key);
  }
}

TEST_F(UserMenuFile, EntriesCommandsAndDroppedLines) {
  const struct {
    const char* what;
    std::string file;
    std::string expected;
  } cases[] = {
      {"commands are the indented lines, trimmed", "x:Extract\n    tar -xf !f  \n\ttouch done\n",
       "x \"Extract\" [tar -xf !f|touch done]"},
      {"comments, empty and blank lines change nothing",
       "// about\nx: Extract\n\n    \n    tar -xf !f\n//    not a command\n    touch done\n",
       "x \"Extract\" [tar -xf !f|touch done]"},
      {"key and title are trimmed", "  \nF3 :  View it  \n  less !f\n", "F3 \"View it\" [less !f]"},
      {"CR LF line ends", "a:One\r\n  echo 1\r\nb:Two\r\n", "a \"One\" [echo 1] ; b \"Two\""},
      {"the title may hold colons", "u:URL: http://x\n", "u \"URL: http://x\""},
      {"command lines before any entry", "   echo lost\nz:Z\n", "z \"Z\""},
      {"function keys with modifiers", "CF10:Build\nSF2:Shift\nAF12:Alt\n",
       "CF10 \"Build\" ; SF2 \"Shift\" ; AF12 \"Alt\""},
      {"an unknown key drops the entry with its commands", "cf10:Build\n    rm -rf /\nx:Keep\n", "x \"Keep\""},
      {"no key before the colon", ":No key\n    rm -rf /\nx:Keep\n", "x \"Keep\""},
      {"a line without a colon takes its commands with it", "no colon here\n    rm -rf /\nx:Keep\n    ok\n",
       "x \"Keep\" [ok]"},
      {"a submenu", "g:Git\n{\ns:Status\n  git status\n}\nq:Quit\n",
       "g \"Git\" {s \"Status\" [git status]} ; q \"Quit\""},
      {"braces may be indented", "g:Git\n  {\ns:Status\n  }\n", "g \"Git\" {s \"Status\"}"},
      {"nested submenus", "n:Nested\n{\nm:Middle\n{\ni:Inner\n  echo in\n}\n}\n",
       "n \"Nested\" {m \"Middle\" {i \"Inner\" [echo in]}}"},
      {"a block after an entry with commands is dropped", "h:Has\n  echo h\n{\nz:Ignored\n  rm x\n}\nk:Kept\n",
       "h \"Has\" [echo h] ; k \"Kept\""},
      {"a second block is dropped", "g:Git\n{\na:A\n}\n{\nb:B\n}\n", "g \"Git\" {a \"A\"}"},
      {"a block before any entry is dropped", "{\na:A\n}\nb:B\n", "b \"B\""},
      {"the block of a dropped entry goes with it", "bad key:X\n{\na:A\n}\nb:B\n", "b \"B\""},
      {"a closing brace at the top ends the file", "a:A\n}\nb:B\n", "a \"A\""},
      {"an open block runs to the end", "g:Git\n{\na:A\n", "g \"Git\" {a \"A\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadText(c.file), c.expected);
  }
  // None of the malformed lines above are reported; they are dropped silently.
  EXPECT_TRUE(reports_.empty());
}

// key@condition:title shows an entry only when the condition holds for the current entry. Spaces
// around @ and : are allowed and patterns ignore case. A condition that can't be parsed drops its
// entry, and with no current entry only unconditional entries stay.
TEST_F(UserMenuFile, ConditionsHoldForTheFileUnderTheCursor) {
  const std::string file =
      "t@*.txt:Text only\n  cat !f\n"
      "c @ *.c|*.h : Sources\n  cc !f\n"
      "w@((:Broken expression\n  rm x\n"
      "a:Always\n";
  const struct {
    const wchar_t* current;  // null: no file under the cursor
    std::string expected;
  } cases[] = {
      {L"notes.txt", "t \"Text only\" [cat !f] ; a \"Always\""},
      {L"NOTES.TXT", "t \"Text only\" [cat !f] ; a \"Always\""},
      {L"x.h", "c \"Sources\" [cc !f] ; a \"Always\""},
      {L"x.py", "a \"Always\""},
      {nullptr, "a \"Always\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current ? Utf8(std::wstring(c.current)) : "none");
    EntryPtr current = c.current ? FileEntry(c.current) : nullptr;
    EXPECT_EQ(ReadText(file, current.get()), c.expected);
  }
}

TEST_F(UserMenuFile, TheLongestKeyText) {
  auto menu = Read(Write("k.mnu", "a:A\nCF10:B\nF2:C\nxyz:dropped\n"));
  ASSERT_TRUE(menu);
  // xyz is dropped, so the longest kept key is CF10 with four characters, and it is the second
  // entry.
  EXPECT_EQ(menu->LongestKeyText(), 4);
  EXPECT_EQ(menu->At(1)->key, 0x10067u);
}

// Includes insert their entries where they stand, and a relative path is taken from the including
// file's directory, so deeper.mnu is found in sub. !INCLUDE in capitals, with padding spaces and
// an absolute path, also works. An include inside a block fills the submenu, and a command line
// after an include joins no entry.
TEST_F(UserMenuFile, IncludedFilesJoinTheMenu) {
  dir_.Dir("sub");
  Write("sub/more.mnu", "b:B\n  echo b\n!include deeper.mnu\n");
  Write("sub/deeper.mnu", "c:C\n");
  Write("abs.mnu", "d:D\n");
  auto menu = Read(Write("main.mnu", "a:A\n!include sub/more.mnu\n  orphan after include\n!INCLUDE   " +
                                         (dir_ / "abs.mnu") + "  \ng:G\n{\n!include abs.mnu\n}\nz:Z\n"));
  ASSERT_TRUE(menu);
  EXPECT_EQ(Describe(*menu), "a \"A\" ; b \"B\" [echo b] ; c \"C\" ; d \"D\" ; g \"G\" {d \"D\"} ; z \"Z\"");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(UserMenuFile, AnUnreadableIncludeIsReportedAndReadingGoesOn) {
  auto menu = Read(Write("main.mnu", "a:A\n!include missing.mnu\nz:Z\n"));
  ASSERT_TRUE(menu);
  EXPECT_EQ(Describe(*menu), "a \"A\" ; z \"Z\"");
  ASSERT_EQ(reports_.size(), 1u);
  // The missing file is reported by its full path, resolved against the including file's
  // directory.
  EXPECT_EQ(reports_[0], "Unable to open included menu: " + (dir_ / "missing.mnu"));
}

// loop.mnu includes b.mnu, which includes loop.mnu again; that second include is skipped with one
// report, and reading goes on to z.
TEST_F(UserMenuFile, AFileThatIncludesItselfIsReadOnce) {
  Write("b.mnu", "b:B\n!include loop.mnu\n");
  auto menu = Read(Write("loop.mnu", "a:A\n!include b.mnu\nz:Z\n"));
  ASSERT_TRUE(menu);
  EXPECT_EQ(Describe(*menu), "a \"A\" ; b \"B\" ; z \"Z\"");
  EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(UserMenuFile, OtherEncodingsTheTextReaderKnows) {
  // UTF-16 little endian with its byte order mark.
  const std::u16string text = u"\uFEFFa:\u00c4rger\r\n  echo \u00e4\r\n";
  // Writes the UTF-16 code units as raw bytes in the host's byte order.
  WriteFile(dir_ / "utf16.mnu", std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  auto menu = Read(dir_ / "utf16.mnu");
  ASSERT_TRUE(menu);
  // Titles and commands come back as UTF-8 after decoding.
  EXPECT_EQ(Describe(*menu), "a \"\xC3\x84rger\" [echo \xC3\xA4]");
}

TEST_F(UserMenuFile, DamagedFilesReadWithoutHarm) {
  std::string damaged = "x:Still here\n    echo ok\n";
  // 4096 arbitrary bytes from a fixed formula, then a line with a 100000-character key, follow one
  // good entry.
  for (int i = 0; i < 4096; ++i) damaged += char((i * 7919 + 13) & 0xFF);
  damaged += "\n" + std::string(100000, 'y') + ":long\n";
  auto menu = Read(Write("damaged.mnu", damaged));
  ASSERT_TRUE(menu);
  ASSERT_GE(menu->Count(), 1);
  EXPECT_TRUE(menu->At(0)->keyText.EqualsExact(L"x"));
  ASSERT_GE(menu->At(0)->commands.Count(), 1);
  EXPECT_TRUE(menu->At(0)->commands.At(0)->EqualsExact(L"echo ok"));
  // A missing file and a directory both give no menu at all, not an empty one.
  EXPECT_EQ(Read(dir_ / "no-such.mnu"), nullptr);
  EXPECT_EQ(Read(dir_.Path()), nullptr);  // a directory
}

}  // namespace
