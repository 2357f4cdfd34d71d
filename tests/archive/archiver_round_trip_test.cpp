// The archiver commands with the real archivers: compressing tagged files
// with hostile names, adding to an archive a panel shows, extracting and
// moving out of one, deleting members, writing back a changed member, and
// every flow that must keep the user's files when something fails.

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archive_copy_command.h"
#include "archive/archive_delete_command.h"
#include "archive/archive_entry_store.h"
#include "archive/archive_level.h"
#include "archive/archive_support.h"
#include "archive/archiver_commands.h"
#include "archive/compress_command.h"
#include "archive/member_extract_command.h"
#include "fileops/copy_command.h"
#include "fileops/delete_command.h"
#include "shell/placeholders.h"
#include "shell/shell_quote.h"
#include "tests/archive/archive_fixtures.h"
#include "tests/archive/archive_test_support.h"
#include "tests/usermenu/command_test_support.h"

namespace {

// Runs the panel archive commands end to end against real archiver programs (zip, unzip, tar,
// gzip, 7z and the tar compressors), driving them with queued keys and dialog answers. The
// ArchiverRoundTrip fixture builds on CommandTest: SetUp installs archive support, points TMP at
// its own temporaries_ directory so that Leftovers() can count what the commands leave there, and
// installs archive hooks that turn any archive read report into a test failure; TearDown undoes
// this in reverse. A typical test builds source files or an archive, uses Enter to put a panel
// inside the archive, queues input with Type/Key, and runs one command inside Drive. It then
// checks the archive with Listing, Lists or Content and the disk with PathExists or ReadFile.
// Several tests replace the command templates in g_settings with failing or partial ones to check
// that sources and archives survive.
const std::wstring kQuoted = L"it's \"quoted\" $HOME;`id`.txt";
constexpr KeyCode kShiftF7 = 0x3005A;

class ArchiverRoundTrip : public CommandTest {
 protected:
  // Base setup runs first so that the panels and settings exist before archive support is
  // installed and the hooks are swapped in.
  void SetUp() override {
    CommandTest::SetUp();
    InstallArchiveSupport();
    // getenv's pointer may not stay valid after setenv, so the old value is copied into oldTmp_,
    // and hadTmp_ records whether TMP existed at all, so that TearDown can choose between
    // restoring it and unsetting it.
    const char* tmp = getenv("TMP");
    hadTmp_ = tmp != nullptr;
    if (tmp) oldTmp_ = tmp;
    // With overwrite set to 1, this replaces any existing TMP. The tests expect the commands to
    // put their temporary directories and list files under TMP, which is why Leftovers() only has
    // to look in temporaries_.
    setenv("TMP", temporaries_.Path().c_str(), 1);
    TArchiveHooks hooks;
    // Any problem reported while an archive is read fails the current test. ADD_FAILURE does not
    // abort, so the test goes on and reports its other expectations too.
    hooks.report = [](const Westring& message, const Westring& archive) {
      ADD_FAILURE() << "archive read: " << Utf8(message) << " " << Utf8(archive);
    };
    // Reads are never treated as interrupted, so a long listing is always read to the end.
    hooks.breakRequested = [] { return false; };
    // SetArchiveHooks hands back the hooks it replaces; they are kept so that TearDown can put
    // them back.
    savedArchiveHooks_ = SetArchiveHooks(hooks);
  }
  // Undoes SetUp in reverse order: the archive hooks first, then TMP, then the base fixture.
  void TearDown() override {
    SetArchiveHooks(savedArchiveHooks_);
    // If TMP did not exist before the test, it is removed rather than left pointing at the
    // fixture's temporary directory.
    if (hadTmp_)
      setenv("TMP", oldTmp_.c_str(), 1);
    else
      unsetenv("TMP");
    CommandTest::TearDown();
  }

  // Everything the store lists, as "dir/name" and "dir/" for directories,
  // sorted.
  static std::vector<std::string> Listing(const std::string& archive) {
    // The trailing 0 is passed to Open as it stands. When the file cannot be opened as an archive,
    // the result is a single "(not an archive)" entry rather than an empty vector, so a comparison
    // fails with a readable value instead of matching an empty expectation.
    ArchiveEntryStore store;
    if (!store.Open(WideOf(archive), 0)) return {"(not an archive)"};
    std::vector<std::string> paths = Paths(store);
    // Sorting is by bytes, so the expected vectors follow that order: "-v.txt" comes before
    // "a.txt", which comes before "dir/" ('-' < 'a' < 'd'), and the quoted name starting with 'i'
    // sorts before "old.txt" and "plain.txt".
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  static bool Lists(const std::string& archive, const std::wstring& member) {
    ArchiveEntryStore store;
    // The && makes this false for a file that does not open as an archive, without asking about
    // the member.
    return store.Open(WideOf(archive), 0) && store.Exists(Westring(member.c_str()));
  }
  // The archiver's own copy of a member.
  static std::string Content(const std::string& command) {
    // Runs a shell command and collects its standard output in 4096-byte chunks. The exit status
    // from pclose is ignored, so a failing command shows up only as empty or partial output. If
    // popen fails, the result is the empty string.
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    if (pipe) pclose(pipe);
    return out;
  }
  // A failed ASSERT inside this void helper returns only from the helper; the calling test carries
  // on with the panel wherever it ended up.
  void Enter(Panel& panel, const std::string& path) {
    ASSERT_TRUE(ChangeDirectory(panel, WideOf(path))) << path;
    ReReadPanel(panel, 20);
    // A non-null archive shows that the panel now stands in an archive level and not in an
    // ordinary directory of the same name.
    ASSERT_NE(panel.archive, nullptr) << path;
  }
  // The temporary directories and list files the commands left behind.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    // Every entry except "." and ".." counts, both files and directories. Most tests expect none;
    // the nested-archive test expects exactly one while inside the inner archive.
    if (DIR* dir = opendir(temporaries_.Path().c_str())) {
      while (const dirent* d = readdir(dir))
        if (std::string(d->d_name) != "." && std::string(d->d_name) != "..") names.push_back(d->d_name);
      closedir(dir);
    }
    return names;
  }
  void MakeSources() {
    // Creates three top-level entries on the left: "plain.txt", the file named kQuoted, and "sub
    // dir" holding inner.txt. ReadPanels then makes them visible, so tests can tag them by name.
    leftDir_.File("plain.txt");
    WriteFile(leftDir_ / "plain.txt", "plain\n");
    WriteFile(leftDir_ / Utf8(kQuoted), "quoted\n");
    leftDir_.Dir("sub dir");
    WriteFile(leftDir_ / "sub dir/inner.txt", "inner\n");
    ReadPanels();
  }
  // A ZIP made by zip from files written for it.
  std::string MakeZip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    // EXPECT rather than ASSERT, so a missing zip does not stop the test here; it fails further on
    // when the archive is absent.
    EXPECT_TRUE(HaveProgram("zip")) << "zip is missing; scripts/packages.sh installs it";
    // Files are written in a throwaway stage directory and zip runs there, so members are stored
    // under the relative names given, such as "sub/b c.txt", and not under the stage's path.
    TempDir stage;
    std::string list;
    for (const auto& f : files) {
      const size_t slash = f.first.rfind('/');
      // Only the part before the last slash is created, so "sub/deep/d.txt" gets "sub/deep" made
      // with mkdir -p before the file is written.
      if (slash != std::string::npos) Shell(stage, "mkdir -p " + Quoted(f.first.substr(0, slash)));
      WriteFile(stage / f.first, f.second);
      list += " " + Quoted(f.first);
    }
    // Members are named explicitly rather than with -r, so only the listed files become members;
    // the new archive lies in archives_, outside both panel directories.
    Shell(stage, "zip -q " + Quoted(archives_ / name) + list);
    return archives_ / name;
  }
  // Goes through the wide form because ShellQuote works on wide strings.
  static std::string Quoted(const std::string& text) { return Utf8(ShellQuote(WideOf(text))); }

  // temporaries_ becomes TMP for the test, and archives_ holds archives and extraction targets
  // kept apart from the panel directories.
  TempDir temporaries_, archives_;
  bool hadTmp_ = false;
  std::string oldTmp_;
  TArchiveHooks savedArchiveHooks_;
};

// Each case pairs the name typed into the dialog with the file expected on disk. Typing "out" with
// TAR/GZIP selected yields "out.tar.gz", while "out.TAR" with TAR selected is kept exactly as
// typed.
TEST_F(ArchiverRoundTrip, CompressTaggedFilesIntoEachFormat) {
  const struct {
    int format;
    const char* program;
    std::wstring typed;
    std::string archive;
  } cases[] = {
      {kArchiveZip, "zip", L"out.zip", "out.zip"},
      {kArchiveTarGzip, "tar", L"out", "out.tar.gz"},
      {kArchive7Zip, "7z", L"out.7z", "out.7z"},
      {kArchiveTar, "tar", L"out.TAR", "out.TAR"},
  };
  MakeSources();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    REQUIRE_PROGRAM(c.program);
    // Tags are set again on each pass because a successful compress clears them.
    Tag(left_, {L"plain.txt", kQuoted, L"sub dir"});
    SetLastCompressFormat(c.format);
    Type(c.typed);
    Key(KC_ENTER);
    // The queued name and Enter answer the Compress dialog that CompressFiles opens. The result's
    // cursorPath names the new archive.
    const PanelCommandResult result = Drive([&] { return CompressFiles(left_); });
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(Utf8(result.cursorPath), leftDir_ / c.archive);
    const std::string archive = leftDir_ / c.archive;
    // The loop variable is a wstring built from each pointer, and kQuoted.c_str() keeps every
    // element of the braced list a const wchar_t*. The directory must be listed both as "sub dir"
    // and through its member.
    for (const std::wstring member : {L"plain.txt", kQuoted.c_str(), L"sub dir", L"sub dir/inner.txt"})
      EXPECT_TRUE(Lists(archive, member)) << Utf8(member);
    EXPECT_TRUE(TaggedNames(left_).empty());
    EXPECT_EQ(left_.entries.At(IndexOf(left_, L"plain.txt"))->tagMark, 1);
    EXPECT_TRUE(PathExists(leftDir_ / "plain.txt"));  // compressing keeps the sources
    EXPECT_TRUE(Leftovers().empty());
    // Rereading shows the new archive in the panel and gives the next format a fresh panel to tag.
    ReadPanels();
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiverRoundTrip, TheDialogRemembersTheFormat) {
  MakeSources();
  REQUIRE_PROGRAM("tar");
  Tag(left_, {L"plain.txt"});
  SetLastCompressFormat(kArchiveZip);
  std::vector<std::wstring> shown;
  // Keeps only the first screen captured while the command waits for input, which is the dialog as
  // first drawn.
  SetIdleHook([&] {
    if (shown.empty()) shown = Screen();
  });
  Type(L"chosen");
  Key(KC_TAB);  // to the formats, on the one chosen last
  // The number of Down presses equals the gap between the two format constants. This relies on the
  // list being drawn in the order of those constants, starting from ZIP, which was selected last.
  for (int i = 0; i < kArchiveTarGzip - kArchiveZip; ++i) Key(KC_DOWN);
  Key(KC_ENTER);
  Drive([&] { return CompressFiles(left_); });
  SetIdleHook(nullptr);
  // The choice made in the dialog becomes the remembered format, and the typed name gets that
  // format's extension.
  EXPECT_EQ(LastCompressFormat(), kArchiveTarGzip);
  EXPECT_TRUE(Lists(leftDir_ / "chosen.tar.gz", L"plain.txt"));
  bool title = false, first = false, last = false;
  // Looks in the captured rows for the dialog title, for a row with both "ZIP" and "GZIP", and for
  // a row with "TAR/BZIP2".
  for (const std::wstring& row : shown) {
    title = title || row.find(L" Compress Files ") != std::wstring::npos;
    first = first || (row.find(L"ZIP") != std::wstring::npos && row.find(L"GZIP") != std::wstring::npos);
    last = last || row.find(L"TAR/BZIP2") != std::wstring::npos;
  }
  EXPECT_TRUE(title && first && last);

  // Without tagged files nothing is asked.
  EXPECT_FALSE(Drive([&] { return CompressFiles(left_); }).ran);
}

// GZIP holds a single file: with two files tagged, the command stops with a message and ran is
// false, and then succeeds once only one file is tagged.
TEST_F(ArchiverRoundTrip, SingleFileFormatsTakeOneFile) {
  MakeSources();
  REQUIRE_PROGRAM("gzip");
  Tag(left_, {L"plain.txt", kQuoted});
  SetLastCompressFormat(kArchiveGzip);
  Type(L"two");
  Key(KC_ENTER);
  messagesExpected_ = true;
  EXPECT_FALSE(Drive([&] { return CompressFiles(left_); }).ran);
  EXPECT_EQ(messages_, (std::vector<std::string>{"GZIP archives cannot contain multiple files"}));

  messages_.clear();
  ReadPanels();
  // Every tag is cleared explicitly so that only kQuoted is tagged for the second run.
  for (int i = 0; i < left_.entries.Count(); ++i) SetEntryTag(left_, i, false);
  Tag(left_, {kQuoted});
  Type(L"one");
  Key(KC_ENTER);
  EXPECT_TRUE(Drive([&] { return CompressFiles(left_); }).ran);
  // gzip -dc writes the decompressed content to standard output, so Content sees exactly the one
  // file that was stored.
  EXPECT_EQ(Content("gzip -dc '" + (leftDir_ / "one.gz") + "'"), "quoted\n");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiverRoundTrip, AddToTheArchiveTheOtherPanelShows) {
  const std::string zip = MakeZip("t.zip", {{"old.txt", "old\n"}});
  leftDir_.File("new file.txt");
  WriteFile(leftDir_ / "new file.txt", "new\n");
  ReadPanels();
  // Nothing is tagged, so the command acts on the file under the cursor, and the prompt names that
  // single file.
  CursorOn(left_, L"new file.txt");
  Enter(right_, zip);
  std::vector<std::wstring> shown;
  SetIdleHook([&] {
    if (shown.empty()) shown = Screen();
  });
  Key(KC_ENTER);
  // A mode of 0 is a copy: the source must stay in place once it has been added to the archive.
  const PanelCommandResult result = Drive([&] { return CopyMoveFiles(left_, right_, 0); });
  SetIdleHook(nullptr);
  EXPECT_TRUE(result.ran);
  EXPECT_EQ(Listing(zip), (std::vector<std::string>{"new file.txt", "old.txt"}));
  EXPECT_EQ(Content("unzip -p '" + zip + "' 'new file.txt'"), "new\n");
  EXPECT_TRUE(PathExists(leftDir_ / "new file.txt"));
  bool prompt = false;
  // The prompt text starts with "Compress" and not "Copy", which shows that the archive
  // destination was recognised.
  for (const std::wstring& row : shown) prompt = prompt || row.find(L"Compress \"new file.txt\" to") != std::wstring::npos;
  EXPECT_TRUE(prompt);
  // The panel notices the changed archive.
  ReReadPanel(right_, 20);
  EXPECT_GE(FindEntryExact(right_, L"new file.txt"), 0);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ArchiverRoundTrip, MoveIntoAnArchiveDeletesTheSourcesAfterwards) {
  const std::string zip = MakeZip("t.zip", {{"old.txt", "old\n"}});
  MakeSources();
  Enter(right_, zip);
  Tag(left_, {L"plain.txt", kQuoted, L"sub dir"});
  Key(KC_ENTER);
  // With kCopyMoveMove the sources are deleted only after they are in the archive. The listing
  // shows the directory entry "sub dir/" beside its member.
  EXPECT_TRUE(Drive([&] { return CopyMoveFiles(left_, right_, kCopyMoveMove); }).ran);
  EXPECT_EQ(Listing(zip), (std::vector<std::string>{Utf8(kQuoted), "old.txt", "plain.txt", "sub dir/",
                                                    "sub dir/inner.txt"}));
  EXPECT_FALSE(PathExists(leftDir_ / "plain.txt"));
  EXPECT_FALSE(PathExists(leftDir_ / Utf8(kQuoted)));
  EXPECT_FALSE(PathExists(leftDir_ / "sub dir"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiverRoundTrip, MoveIntoAnArchiveKeepsTheSourcesWhenTheArchiverFails) {
  const std::string zip = MakeZip("t.zip", {{"old.txt", "old\n"}});
  MakeSources();
  Enter(right_, zip);
  // In each case the configured archiver fails in a different way. "false" exits with an error and
  // gives one error message; "true" reports success but adds nothing, so each tagged source is
  // reported as missing; the third adds plain.txt and only the directory entry of "sub dir", and
  // the trailing # makes the shell ignore whatever the command line adds after it.
  const struct {
    const char* what;
    const char* templ;
    std::vector<std::string> messages;
  } cases[] = {
      {"a failing archiver", "false", {"An error occurred compressing | to t.zip"}},
      {"an archiver that reports success but adds nothing",
       "true",
       // In panel order: directories first.
       {"Not found in the archive after compressing; it was kept | " + (leftDir_ / "sub dir"),
        "Not found in the archive after compressing; it was kept | " + (leftDir_ / "plain.txt")}},
      {"an archiver that adds only part of a directory",
       "zip %a plain.txt 'sub dir/' #",
       {"Not found in the archive after compressing; it was kept | " + (leftDir_ / "sub dir")}},
  };
  messagesExpected_ = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_settings.archivers[kArchiveZip].compress = c.templ;
    messages_.clear();
    ReadPanels();
    Tag(left_, {L"plain.txt", L"sub dir"});
    Key(KC_ENTER);
    Drive([&] { return CopyMoveFiles(left_, right_, kCopyMoveMove); });
    EXPECT_EQ(messages_, c.messages);
    EXPECT_EQ(ReadFile(leftDir_ / "sub dir/inner.txt"), "inner\n");
    // In the partial case plain.txt really reached the archive, so moving it away is allowed and
    // its presence is not checked. "sub dir" must stay because inner.txt never arrived.
    if (std::string(c.templ) != "zip %a plain.txt 'sub dir/' #") {
      EXPECT_EQ(ReadFile(leftDir_ / "plain.txt"), "plain\n");
    }
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(ArchiverRoundTrip, AnArchiveIsNotMovedIntoItself) {
  MakeZip("t.zip", {{"old.txt", "old\n"}});
  // The archive lies in the left panel's directory, inside a tagged directory too.
  leftDir_.Dir("holder");
  // Two copies of the same archive: one directly in the left directory, and one inside "holder",
  // so that each can be the right panel's archive in turn.
  Shell(leftDir_, "cp '" + (archives_ / "t.zip") + "' holder/t.zip && cp holder/t.zip t.zip");
  ReadPanels();
  messagesExpected_ = true;
  for (const char* tagged : {"t.zip", "holder"}) {
    SCOPED_TRACE(tagged);
    messages_.clear();
    // When "holder" is tagged, the right panel shows holder/t.zip; when "t.zip" is tagged, it
    // shows that same file. Either way, the move would put the archive inside itself.
    Enter(right_, leftDir_ / (std::string(tagged) == "holder" ? "holder/t.zip" : "t.zip"));
    ReadPanels();
    Tag(left_, {WideOf(tagged).c_str()});
    Key(KC_ENTER);
    EXPECT_FALSE(Drive([&] { return CopyMoveFiles(left_, right_, kCopyMoveMove); }).ran);
    ASSERT_EQ(messages_.size(), 1u);
    // rfind with position 0 succeeds only at the start, so this checks that the message begins
    // with the text while ignoring whatever follows.
    EXPECT_EQ(messages_[0].rfind("Cannot move an archive into itself", 0), 0u);
  }
  // The refused moves leave the inner archive with its single original member.
  EXPECT_EQ(Listing(leftDir_ / "holder/t.zip"), (std::vector<std::string>{"old.txt"}));
}

TEST_F(ArchiverRoundTrip, WhatCannotBeAddedTo) {
  REQUIRE_PROGRAM("gzip");
  WriteFile(archives_ / "one.txt", "one\n");
  Shell(archives_, "gzip one.txt");
  const std::string zip = MakeZip("t.zip", {{"dir/inside.txt", "x\n"}});
  leftDir_.File("a.txt");
  ReadPanels();
  CursorOn(left_, L"a.txt");
  messagesExpected_ = true;

  // The refusal comes before any dialog, which is why no key is queued for this call.
  Enter(right_, archives_ / "one.txt.gz");
  EXPECT_FALSE(Drive([&] { return CopyMoveFiles(left_, right_, 0); }).ran);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Cannot add to a GZIP file"}));

  messages_.clear();
  // Entering a directory inside the zip makes that directory the destination. The dialog is
  // answered, and only then is the command refused with the full path.
  Enter(right_, zip + "/dir");
  Key(KC_ENTER);
  EXPECT_FALSE(Drive([&] { return CopyMoveFiles(left_, right_, 0); }).ran);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Compressing into subdirectories not supported | " + zip + "/dir"}));
  EXPECT_EQ(Listing(zip), (std::vector<std::string>{"dir/inside.txt"}));

  // A destination outside the archive is an ordinary copy.
  messages_.clear();
  // The dialog's destination field is overwritten with a real directory, so the same call becomes
  // an ordinary file copy even though the right panel stays inside the archive.
  Type(WideOf(rightDir_.Path()).c_str());  // replaces the text the field starts with
  Key(KC_ENTER);
  EXPECT_TRUE(Drive([&] { return CopyMoveFiles(left_, right_, 0); }).ran);
  EXPECT_TRUE(PathExists(rightDir_ / "a.txt"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiverRoundTrip, ExtractMembersIntoTheOtherPanel) {
  const std::string zip =
      MakeZip("t.zip", {{"a.txt", "a\n"}, {Utf8(kQuoted), "q\n"}, {"sub/b c.txt", "b\n"}, {"sub/deep/d.txt", "d\n"}});
  Enter(left_, zip);
  // Two tagged members, so the prompt counts them ("Extract 2 files to"). The tags are cleared
  // once extraction succeeds.
  Tag(left_, {L"a.txt", kQuoted});
  std::vector<std::wstring> shown;
  SetIdleHook([&] {
    if (shown.empty()) shown = Screen();
  });
  Key(KC_ENTER);
  EXPECT_TRUE(Drive([&] { return CopyMoveFiles(left_, right_, 0); }).ran);
  SetIdleHook(nullptr);
  EXPECT_EQ(ReadFile(rightDir_ / "a.txt"), "a\n");
  EXPECT_EQ(ReadFile(rightDir_ / Utf8(kQuoted)), "q\n");
  EXPECT_TRUE(TaggedNames(left_).empty());
  bool prompt = false;
  for (const std::wstring& row : shown) prompt = prompt || row.find(L"Extract 2 files to") != std::wstring::npos;
  EXPECT_TRUE(prompt);

  // From a directory inside the archive: a directory with everything in it.
  Enter(left_, zip + "/sub");
  // Extraction is relative to the archive directory the panel shows: "deep" lands as
  // rightDir_/deep/d.txt, and no "sub" directory is created.
  CursorOn(left_, L"deep");
  Key(KC_ENTER);
  EXPECT_TRUE(Drive([&] { return CopyMoveFiles(left_, right_, 0); }).ran);
  EXPECT_EQ(ReadFile(rightDir_ / "deep/d.txt"), "d\n");
  EXPECT_FALSE(PathExists(rightDir_ / "sub"));
  // The four members written by MakeZip are all still listed, because a copy leaves the archive
  // untouched.
  EXPECT_EQ(Listing(zip).size(), 4u);  // nothing taken out of the archive
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiverRoundTrip, ExtractChecksTheDestination) {
  const std::string zip = MakeZip("t.zip", {{"a.txt", "a\n"}});
  Enter(left_, zip);
  CursorOn(left_, L"a.txt");
  messagesExpected_ = true;
  const struct {
    std::string destination;
    std::string message;
  } cases[] = {
      {rightDir_ / "missing/", "Directory does not exist | " + (rightDir_ / "missing/")},
      {rightDir_ / "missing", "Destination must be a valid directory | " + (rightDir_ / "missing")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    messages_.clear();
    const Westring destination = WideOf(c.destination);
    // false asks for a copy; the move tests pass true. The destination pointer takes the place of
    // the dialog, so no keys are queued.
    EXPECT_FALSE(Drive([&] { return ArchiveCopy(left_, right_, false, &destination); }).ran);
    EXPECT_EQ(messages_, (std::vector<std::string>{c.message}));
  }
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ArchiverRoundTrip, ExtractAndMoveDeletesOnlyWhatArrived) {
  const std::string zip = MakeZip("t.zip", {{"a.txt", "a\n"}, {"b.txt", "new b\n"}, {"c.txt", "c\n"}});
  WriteFile(rightDir_ / "b.txt", "old b\n");
  ReadPanels();
  Enter(left_, zip);
  Tag(left_, {L"a.txt", L"b.txt"});
  messagesExpected_ = true;
  // The one queued answer skips b.txt, so the existing destination file keeps its old content.
  answers_ = {kAnswerSkip};  // "File already exists, Overwrite?" for b.txt
  Key(KC_ENTER);
  EXPECT_TRUE(Drive([&] { return CopyMoveFiles(left_, right_, kCopyMoveMove); }).ran);
  EXPECT_EQ(messages_, (std::vector<std::string>{"File already exists, Overwrite? | " + (rightDir_ / "b.txt")}));
  EXPECT_EQ(ReadFile(rightDir_ / "a.txt"), "a\n");
  EXPECT_EQ(ReadFile(rightDir_ / "b.txt"), "old b\n");
  // Only a.txt actually arrived, so only a.txt is deleted from the archive; the skipped b.txt and
  // the untagged c.txt stay.
  EXPECT_EQ(Listing(zip), (std::vector<std::string>{"b.txt", "c.txt"}));
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ArchiverRoundTrip, ExtractAndMoveKeepsTheMembersWhenExtractionFails) {
  const std::string zip = MakeZip("t.zip", {{"a.txt", "a\n"}});
  // The extract template is replaced by a command that always fails, so nothing arrives and the
  // move must not delete anything.
  g_settings.archivers[kArchiveZip].extract = "false";
  Enter(left_, zip);
  CursorOn(left_, L"a.txt");
  messagesExpected_ = true;
  Key(KC_ENTER);
  // The command still counts as run; the failure shows up only as the message, and the archive
  // keeps its member.
  EXPECT_TRUE(Drive([&] { return CopyMoveFiles(left_, right_, kCopyMoveMove); }).ran);
  EXPECT_EQ(messages_, (std::vector<std::string>{"An error occurred extracting | from t.zip"}));
  EXPECT_EQ(Listing(zip), (std::vector<std::string>{"a.txt"}));
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ArchiverRoundTrip, TarMembersStoredWithDotSlash) {
  REQUIRE_PROGRAM("tar");
  WriteFile(archives_ / "a b.txt", "ab\n");
  // t.tar is written inside the very directory being archived, so tar's complaints and exit status
  // are discarded. Because the archive is made from ".", its members are stored with a leading
  // "./".
  Shell(archives_, "mkdir d && echo x > d/x.txt && tar -cf t.tar . 2>/dev/null; true");
  const std::string tar = archives_ / "t.tar";
  Enter(left_, tar);
  Tag(left_, {L"a b.txt", L"d"});
  Key(KC_ENTER);
  // The panel shows the names without "./", yet both extraction and deletion must find the stored
  // members.
  EXPECT_TRUE(Drive([&] { return CopyMoveFiles(left_, right_, kCopyMoveMove); }).ran);
  EXPECT_EQ(ReadFile(rightDir_ / "a b.txt"), "ab\n");
  EXPECT_EQ(ReadFile(rightDir_ / "d/x.txt"), "x\n");
  EXPECT_FALSE(Lists(tar, L"a b.txt"));
  EXPECT_FALSE(Lists(tar, L"d/x.txt"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiverRoundTrip, TarTakesNamesWithPatternCharactersAsTheyAre) {
  REQUIRE_PROGRAM("tar");
  // The untagged neighbours are traps: a glob reading of "star*.txt" would also match
  // "star-not.txt", and "q?.txt" would match "qq.txt".
  for (const char* name : {"star*.txt", "star-not.txt", "q?.txt", "qq.txt"}) WriteFile(leftDir_ / name, name);
  // Added under its own name: tar reads escapes in names.
  WriteFile(leftDir_ / "back\\slash", "b");
  ReadPanels();
  Tag(left_, {L"star*.txt", L"q?.txt", L"back\\slash"});
  SetLastCompressFormat(kArchiveTar);
  Type(L"t.tar");
  Key(KC_ENTER);
  ASSERT_TRUE(Drive([&] { return CompressFiles(left_); }).ran);
  const std::string tar = leftDir_ / "t.tar";
  // The literal quoting style prints names exactly as stored, backslash included. The output shows
  // that exactly the three tagged names went in, with none of their neighbours.
  EXPECT_EQ(Content("tar --quoting-style=literal -tf '" + tar + "' | sort"), "back\\slash\nq?.txt\nstar*.txt\n");
  Enter(right_, tar);
  Tag(right_, {L"star*.txt", L"q?.txt"});
  const Westring destination = WideOf(archives_.Path());
  // true makes this a move: the two pattern-named members are extracted into archives_ and then
  // deleted from the tar.
  EXPECT_TRUE(Drive([&] { return ArchiveCopy(right_, left_, true, &destination); }).ran);
  EXPECT_EQ(ReadFile(archives_ / "star*.txt"), "star*.txt");
  EXPECT_EQ(ReadFile(archives_ / "q?.txt"), "q?.txt");
  EXPECT_FALSE(PathExists(archives_ / "qq.txt"));
  // After the move, only the backslash name is left in the archive.
  EXPECT_EQ(Content("tar --quoting-style=literal -tf '" + tar + "'"), "back\\slash\n");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiverRoundTrip, DeleteMembersAndLeaveAnArchiveThatWentAway) {
  const std::string zip = MakeZip("t.zip", {{"a.txt", "a\n"}, {"dir/b.txt", "b\n"}, {"c.txt", "c\n"}});
  // Both kinds of delete confirmation are turned on; the tests expect the deletes to go ahead
  // without any queued answer.
  g_settings.confirmations = kConfirmDeleteFile | kConfirmDeleteTagged;
  Enter(left_, zip);
  // Deleting the tagged "dir" removes its member dir/b.txt as well.
  Tag(left_, {L"a.txt", L"dir"});
  EXPECT_TRUE(Drive([&] { return DeleteFiles(left_); }).ran);
  EXPECT_EQ(Listing(zip), (std::vector<std::string>{"c.txt"}));
  ReReadPanel(left_, 20);
  EXPECT_EQ(Names(left_), (std::vector<std::wstring>{L"..", L"c.txt"}));

  // An archiver that removes the archive (zip keeps an empty one): the
  // panel leaves it.
  g_settings.archivers[kArchiveZip].deleteCommand = "rm -f %a #";
  CursorOn(left_, L"c.txt");
  EXPECT_TRUE(Drive([&] { return DeleteFiles(left_); }).ran);
  EXPECT_FALSE(PathExists(zip));
  ReReadPanel(left_, 20);
  // Once the archive is gone, rereading drops the archive level, and the panel shows the directory
  // that held the archive.
  EXPECT_EQ(left_.archive, nullptr);
  EXPECT_EQ(Utf8(left_.directory), archives_.Path());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiverRoundTrip, SevenZipRoundTrip) {
  REQUIRE_PROGRAM("7z");
  MakeSources();
  Tag(left_, {L"plain.txt", kQuoted, L"sub dir"});
  SetLastCompressFormat(kArchive7Zip);
  Type(L"s.7z");
  Key(KC_ENTER);
  ASSERT_TRUE(Drive([&] { return CompressFiles(left_); }).ran);
  const std::string archive = leftDir_ / "s.7z";
  g_settings.confirmations = kConfirmDeleteFile | kConfirmDeleteTagged;
  Enter(right_, archive);
  CursorOn(right_, L"sub dir");
  // Deleting the directory under the cursor removes it together with its member, leaving the two
  // top-level files.
  EXPECT_TRUE(Drive([&] { return DeleteFiles(right_); }).ran);
  EXPECT_EQ(Listing(archive), (std::vector<std::string>{Utf8(kQuoted), "plain.txt"}));
  ReReadPanel(right_, 20);
  CursorOn(right_, kQuoted);
  const Westring destination = WideOf(archives_.Path());
  EXPECT_TRUE(Drive([&] { return ArchiveCopy(right_, left_, false, &destination); }).ran);
  EXPECT_EQ(ReadFile(archives_ / Utf8(kQuoted)), "quoted\n");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiverRoundTrip, MembersNamedToLeaveTheExtractionDirectoryStayInside) {
  // Written byte by byte: member names no archiver would write.
  std::vector<fixture::ZipMember> members = {
      {"../evil.txt", "evil\n"}, {"d/../../evil2.txt", "evil2\n"}, {"d/ok.txt", "ok\n"}, {"/abs.txt", "abs\n"}};
  WriteFile(archives_ / "hostile.zip", fixture::ZipArchive(members));
  TempDir outside;  // the destination lies in here
  Shell(outside, "mkdir dest");
  // The right panel is set to a directory nested one level inside outside, so that anything
  // escaping by one ".." would show up in outside's listing.
  right_.directory = WideOf(outside / "dest");
  ReReadPanel(right_, 20);
  Enter(left_, archives_ / "hostile.zip");
  messagesExpected_ = true;
  for (const std::wstring name : {L"d", L"evil.txt", L"abs.txt"}) {
    SCOPED_TRACE(Utf8(name));
    ReReadPanel(left_, 20);
    // Names the panel does not list are skipped. The expected messages below still require all
    // three attempts to have happened.
    if (FindEntryExact(left_, name.c_str()) < 0) continue;
    CursorOn(left_, name);
    const Westring destination = WideOf(outside / "dest");
    // Each attempt is expected to be refused with a message naming the member, so nothing is
    // written for it.
    Drive([&] { return ArchiveCopy(left_, right_, false, &destination); });
  }
  // Nothing beside the destination, above the archive or in the
  // temporary directory's parent.
  EXPECT_EQ(Content("ls -A '" + outside.Path() + "'"), "dest\n");
  EXPECT_FALSE(PathExists(archives_ / "evil.txt"));
  EXPECT_FALSE(PathExists(archives_ / "evil2.txt"));
  EXPECT_FALSE(PathExists(temporaries_.Path() + "/../evil.txt"));
  EXPECT_FALSE(PathExists(temporaries_.Path() + "/../evil2.txt"));
  EXPECT_FALSE(PathExists("/abs.txt"));
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"A member's stored path leads out of the extraction directory | d/evil2.txt",
                                      "A member's stored path leads out of the extraction directory | evil.txt",
                                      "A member's stored path leads out of the extraction directory | abs.txt"}));
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ArchiverRoundTrip, PlaceholdersNameExtractedCopiesOfMembers) {
  const std::string zip = MakeZip("t.zip", {{"dir/m e.txt", "member\n"}});
  Enter(left_, zip + "/dir");
  CursorOn(left_, L"m e.txt");
  Westring command(L"cat !f");
  TPlaceholderReport report;
  // !f stands for the current member. Expanding it extracts a temporary copy, puts that copy's
  // path into the command, and records it in report.extracted.
  ASSERT_EQ(ExpandPlaceholders(command, nullptr, left_, right_, 0, kPlaceholderRun, &report), kPlaceholdersExpanded);
  ASSERT_EQ(report.extracted.size(), 1u);
  // substr(4) skips "cat ". Splitting the rest into shell words must give exactly one word, so the
  // path with its space in "m e.txt" stays one argument.
  const std::vector<std::string> words = ShellWords(Utf8(command).substr(4));
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0], Utf8(report.extracted[0].file));
  EXPECT_EQ(ReadFile(words[0]), "member\n");
  // The kept temporary copies are removed here, and the check below confirms the extracted file is
  // gone.
  RemoveKeptTemporaries();
  EXPECT_FALSE(PathExists(words[0]));
  EXPECT_TRUE(Leftovers().empty());

  // A member that cannot be extracted cancels the command.
  g_settings.archivers[kArchiveZip].extract = "false";
  messagesExpected_ = true;
  Westring failing(L"cat !f");
  // Here the member cannot be extracted, so expansion reports cancellation instead of running with
  // a missing file; no report is passed this time.
  EXPECT_EQ(ExpandPlaceholders(failing, nullptr, left_, right_, 0, kPlaceholderRun), kPlaceholdersCancelled);
  EXPECT_EQ(messages_, (std::vector<std::string>{"An error occurred extracting | from t.zip"}));
}

TEST_F(ArchiverRoundTrip, AChangedMemberIsWrittenBack) {
  const std::string zip = MakeZip("t.zip", {{"dir/note.txt", "before\n"}, {"other.txt", "o\n"}});
  Enter(left_, zip + "/dir");
  CursorOn(left_, L"note.txt");
  TExtractedMember member;
  // Extracts the member to a temporary file and fills member, including the modification time it
  // had when extracted, which the write-back compares against.
  ASSERT_TRUE(ExtractArchiveMember(left_, *left_.Current(), member));
  EXPECT_EQ(ReadFile(Utf8(member.file)), "before\n");
  // Nothing has changed yet, so the write-back finds no work and returns 0 without calling the
  // archiver.
  EXPECT_EQ(UpdateArchiveMember(member), 0);  // unchanged: nothing to do
  WriteFile(Utf8(member.file), "after\n");
  // For utimensat, element 0 is the access time, left alone with UTIME_OMIT, and element 1 is the
  // modification time. Setting it 10 seconds past the recorded time ensures the edit is seen even
  // when the write happened within the same second as the extraction.
  const timespec later[2] = {{0, UTIME_OMIT}, {member.mtime.seconds + 10, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Utf8(member.file).c_str(), later, 0), 0);
  EXPECT_EQ(UpdateArchiveMember(member), 0);
  EXPECT_EQ(Content("unzip -p '" + zip + "' dir/note.txt"), "after\n");
  // The listing still has exactly two members, so the edited member replaced the old one rather
  // than being added a second time.
  EXPECT_EQ(Listing(zip), (std::vector<std::string>{"dir/note.txt", "other.txt"}));
  RemoveExtractedMember(member);
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArchiverRoundTrip, ANameWithALineBreakGoesOnTheCommandLine) {
  const std::string zip = MakeZip("t.zip", {{"old.txt", "old\n"}});
  WriteFile(leftDir_ / "line\nbreak.txt", "lb\n");
  leftDir_.File("fine.txt");
  ReadPanels();
  Enter(right_, zip);
  // A name with a newline cannot go on a line of a list file, so it must reach the archiver as a
  // command-line argument for the move to succeed.
  Tag(left_, {L"line\nbreak.txt", L"fine.txt"});
  Key(KC_ENTER);
  Drive([&] { return CopyMoveFiles(left_, right_, kCopyMoveMove); });
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(PathExists(leftDir_ / "line\nbreak.txt"));
  EXPECT_FALSE(PathExists(leftDir_ / "fine.txt"));
  // Byte order puts "fine.txt" first, then "line\nbreak.txt", then "old.txt" ('f' < 'l' < 'o').
  EXPECT_EQ(Listing(zip), (std::vector<std::string>{"fine.txt", "line\nbreak.txt", "old.txt"}));
  EXPECT_TRUE(Leftovers().empty());
}

// What the private copy of a changed archive leaves beside it: nothing.
std::vector<std::string> Beside(const TempDir& dir) {
  // Collects only names beginning with ".vk-"; rfind with position 0 tests the prefix.
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.Path().c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name).rfind(".vk-", 0) == 0) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

TEST_F(ArchiverRoundTrip, CompressedTarsAreChangedThroughTar) {
  const struct {
    int format;
    const char* program;
    const char* create;
    const char* name;
  } cases[] = {
      {kArchiveTarGzip, "gzip", "tar -czf", "t.tar.gz"},
      {kArchiveTarBzip2, "bzip2", "tar -cjf", "t.tbz"},
      {kArchiveTarXz, "xz", "tar -cJf", "t.tar.xz"},
      {kArchiveTarZstd, "zstd", "tar --zstd -cf", "t.tar.zst"},
  };
  REQUIRE_PROGRAM("tar");
  g_settings.confirmations = kConfirmDeleteFile | kConfirmDeleteTagged;
  // The command lines are what this is about: run without the terminal,
  // which the other tests go through, they take a fraction of the time.
  const ArchiverRunner saved = SetArchiverRunner([](const Westring& command, const Westring& directory) {
    const std::string line = "cd " + Quoted(Utf8(directory)) + " && { " + Utf8(command) + "\n} </dev/null >/dev/null 2>&1";
    const int status = system(line.c_str());
    // The exit code is returned for a normal exit, and -1 when the shell was ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    REQUIRE_PROGRAM(c.program);
    TempDir stage;
    Shell(stage, "mkdir dir && echo a > a.txt && echo b > dir/b.txt");
    const std::string archive = archives_ / c.name;
    // Each case builds its archive with tar's own flag for that compressor, from a.txt and dir in
    // a fresh stage.
    Shell(stage, std::string(c.create) + " " + Quoted(archive) + " a.txt dir");
    WriteFile(leftDir_ / "plain.txt", "plain\n");
    WriteFile(leftDir_ / Utf8(kQuoted), "quoted\n");
    // A name starting with "-" could be read by tar as an option, so it is added in its own copy
    // to check that it arrives as a member.
    WriteFile(leftDir_ / "-v.txt", "dash\n");
    ReadPanels();
    Enter(right_, archive);
    // The format is detected from the archive itself and must match the compressor used to create
    // it.
    EXPECT_EQ(right_.archive->Store().Format(), c.format);

    // F5 into it: hostile names too.
    Tag(left_, {L"plain.txt", kQuoted});
    Key(KC_ENTER);
    EXPECT_TRUE(Drive([&] { return CopyMoveFiles(left_, right_, 0); }).ran);
    // The first copy has cleared the tags, so this second copy acts on the cursor file alone.
    CursorOn(left_, L"-v.txt");
    Key(KC_ENTER);
    EXPECT_TRUE(Drive([&] { return CopyMoveFiles(left_, right_, 0); }).ran);
    EXPECT_EQ(Listing(archive),
              (std::vector<std::string>{"-v.txt", "a.txt", "dir/", "dir/b.txt", Utf8(kQuoted), "plain.txt"}));

    // F8 in it.
    for (const wchar_t* name : {L"a.txt", L"-v.txt"}) {
      // The panel is reread before each delete so the cursor is placed on entries listed from the
      // archive as it is now.
      ReReadPanel(right_, 20);
      CursorOn(right_, name);
      EXPECT_TRUE(Drive([&] { return DeleteFiles(right_); }).ran);
    }
    EXPECT_EQ(Listing(archive), (std::vector<std::string>{"dir/", "dir/b.txt", Utf8(kQuoted), "plain.txt"}));

    // A member edited and written back.
    ReReadPanel(right_, 20);
    CursorOn(right_, kQuoted);
    TExtractedMember member;
    ASSERT_TRUE(ExtractArchiveMember(right_, *right_.Current(), member));
    EXPECT_EQ(ReadFile(Utf8(member.file)), "quoted\n");
    WriteFile(Utf8(member.file), "edited\n");
    // Same modification-time bump as in the zip write-back test, so the change is detected.
    const timespec later[2] = {{0, UTIME_OMIT}, {member.mtime.seconds + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Utf8(member.file).c_str(), later, 0), 0);
    EXPECT_EQ(UpdateArchiveMember(member), 0);
    RemoveExtractedMember(member);
    // Replaced, not stored twice.
    EXPECT_EQ(Content("tar -xOf " + Quoted(archive) + " " + Quoted(Utf8(kQuoted))), "edited\n");
    EXPECT_EQ(Listing(archive), (std::vector<std::string>{"dir/", "dir/b.txt", Utf8(kQuoted), "plain.txt"}));

    // F5 out of it: a directory.
    ReReadPanel(right_, 20);
    CursorOn(right_, L"dir");
    TempDir out;
    const Westring destination = WideOf(out.Path());
    EXPECT_TRUE(Drive([&] { return ArchiveCopy(right_, left_, false, &destination); }).ran);
    EXPECT_EQ(ReadFile(out / "dir/b.txt"), "b\n");

    // Reopening checks that every change was written back with the same compression the archive
    // started with.
    ArchiveEntryStore store;
    ASSERT_TRUE(store.Open(WideOf(archive), 0));
    EXPECT_EQ(store.Format(), c.format);
    EXPECT_TRUE(Leftovers().empty());
    // No ".vk-" files may remain beside the archive once the changes are done.
    EXPECT_TRUE(Beside(archives_).empty());
    EXPECT_TRUE(messages_.empty());
  }
  SetArchiverRunner(saved);
}

TEST_F(ArchiverRoundTrip, AFailedChangeLeavesTheArchiveAsItWas) {
  REQUIRE_PROGRAM("tar");
  TempDir stage;
  Shell(stage, "echo a > a.txt && echo b > b.txt");
  const std::string archive = archives_ / "t.tgz";
  Shell(stage, "tar -czf " + Quoted(archive) + " a.txt b.txt");
  const std::string before = ReadFile(archive);
  WriteFile(leftDir_ / "new.txt", "new\n");
  ReadPanels();
  Enter(right_, archive);
  g_settings.confirmations = kConfirmDeleteFile | kConfirmDeleteTagged;
  messagesExpected_ = true;
  const struct {
    const char* what;
    const char* update;
    const char* remove;
  } cases[] = {
      // tar fails after the archive was decompressed.
      {"tar fails", "gzip -dc %a > %a.tar && tar -rf %a.tar no-such-file && gzip -c %a.tar > %a",
       "gzip -dc %a > %a.tar && tar --delete -f %a.tar no-such-member && gzip -c %a.tar > %a"},
      // The archive was already overwritten when the last step failed.
      {"the last step fails", "gzip -c /dev/null > %a && false", "gzip -c /dev/null > %a && false"},
      // Interrupted like Ctrl+C in the terminal.
      {"killed", "truncate -s 0 %a && kill -INT $$", "truncate -s 0 %a && kill -INT $$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_settings.archivers[kArchiveTarGzip].compressUpdate = c.update;
    g_settings.archivers[kArchiveTarGzip].deleteCommand = c.remove;
    messages_.clear();
    CursorOn(left_, L"new.txt");
    Key(KC_ENTER);
    // The move still counts as run, but new.txt must stay because the archive was never changed.
    EXPECT_TRUE(Drive([&] { return CopyMoveFiles(left_, right_, kCopyMoveMove); }).ran);
    EXPECT_TRUE(PathExists(leftDir_ / "new.txt"));
    ReReadPanel(right_, 20);
    CursorOn(right_, L"a.txt");
    EXPECT_TRUE(Drive([&] { return DeleteFiles(right_); }).ran);
    // Both the add and the delete must report their errors, one message each, in the order they
    // ran.
    EXPECT_EQ(messages_, (std::vector<std::string>{"An error occurred compressing | to t.tgz",
                                                   "An error occurred deleting | from t.tgz"}));
    EXPECT_EQ(ReadFile(archive), before);
    EXPECT_TRUE(Beside(archives_).empty());
    EXPECT_TRUE(Leftovers().empty());
  }

  // A new archive that a failed run began does not stay.
  messages_.clear();
  // The template creates the new archive and then fails. The half-made "fresh.tar.gz", named from
  // "fresh" plus the format's extension, must not remain, and the source must stay.
  g_settings.archivers[kArchiveTarGzip].compress = "tar -czf %a %f && false";
  Tag(left_, {L"new.txt"});
  SetLastCompressFormat(kArchiveTarGzip);
  Type(L"fresh");
  Key(KC_ENTER);
  EXPECT_TRUE(Drive([&] { return CompressFiles(left_); }).ran);
  EXPECT_EQ(messages_, (std::vector<std::string>{"An error occurred compressing | to fresh.tar.gz"}));
  EXPECT_FALSE(PathExists(leftDir_ / "fresh.tar.gz"));
  EXPECT_TRUE(PathExists(leftDir_ / "new.txt"));
}

TEST_F(ArchiverRoundTrip, AMissingArchiverIsNamed) {
  const std::string zip = MakeZip("t.zip", {{"a.txt", "a\n"}});
  const std::string before = ReadFile(zip);
  g_settings.archivers[kArchiveZip].extract = "vk-no-such-unzip -x";
  // The delete template really removes a.txt with zip -d before calling a program that does not
  // exist. The unchanged bytes checked below show that this partial change did not reach the
  // archive.
  g_settings.archivers[kArchiveZip].deleteCommand = "zip -d %a %f && vk-no-such-zip";
  g_settings.confirmations = kConfirmDeleteFile | kConfirmDeleteTagged;
  Enter(left_, zip);
  CursorOn(left_, L"a.txt");
  messagesExpected_ = true;
  Key(KC_ENTER);
  // The copy, the delete and the direct extraction each fail in turn, giving the three messages in
  // that order; their results are not checked.
  Drive([&] { return CopyMoveFiles(left_, right_, 0); });
  Drive([&] { return DeleteFiles(left_); });
  TExtractedMember member;
  EXPECT_FALSE(ExtractArchiveMember(left_, *left_.Current(), member));
  EXPECT_EQ(messages_, (std::vector<std::string>{"The archiver program was not found | vk-no-such-unzip",
                                                 "The archiver program was not found | vk-no-such-zip",
                                                 "The archiver program was not found | vk-no-such-unzip"}));
  EXPECT_EQ(ReadFile(zip), before);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ArchiverRoundTrip, ALinkMemberNeverLeadsALaterMemberOutside) {
  REQUIRE_PROGRAM("tar");
  TempDir outside;
  // A link to a directory outside, then a member written through it.
  fixture::TarHeader link = fixture::Header("d/l", '2');
  link.link = outside.Path();
  const std::string tar = fixture::TarMember(fixture::Header("d/", '5')) + fixture::TarMember(link) +
                          fixture::TarMember(fixture::Header("d/l/planted.txt", '0', 6), "owned\n") +
                          fixture::TarMember(fixture::Header("e.txt", '0', 2), "e\n") + fixture::TarEnd();
  WriteFile(archives_ / "links.tar", tar);
  Enter(left_, archives_ / "links.tar");
  messagesExpected_ = true;
  TempDir dest;
  const Westring destination = WideOf(dest.Path());
  CursorOn(left_, L"d");
  // The whole extraction of "d" is refused, so not even the link or the directory is written, and
  // dest stays empty.
  EXPECT_FALSE(Drive([&] { return ArchiveCopy(left_, right_, false, &destination); }).ran);
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"A member lies below a symbolic link of the archive | d/l/planted.txt"}));
  EXPECT_FALSE(PathExists(outside / "planted.txt"));
  EXPECT_EQ(Content("ls -A '" + dest.Path() + "'"), "");
  // Members beside the link still come out.
  messages_.clear();
  CursorOn(left_, L"e.txt");
  // Refusing "d" does not poison the archive: e.txt, beside the link, extracts normally.
  EXPECT_TRUE(Drive([&] { return ArchiveCopy(left_, right_, false, &destination); }).ran);
  EXPECT_EQ(ReadFile(dest / "e.txt"), "e\n");
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ArchiverRoundTrip, AnArchiveInsideAnArchiveIsEnteredThroughATemporaryCopy) {
  REQUIRE_PROGRAM("tar");
  TempDir stage;
  // inner.tgz is built from dir and moved into "in", so that the zip stores it as in/inner.tgz.
  Shell(stage, "mkdir -p dir && echo deep > dir/x.txt && tar -czf inner.tgz dir && mkdir in && mv inner.tgz in/");
  Shell(stage, "zip -q -r " + Quoted(archives_ / "outer.zip") + " in");
  const std::string outer = archives_ / "outer.zip";
  const std::string before = ReadFile(outer);
  // The path goes through both archives at once. The inner archive is read from a copy extracted
  // to the temporary directory, which is the single leftover counted below.
  Enter(left_, outer + "/in/inner.tgz/dir");
  EXPECT_EQ(Names(left_), (std::vector<std::wstring>{L"..", L"x.txt"}));
  EXPECT_EQ(Leftovers().size(), 1u);  // the extracted inner archive

  // Viewed and extracted like any member.
  CursorOn(left_, L"x.txt");
  TExtractedMember member;
  ASSERT_TRUE(ExtractArchiveMember(left_, *left_.Current(), member));
  EXPECT_EQ(ReadFile(Utf8(member.file)), "deep\n");
  RemoveExtractedMember(member);
  TempDir out;
  const Westring destination = WideOf(out.Path());
  EXPECT_TRUE(Drive([&] { return ArchiveCopy(left_, right_, false, &destination); }).ran);
  EXPECT_EQ(ReadFile(out / "x.txt"), "deep\n");

  // Not changed: the change could not reach the outer archive.
  messagesExpected_ = true;
  g_settings.confirmations = kConfirmDeleteFile | kConfirmDeleteTagged;
  // The cursor is still on x.txt inside the inner archive. The delete is refused because the
  // change could not be carried back into outer.zip.
  Drive([&] { return DeleteFiles(left_); });
  EXPECT_EQ(messages_, (std::vector<std::string>{"An archive inside another archive cannot be changed | " + outer +
                                                 "/in/inner.tgz"}));
  EXPECT_EQ(ReadFile(outer), before);

  // Up into the outer archive, then out: the copy goes with its level.
  ASSERT_TRUE(ChangeDirectory(left_, WideOf(outer + "/in")));
  ReReadPanel(left_, 20);
  EXPECT_NE(left_.archive, nullptr);
  EXPECT_TRUE(Leftovers().empty());
  ASSERT_TRUE(ChangeDirectory(left_, WideOf(outer + "/in/inner.tgz")));
  ReReadPanel(left_, 20);
  EXPECT_EQ(Names(left_), (std::vector<std::wstring>{L"..", L"dir"}));
  // Leaving for a plain directory drops every archive level, and again nothing is left in the
  // temporary directory.
  ASSERT_TRUE(ChangeDirectory(left_, WideOf(archives_.Path())));
  ReReadPanel(left_, 20);
  EXPECT_EQ(left_.archive, nullptr);
  EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
