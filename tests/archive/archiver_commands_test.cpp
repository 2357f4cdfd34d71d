// Archiver command lines as tables, one row per format and situation: the
// program found on the search path, the archive and the members quoted,
// directory patterns, list files, the split of long lists, and user templates
// with %a and %f.

#include "archive/archiver_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "settings/settings.h"
#include "tests/console/ignored_signals.h"
#include "tests/usermenu/command_test_support.h"

namespace {

// Points PATH at a temporary directory holding a file named after each archiver, so program names
// in templates resolve to known paths there.
class ArchiverCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    g_settings.SetDefaults();
    // A missing PATH and an empty one are told apart, so TearDown can remove the variable instead
    // of setting it empty.
    const Estring* path = ProcessEnvironment().Get(Estring("PATH"));
    hadPath_ = path != nullptr;
    if (path) oldPath_ = *path;
    for (const char* program : {"unzip", "zip", "rar", "7z", "tar", "gzip", "zstd", "lha", "arj", "mytool"})
      bin_.File(program);
    // PATH now holds only the temporary directory.
    ProcessEnvironment().Set(Estring("PATH"), Estring(bin_.Path().c_str()));
  }
  void TearDown() override {
    if (hadPath_)
      ProcessEnvironment().Set(Estring("PATH"), oldPath_);
    else
      ProcessEnvironment().Remove(Estring("PATH"));
    // Defaults again, so the next test also starts from them.
    g_settings.SetDefaults();
  }
  // The program's path in the temporary directory, single-quoted as the planned commands show it;
  // P("zip") is "'<bin>/zip'".
  std::string P(const std::string& program) const { return "'" + (bin_ / program) + "'"; }

  TempDir bin_;
  bool hadPath_ = false;
  Estring oldPath_;
};

// Short form of an archiver member: {L"d", true} is a directory and {L"a b", false, true} a name
// stored with a leading "./".
struct Member {
  const wchar_t* name;
  bool directory = false;
  bool dotSlash = false;
};

std::vector<TArchiverMember> Members(std::initializer_list<Member> list) {
  std::vector<TArchiverMember> members;
  for (const Member& m : list) {
    TArchiverMember member;
    member.name = Westring(m.name);
    member.directory = m.directory;
    member.dotSlash = m.dotSlash;
    members.push_back(member);
  }
  return members;
}

// Picks the extract or delete template, and the compress template for every other mode.
const Estring& TemplateFor(int format, ArchiverMode mode) {
  const ArchiverDefinition& d = g_settings.archivers[format];
  if (mode == kArchiverExtract) return d.extract;
  if (mode == kArchiverDelete) return d.deleteCommand;
  return d.compress;
}

TEST_F(ArchiverCommandLine, EachFormatsDefaults) {
  // A fixed list file path; cases that use a list expect it quoted in the command and expect the
  // names in listText.
  const std::string list = "/tmp/VK#list";
  const struct {
    const char* what;
    int format;
    ArchiverMode mode;
    std::vector<TArchiverMember> members;
    bool inList;
    std::wstring base;
    std::vector<std::string> commands;
    std::string listText;
  } cases[] = {
      {"ZIP: two tagged files on the command line", kArchiveZip, kArchiverExtract,
       Members({{L"a.txt"}, {L"b c.txt"}}), true, L"",
       {P("unzip") + " --z '/x/t.zip' 'a.txt' 'b c.txt'"}, ""},
      {"ZIP: a directory by its directory pattern, the star left to unzip", kArchiveZip, kArchiverExtract,
       Members({{L"d", true}}), false, L"", {P("unzip") + " --z '/x/t.zip' 'd/*'"}, ""},
      {"ZIP: pattern characters of names are taken literally", kArchiveZip, kArchiverExtract,
       Members({{L"a*b?[c]!\\.txt"}}), false, L"sub/", {P("unzip") + " --z '/x/t.zip' 'sub/a\\*b\\?\\[c]\\!\\\\.txt'"},
       ""},
      {"ZIP: quotes in a name", kArchiveZip, kArchiverExtract, Members({{L"it's"}}), false, L"",
       {P("unzip") + " --z '/x/t.zip' 'it'\\''s'"}, ""},
      {"ZIP: a member named like an option", kArchiveZip, kArchiverExtract, Members({{L"-x.txt"}}), false, L"",
       {P("unzip") + " --z '/x/t.zip' '[-]x.txt'"}, ""},
      {"ZIP: a file named like an option is added by its path", kArchiveZip, kArchiverCompress,
       Members({{L"-x.txt"}}), false, L"", {P("zip") + " -r '/x/t.zip' './-x.txt'"}, ""},
      {"TAR: a member named like an option goes into the list", kArchiveTar, kArchiverDelete,
       Members({{L"-x"}}), false, L"", {P("tar") + " --delete -f '/x/t.zip' --files-from='" + list + "'"}, "-x\n"},
      {"ZIP: compressing uses the list file", kArchiveZip, kArchiverCompress,
       Members({{L"a*b.txt"}, {L"d", true}}), true, L"", {P("zip") + " -r '/x/t.zip' -@ < '" + list + "'"},
       "a*b.txt\nd\n"},
      {"ZIP: deleting a directory names its members", kArchiveZip, kArchiverDelete, Members({{L"d", true}}),
       false, L"in/", {P("zip") + " -d '/x/t.zip' 'in/d/*'"}, ""},
      {"RAR: tagged members through a list file", kArchiveRar, kArchiverExtract,
       Members({{L"a.txt"}, {L"b c.txt"}}), true, L"", {P("rar") + " x -std '/x/t.zip' @'" + list + "'"},
       "a.txt\nb c.txt\n"},
      {"RAR: the current member alone needs no list", kArchiveRar, kArchiverExtract, Members({{L"a.txt"}}),
       false, L"", {P("rar") + " x -std '/x/t.zip' 'a.txt'"}, ""},
      {"LHARC: lhasa's extraction, a directory pattern with a star, no list switch", kArchiveLharc,
       kArchiverExtract, Members({{L"d d", true}, {L"f"}}), true, L"",
       {P("lha") + " xq '/x/t.zip' 'd d/*' 'f'"}, ""},
      {"ARJ: the list switch is a prefix of the list's name", kArchiveArj, kArchiverExtract,
       Members({{L"a"}, {L"d", true}}), true, L"", {P("arj") + " x '/x/t.zip' !'" + list + "'"}, "a\nd/*\n"},
      {"TAR: names as they are, in the list too", kArchiveTar, kArchiverExtract,
       Members({{L"a*b"}, {L"back\\slash"}, {L"d", true, true}}), true, L"",
       {P("tar") + " -xf '/x/t.zip' --files-from='" + list + "'"}, "a*b\nback\\\\slash\n./d\n"},
      {"TAR: a stored ./ is kept", kArchiveTar, kArchiverDelete, Members({{L"a b", false, true}}), false, L"",
       {P("tar") + " --delete -f '/x/t.zip' './a b'"}, ""},
      {"TAR: backslashes doubled for tar's escapes, adding too", kArchiveTar, kArchiverCompress,
       Members({{L"a\\b*"}}), false, L"", {P("tar") + " -rf '/x/t.zip' 'a\\\\b*'"}, ""},
      {"TAR/GZIP: adding through a decompressed tar", kArchiveTarGzip, kArchiverCompress, Members({{L"f"}}),
       false, L"",
       {P("gzip") + " -dc '/x/t.zip' > '/x/t.zip'.tar && { tar --delete -f '/x/t.zip'.tar 'f' 2>/dev/null ; "
                    "tar -rf '/x/t.zip'.tar 'f' ; } && gzip -c '/x/t.zip'.tar > '/x/t.zip'"},
       ""},
      {"TAR/ZSTD: deleting through a decompressed tar, names in the list", kArchiveTarZstd, kArchiverDelete,
       Members({{L"a*"}, {L"d", true}}), true, L"in/",
       {P("zstd") + " -q -dc '/x/t.zip' > '/x/t.zip'.tar && tar --delete -f '/x/t.zip'.tar --files-from='" + list +
        "' && zstd -q -c '/x/t.zip'.tar > '/x/t.zip'"},
       "in/a*\nin/d\n"},
      {"GZIP: %a and %f", kArchiveGzip, kArchiverExtract, Members({{L"f g"}}), false, L"",
       {P("gzip") + " -dc '/x/t.zip' > 'f g'"}, ""},
      {"GZIP: compressing", kArchiveGzip, kArchiverCompress, Members({{L"f g"}}), false, L"",
       {P("gzip") + " -c 'f g' > '/x/t.zip'"}, ""},
      {"7ZIP: list file", kArchive7Zip, kArchiverDelete, Members({{L"x"}, {L"y", true}}), true, L"",
       {P("7z") + " d '/x/t.zip' @'" + list + "'"}, "x\ny\n"},
  };
  // Each case's description is attached to any failure inside the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ArchiverDefinition& d = g_settings.archivers[c.format];
    // Adding to a TAR/GZIP archive uses the compressUpdate template, which decompresses, updates
    // and recompresses.
    const Estring& templ =
        c.format == kArchiveTarGzip && c.mode == kArchiverCompress ? d.compressUpdate : TemplateFor(c.format, c.mode);
    const TArchiverPlan plan = PlanArchiverCommands(templ, Westring(L"/x/t.zip"), Westring(c.base.c_str()),
                                                    c.members, c.inList, d, c.mode, WideOf(list));
    std::vector<std::string> commands;
    for (const Westring& command : plan.commands) commands.push_back(Utf8(command));
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(std::string(plan.listText.c_str()), c.listText);
    // With inList every member is accounted for; each case without it passes a single member.
    EXPECT_EQ(plan.named.size(), c.inList ? c.members.size() : 1u);
  }
}

// The archive and member names hold shell syntax, and the single command is split the way a shell
// would to show that each arrives as one argument.
TEST_F(ArchiverCommandLine, WhatTheShellPassesOn) {
  // The shell's view of a ZIP extraction: every member one argument, the
  // directory pattern's star not expanded by the shell.
  const TArchiverPlan plan =
      PlanArchiverCommands(Estring("unzip --z"), Westring(L"/x/$(t).zip"), Westring(),
                           Members({{L"a; rm -rf ~"}, {L"`id`"}, {L"*", true}}), true, g_settings.archivers[kArchiveZip],
                           kArchiverExtract, Westring());
  ASSERT_EQ(plan.commands.size(), 1u);
  const std::string command = Utf8(plan.commands[0]);
  // Drops the program path up to the first space, leaving the template's options and the quoted
  // arguments.
  const std::string arguments = command.substr(command.find(' ') + 1);
  EXPECT_EQ(ShellWords(arguments), (std::vector<std::string>{"--z", "/x/$(t).zip", "a; rm -rf ~", "`id`", "\\*/*"}));
}

TEST_F(ArchiverCommandLine, UserTemplatesPlaceTheArchiveAndTheFiles) {
  const ArchiverDefinition& zip = g_settings.archivers[kArchiveZip];
  const struct {
    const char* templ;
    std::wstring archive;
    std::string command;
  } cases[] = {
      {"mytool %f into %a", L"/x/t.zip", P("mytool") + " 'a' into '/x/t.zip'"},
      {"mytool %a %a", L"/x/t.zip", P("mytool") + " '/x/t.zip' '/x/t.zip' 'a'"},
      {"mytool -q", L"/x/t.zip", P("mytool") + " -q '/x/t.zip' 'a'"},
      // An archive named like a placeholder stays as it is.
      {"mytool %a %f", L"/x/%f%a.zip", P("mytool") + " '/x/%f%a.zip' 'a'"},
      // A program not on the path stays as it is (RunArchiverOn names it).
      {"nosuch x", L"/x/t.zip", "nosuch x '/x/t.zip' 'a'"},
      {"  mytool", L"/x/t.zip", P("mytool") + " '/x/t.zip' 'a'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    // Compress mode with one member and no list, so only the template's placeholders decide the
    // layout.
    const TArchiverPlan plan = PlanArchiverCommands(Estring(c.templ), Westring(c.archive.c_str()), Westring(),
                                                    Members({{L"a"}}), false, zip, kArchiverCompress, Westring());
    ASSERT_EQ(plan.commands.size(), 1u);
    EXPECT_EQ(Utf8(plan.commands[0]), c.command);
  }
}

TEST_F(ArchiverCommandLine, LongListsAreSplitIntoSeveralRuns) {
  std::vector<TArchiverMember> members;
  // 80 names of 31 characters each, 33 once quoted, far more than one command may hold.
  for (int i = 0; i < 80; ++i) {
    TArchiverMember m;
    wchar_t name[64];
    swprintf(name, 64, L"member-with-a-long-name-%03d.txt", i);
    m.name = Westring(name);
    members.push_back(m);
  }
  const TArchiverPlan plan = PlanArchiverCommands(Estring("unzip --z"), Westring(L"/x/t.zip"), Westring(), members,
                                                  true, g_settings.archivers[kArchiveZip], kArchiverExtract, Westring());
  ASSERT_GT(plan.commands.size(), 1u);
  std::vector<std::string> named;
  for (const Westring& command : plan.commands) {
    // The template, the archive and the list stay within the limit.
    const std::string text = Utf8(command);
    const std::string prefix = P("unzip") + " --z '/x/t.zip' ";
    ASSERT_EQ(text.rfind(prefix, 0), 0u);
    // The limit counts the template as written and the quoted archive, not the program's resolved
    // path; the members part is whatever follows the prefix.
    EXPECT_LE(int(std::string("unzip --z").size() + std::string("'/x/t.zip'").size() + text.size() - prefix.size()),
              kArchiverCommandLimit);
    std::vector<std::string> words = ShellWords(text.substr(text.find(' ') + 1));
    ASSERT_GE(words.size(), 3u);
    // Words 0 and 1 are "--z" and the archive; the rest are members, collected across runs.
    named.insert(named.end(), words.begin() + 2, words.end());
  }
  ASSERT_EQ(named.size(), members.size());
  // Members keep their order across the split.
  for (size_t i = 0; i < members.size(); ++i) EXPECT_EQ(named[i], Utf8(members[i].name));
  EXPECT_EQ(plan.named.size(), members.size());
}

TEST_F(ArchiverCommandLine, NamesWithLineBreaksGoOnTheCommandLine) {
  // A list file holds a name a line: the others go there, these on a
  // command line after it.
  const TArchiverPlan plan =
      PlanArchiverCommands(g_settings.archivers[kArchiveRar].extract, Westring(L"/x/t.rar"), Westring(),
                           Members({{L"a"}, {L"b\nc"}, {L"d\re"}, {L"f"}}), true, g_settings.archivers[kArchiveRar],
                           kArchiverExtract, Westring(L"/tmp/l"));
  // Only names with no line break go into the list file.
  EXPECT_EQ(std::string(plan.listText.c_str()), "a\nf\n");
  // named gives the members in the order they were passed: the list's members first, then those on
  // the later command line.
  EXPECT_EQ(plan.named, (std::vector<int>{0, 3, 1, 2}));
  ASSERT_EQ(plan.commands.size(), 2u);
  EXPECT_EQ(Utf8(plan.commands[0]), P("rar") + " x -std '/x/t.rar' @'/tmp/l'");
  const std::string second = Utf8(plan.commands[1]);
  EXPECT_EQ(ShellWords(second.substr(second.find(' ') + 1)),
            (std::vector<std::string>{"x", "-std", "/x/t.rar", "b\nc", "d\re"}));
}

TEST_F(ArchiverCommandLine, AMissingProgramIsNamed) {
  // Programs are looked up on PATH, which here is the temporary directory, so zip is found and an
  // empty name comes back.
  EXPECT_EQ(Utf8(MissingArchiverProgram(Estring("zip -r"))), "");
  EXPECT_EQ(Utf8(MissingArchiverProgram(Estring("nosuch -x"))), "nosuch");
  // Every program of a command list, not only the first.
  EXPECT_EQ(Utf8(MissingArchiverProgram(Estring("gzip -dc %a > %a.tar && tar -rf %a.tar %f && nozip -c"))), "nozip");
  // The default update and delete templates of the compressed TAR formats only use programs the
  // fixture provides.
  for (int format : {kArchiveTarGzip, kArchiveTarZstd}) {
    EXPECT_EQ(Utf8(MissingArchiverProgram(g_settings.archivers[format].compressUpdate)), "");
    EXPECT_EQ(Utf8(MissingArchiverProgram(g_settings.archivers[format].deleteCommand)), "");
  }
}

TEST_F(ArchiverCommandLine, NothingToNameOrNoTemplateMeansNoCommand) {
  // An empty member list with inList set plans nothing.
  EXPECT_TRUE(PlanArchiverCommands(Estring("zip"), Westring(L"/x"), Westring(), {}, true,
                                   g_settings.archivers[kArchiveZip], kArchiverCompress, Westring())
                  .commands.empty());
  // GZIP has no delete template by default, so there is no command.
  EXPECT_TRUE(PlanArchiverCommands(Estring(), Westring(L"/x"), Westring(), Members({{L"a"}}), false,
                                   g_settings.archivers[kArchiveGzip], kArchiverDelete, Westring())
                  .commands.empty());
}

// Without a console the archiver still runs, and like every child it starts
// with no signal ignored or blocked that this program ignores or blocks.
TEST(ArchiverRun, WithoutAConsoleTheChildStartsWithDefaultSignals) {
  // The console is restored at the end; the checks before it are EXPECTs, so a failure does not
  // skip the restore.
  CConsole* const saved = g_console;
  g_console = nullptr;
  IgnoredSignals ignored;
  // The return value is the child's exit status, which is 0 when the child's check passes and 3
  // for "exit 3".
  EXPECT_EQ(RunArchiverOnTerminal(FromUtf8(Estring(IgnoredSignals::kCleanChildTest)), Westring()), 0);
  EXPECT_EQ(RunArchiverOnTerminal(Westring(L"exit 3"), Westring()), 3);
  g_console = saved;
}

}  // namespace
