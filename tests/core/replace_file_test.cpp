// Replacing a file through a temporary one, on real files: whatever fails,
// the old file stays byte for byte and no temporary file is left.

#include "core/replace_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/std_file.h"
#include "core/utf8.h"
#include "tests/support/run_as_nobody.h"

namespace {

// Each test gets a fresh directory made by mkdtemp. TearDown turns off both failure seams, so a
// case that set one and then failed an assertion cannot pass it on to the next test. It then
// deletes the directory recursively.
class ReplaceFileTest : public ::testing::Test {
 protected:
  // mkdtemp rewrites the X characters in pattern in place, so dir_ is taken from pattern only
  // after the call has succeeded.
  void SetUp() override {
    char pattern[] = "/tmp/vkl_replace_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // A count of 0 turns the StdFile write seam off. The cases below use 0 to mean that no write
    // fails.
    StdFile::FailWriteOnce(0, 0);
    FailNextReplaceRename(0);
    // The path is single-quoted for the shell. The assertion needs rm to succeed, which a
    // directory left without write permission would prevent for a non-root user.
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // ReplaceFile takes a Westring path, so the byte path is converted with PathFromBytes.
  Westring Wide(const std::string& name) const { return PathFromBytes(Path(name).c_str()); }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream out(Path(name), std::ios::binary);
    out << bytes;
  }
  std::string Get(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
    return names;
  }
  // Only the permission and set-id bits are kept (07777). A failed stat gives 0, so a missing file
  // reads as mode 0.
  mode_t Mode(const std::string& name) const {
    struct stat st;
    return stat(Path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  // Writes text through a StdFile, as most callers do.
  int Replace(const std::string& name, const std::string& text, const ReplaceFileOptions& options = {}) {
    // The writer's own Write result is dropped. An injected write failure can only show up through
    // ReplaceFile's return value.
    return ReplaceFile(
        Wide(name), [&](StdFile& out) { out.Write(text.data(), int(text.size())); }, options);
  }

  std::string dir_;
};

TEST_F(ReplaceFileTest, EveryFailureKeepsTheOldFile) {
  const std::string old(6000, 'o'), text(9000, 'n');
  const struct {
    const char* name;
    int failingWrite;  // StdFile's seam, 0: none
    int renameError;
    int writerError;   // returned by the writer itself
    int result;
  } cases[] = {
      {"the first write fails", 1, 0, 0, ENOSPC},
      {"the last write fails", 3, 0, 0, EIO},
      {"the rename fails", 0, EXDEV, 0, EXDEV},
      {"the writer fails", 0, 0, EFBIG, EFBIG},
  };
  // The old bytes are written again for every case, so each case starts from the same file
  // whatever the previous one left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("file", old);
    // The case's result doubles as the injected errno. For the rename and writer cases it is
    // passed too, but failingWrite 0 means that no write fails.
    StdFile::FailWriteOnce(c.failingWrite, c.result);
    FailNextReplaceRename(c.renameError);
    const ReplaceFileOutcome outcome = ReplaceFileWith(Wide("file"), [&](const Westring& temporary) {
      StdFile out;
      // EBADF matches none of the expected results, so a temporary that cannot be opened shows up
      // as a mismatch and not as a pass.
      if (out.Open(temporary, StdFile::kWrite) != 0) return EBADF;
      out.Write(text.data(), int(text.size()));
      const int error = out.Close();
      // Close reports a write failure that happened earlier, so its error comes first. Only a
      // clean close returns writerError, which tests that a nonzero writer result alone stops the
      // replacement.
      return error != 0 ? error : c.writerError;
    });
    EXPECT_EQ(outcome.error, c.result);
    EXPECT_EQ(Get("file"), old);
    EXPECT_EQ(Names(), std::set<std::string>{"file"});
    // Resetting here keeps a seam that never fired from firing in the next case.
    StdFile::FailWriteOnce(0, 0);
  }
  // A plain replacement after all the faults must succeed, so none of them left state behind.
  EXPECT_EQ(Replace("file", text), 0);
  EXPECT_EQ(Get("file"), text);
}

// temporaryFor picks the temporary's name. A stale "file.new" that is already there must not block
// the replacement and must not remain afterwards.
TEST_F(ReplaceFileTest, AFixedTemporaryNameReplacesAStaleOne) {
  ReplaceFileOptions options;
  options.temporaryFor = [](const Westring& target) { return target + L".new"; };
  Put("file", "old");
  Put("file.new", "left over by a crash");
  EXPECT_EQ(Replace("file", "new", options), 0);
  EXPECT_EQ(Get("file"), "new");
  EXPECT_EQ(Names(), std::set<std::string>{"file"});
  // A fixed name that is the file's own would delete the file first.
  options.temporaryFor = [](const Westring& target) { return target; };
  // The first write fails with ENOSPC, yet "new" survives, so the target is not truncated before
  // the new contents are safely written.
  StdFile::FailWriteOnce(1, ENOSPC);
  EXPECT_EQ(Replace("file", "newer", options), ENOSPC);
  EXPECT_EQ(Get("file"), "new");
  EXPECT_EQ(Replace("file", "newer", options), 0);
  EXPECT_EQ(Get("file"), "newer");
  EXPECT_EQ(Names(), std::set<std::string>{"file"});
}

TEST_F(ReplaceFileTest, ModeOwnerAndLinksAreKept) {
  Put("private", "old");
  ASSERT_EQ(chmod(Path("private").c_str(), 0604), 0);
  EXPECT_EQ(Replace("private", "new"), 0);
  EXPECT_EQ(Mode("private"), 0604u);

  ReplaceFileOptions options;
  options.newFileMode = 0640;
  // umask returns the previous mask, which is restored right after. Example: 0640 & ~022 stays
  // 0640, because 022 clears only write bits that 0640 does not have.
  const mode_t mask = umask(022);
  EXPECT_EQ(Replace("fresh", "x", options), 0);
  umask(mask);
  EXPECT_EQ(Mode("fresh"), 0640u & ~022u);

  // A link stays a link, also one that leads to no file yet.
  ASSERT_EQ(symlink("target", Path("link").c_str()), 0);
  EXPECT_EQ(Replace("link", "through the link"), 0);
  struct stat st;
  ASSERT_EQ(lstat(Path("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Get("target"), "through the link");

  // Changing ownership needs root. The replaced file must keep the uid and gid it was given.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(Path("private").c_str(), 65534, 65534), 0);
    EXPECT_EQ(Replace("private", "newer"), 0);
    ASSERT_EQ(stat(Path("private").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
}

// A directory cannot be replaced (EISDIR). When beforeReplace returns false, the outcome is marked
// declined, the old file stays, and no temporary remains.
TEST_F(ReplaceFileTest, WhatCannotBeReplacedIsLeftAlone) {
  ASSERT_EQ(mkdir(Path("directory").c_str(), 0755), 0);
  EXPECT_EQ(Replace("directory", "text"), EISDIR);
  Put("file", "old");
  ReplaceFileOptions options;
  options.beforeReplace = [] { return false; };
  const ReplaceFileOutcome outcome = ReplaceFileWith(
      Wide("file"), [](const Westring&) { return 0; }, options);
  EXPECT_TRUE(outcome.declined);
  EXPECT_EQ(Get("file"), "old");
  EXPECT_EQ(Names(), (std::set<std::string>{"directory", "file"}));
}

// ---------------------------------------------------------------- in place

TEST_F(ReplaceFileTest, AFileWithOtherHardLinksIsRewrittenInPlace) {
  // A second hard link shares the inode. The expectations show the new bytes go into that inode
  // (inPlace), so both names see them, and the shorter text truncates the 9000 bytes.
  Put("file", std::string(9000, 'o'));
  ASSERT_EQ(link(Path("file").c_str(), Path("other").c_str()), 0);
  const std::string text = "shorter now";
  ReplaceFileOutcome outcome = ReplaceFileWithBytes(Wide("file"), text.data(), text.size());
  EXPECT_EQ(outcome.error, 0);
  EXPECT_TRUE(outcome.inPlace);
  EXPECT_EQ(Get("file"), text);
  EXPECT_EQ(Get("other"), text) << "the other name sees the new contents";
  EXPECT_EQ(Names(), (std::set<std::string>{"file", "other"}));

  // A write that fails once writing began leaves the file part new: said so.
  StdFile::FailWriteOnce(1, EIO);
  const std::string longer(20000, 'n');
  // The first system write of the 20000 bytes fails with EIO. The outcome reports damaged, and no
  // temporary name appears.
  outcome = ReplaceFileWithBytes(Wide("other"), longer.data(), longer.size());
  EXPECT_EQ(outcome.error, EIO);
  EXPECT_TRUE(outcome.damaged);
  EXPECT_EQ(Names(), (std::set<std::string>{"file", "other"}));
  // Retrying with the seam spent succeeds, and the other name sees the full 20000 bytes.
  outcome = ReplaceFileWithBytes(Wide("other"), longer.data(), longer.size());
  EXPECT_EQ(outcome.error, 0);
  EXPECT_EQ(Get("file"), longer);
}

// Mode 0555 forbids creating or removing entries, so no temporary can be made. The 0666 file must
// be rewritten in place, while the 0444 file and a new name are refused with EACCES.
TEST_F(ReplaceFileTest, AFileInADirectoryThatTakesNoNewFileIsRewrittenInPlace) {
  Put("file", "old contents");
  Put("fixed", "cannot be written");
  ASSERT_EQ(chmod(Path("file").c_str(), 0666), 0);
  ASSERT_EQ(chmod(Path("fixed").c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  // Each failed check returns its own code, so the single comparison at the end tells which step
  // went wrong, also when the body runs through RunAsNobody.
  const auto body = [this]() {
    const std::string text = "new";
    const ReplaceFileOutcome outcome = ReplaceFileWithBytes(Wide("file"), text.data(), text.size());
    if (outcome.error != 0 || !outcome.inPlace) return 1;
    if (Get("file") != text || Names() != std::set<std::string>{"file", "fixed"}) return 2;
    // A file it may not write either: refused before anything changed.
    const ReplaceFileOutcome refused = ReplaceFileWithBytes(Wide("fixed"), text.data(), text.size());
    if (refused.error != EACCES || refused.damaged || Get("fixed") != "cannot be written") return 3;
    // Nor can a new file be made there.
    if (ReplaceFileWithBytes(Wide("new"), text.data(), text.size()).error != EACCES) return 4;
    return 0;
  };
  // Root is not bound by the directory's mode bits, so as root the body runs through RunAsNobody.
  EXPECT_EQ(geteuid() == 0 ? RunAsNobody(body) : body(), 0);
  // Giving the directory write permission again lets TearDown's rm delete its entries.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
}

}  // namespace
