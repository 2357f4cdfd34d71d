// The mount table: its fields and escapes as tables, a table file of the
// test's own over real directories (what is listed, with what sizes), the
// change of the table, and the mount that holds a path.

#include "mounts/mount_list.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "tests/panels/panel_test_support.h"
#include "tests/support/text.h"

namespace {


// A backslash is decoded only when three octal digits follow and their value fits a byte: \040 is
// 32, a space, and \134 is 92, a backslash, while \400 is 256 and stays as written, as do a short
// or non-octal escape and a lone backslash.
TEST(MountTable, FieldsDecodeTheirOctalEscapes) {
  struct Case {
    const char* field;
    const char* decoded;
  } cases[] = {
      {"/mnt/my\\040disk", "/mnt/my disk"},
      {"a\\011b", "a\tb"},
      {"back\\134slash", "back\\slash"},
      {"new\\012line", "new\nline"},
      {"\\04", "\\04"},        // too short
      {"\\0x12", "\\0x12"},    // not octal
      {"\\400", "\\400"},      // above a byte
      {"plain", "plain"},
      {"\\", "\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(std::string(DecodeMountField(c.field).c_str()), c.decoded);
  }
}

// Fields are split on blanks and tabs, leading ones skipped; only the first three are needed, and
// the mount point is octal-decoded. A line with fewer than three fields is refused, and its
// outputs are not checked.
TEST(MountTable, ALineGivesItsFirstThreeFields) {
  struct Case {
    const char* line;
    bool parsed;
    const char *device, *point, *type;
  } cases[] = {
      {"/dev/sda1 /mnt/usb vfat rw,nosuid 0 0\n", true, "/dev/sda1", "/mnt/usb", "vfat"},
      {"/dev/sdb1\t/media/my\\040stick\text4\trw\n", true, "/dev/sdb1", "/media/my stick", "ext4"},
      {"   server:/export   /net   nfs4\n", true, "server:/export", "/net", "nfs4"},
      {"only two\n", false, "", "", ""},
      {"\n", false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Estring device, point, type;
    ASSERT_EQ(ParseMountLine(c.line, device, point, type), c.parsed);
    if (!c.parsed) continue;
    EXPECT_EQ(std::string(device.c_str()), c.device);
    EXPECT_EQ(std::string(point.c_str()), c.point);
    EXPECT_EQ(std::string(type.c_str()), c.type);
  }
}

class MountListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Dir("disk");
    dir_.Dir("with space");
    dir_.Dir("ram");
  }
  // The table file: lines, with "@" standing for the test's directory.
  void WriteTable(const std::vector<std::string>& lines) const {
    std::ofstream out(dir_ / "mtab", std::ios::trunc);
    for (std::string line : lines) {
      for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, dir_.Path());
      out << line << "\n";
    }
  }
  Estring Table() const { return Estring((dir_ / "mtab").c_str()); }
  // The mount points in list order, as UTF-8.
  static std::vector<std::string> Points(const CMountPointList& list) {
    std::vector<std::string> points;
    points.reserve(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i) points.push_back(Utf8(list.At(i)->mountPoint));
    return points;
  }

  TempDir dir_;
};

TEST_F(MountListTest, EmptyRamAndVanishedMountsAreLeftOutUnlessAllAreAsked) {
  // Without all, only disk and with space remain: the tmpfs at ram, /proc and the path that does
  // not exist are dropped. With all, every line is listed in table order, so At(3) is
  // /nonexistent/mount.
  WriteTable({"/dev/disk1 @/disk ext4 rw 0 0", "tmpfs @/ram tmpfs rw 0 0", "proc /proc proc rw 0 0",
              "/dev/gone /nonexistent/mount ext4 rw 0 0", "/dev/disk2 @/with\\040space ext4 rw 0 0"});
  CMountPointList list(Table());
  ASSERT_TRUE(list.Read(false));
  EXPECT_EQ(Points(list), (std::vector<std::string>{dir_ / "disk", dir_ / "with space"}));
  ASSERT_TRUE(list.Read(true));
  EXPECT_EQ(Points(list), (std::vector<std::string>{dir_ / "disk", dir_ / "ram", "/proc", "/nonexistent/mount",
                                                   dir_ / "with space"}));
  // What cannot be asked has no sizes.
  EXPECT_EQ(list.At(3)->total, 0u);
  EXPECT_EQ(Utf8(list.At(3)->device), "/dev/gone");
}

TEST_F(MountListTest, SizesAreFragmentsTimesBlocks) {
  // The sizes come from statvfs on the mount point, but the type comes from the table's third
  // field, not from the file system the temporary directory is really on.
  WriteTable({"/dev/disk1 @/disk ext4 rw 0 0"});
  CMountPointList list(Table());
  ASSERT_TRUE(list.Read(false));
  ASSERT_EQ(list.Count(), 1);
  struct statvfs vfs;
  ASSERT_EQ(statvfs((dir_ / "disk").c_str(), &vfs), 0);
  EXPECT_EQ(list.At(0)->total, uint64_t(vfs.f_frsize) * vfs.f_blocks);
  EXPECT_GT(list.At(0)->total, 0u);
  EXPECT_LE(list.At(0)->free, list.At(0)->total);
  EXPECT_EQ(Utf8(list.At(0)->type), "ext4");
}

TEST_F(MountListTest, AnUnreadableTableIsNoList) {
  CMountPointList list(Estring((dir_ / "missing").c_str()));
  EXPECT_FALSE(list.Read(false));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(MountListTest, OtherContentsOfTheTableAreAChangeAndItsTimeIsNot) {
  WriteTable({"/dev/disk1 @/disk ext4 rw 0 0"});
  // stamp sets both the access and the modification time in whole seconds; an ASSERT failing
  // inside it returns only from the lambda.
  auto stamp = [&](time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "mtab").c_str(), times, 0), 0);
  };
  stamp(1000000);
  CMountPointList list(Table());
  ASSERT_TRUE(list.Read(false));
  // TableChanged compares the table's contents with what the last Read saw, so the time stamp
  // neither makes nor hides a change, and a Read takes the new contents as its base.
  EXPECT_FALSE(list.TableChanged());
  // The same lines written again, later: no change.
  WriteTable({"/dev/disk1 @/disk ext4 rw 0 0"});
  stamp(1000005);
  EXPECT_FALSE(list.TableChanged());
  // Another line with the old time stamp: a change.
  WriteTable({"/dev/disk1 @/disk ext4 rw 0 0", "/dev/disk2 @/with\\040space ext4 rw 0 0"});
  stamp(1000000);
  EXPECT_TRUE(list.TableChanged());
  ASSERT_TRUE(list.Read(false));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.TableChanged());
}

// A mount made in a mount namespace of a child of its own: the kernel's
// table reports it at the next look, though its time stamp says nothing.
TEST_F(MountListTest, AMountOnTheKernelsTableIsSeenAtTheNextLook) {
  dir_.Dir("point");
  const std::string point = (dir_ / "point");
  // The child unshares a user and a mount namespace so it may mount tmpfs without privileges and
  // without touching the parent's mounts. It sends one byte: n when the namespaces or the mount
  // are not available, y when every step held, f otherwise; a child that dies first leaves 0,
  // which fails.
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    char outcome = 'n';
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
      CMountPointList list(Estring("/proc/self/mounts"));
      const bool before = list.Read(true) && !list.TableChanged();
      const int count = list.Count();
      if (mount("none", point.c_str(), "tmpfs", 0, nullptr) == 0) {
        const bool seen = list.TableChanged();
        const bool listed =
            list.Read(true) && list.Count() == count + 1 && list.IndexOf(PathFromBytes(point.c_str())) >= 0;
        const bool settled = !list.TableChanged();
        outcome = before && seen && listed && settled ? 'y' : 'f';
      }
    }
    (void)!write(channel[1], &outcome, 1);
    // _exit keeps the child from running the test framework's exit handlers.
    _exit(0);
  }
  close(channel[1]);
  char outcome = 0;
  (void)!read(channel[0], &outcome, 1);
  close(channel[0]);
  waitpid(child, nullptr, 0);
  if (outcome == 'n') GTEST_SKIP() << "no user and mount namespaces here";
  EXPECT_EQ(outcome, 'y');
}

TEST_F(MountListTest, TheKernelsTableIsReadAndWatched) {
  CMountPointList list(Estring("/proc/self/mounts"));
  ASSERT_TRUE(list.Read(false));
  // The root is always mounted, so it must be listed.
  EXPECT_GE(list.IndexOf(Westring(L"/")), 0);
  // Its modification time is always "now": that is no change.
  EXPECT_FALSE(list.TableChanged());
}

// A path belongs to the longest mount point that is a whole-component prefix of it; of two lines
// with the same point the later wins, so both disk paths give index 2, and diskette and /usr fall
// to the root at index 0.
TEST_F(MountListTest, TheMountHoldingAPathIsTheLongestWholeComponentMatch) {
  WriteTable({"/dev/root / ext4 rw 0 0", "/dev/d1 @/disk ext4 rw 0 0", "/dev/d2 @/disk ext4 rw 0 0",
              "/dev/d3 @/with\\040space ext4 rw 0 0"});
  dir_.Dir("disk/inner");
  dir_.Dir("diskette");
  CMountPointList list(Table());
  ASSERT_TRUE(list.Read(false));
  struct Case {
    std::string path;
    int index;
  } cases[] = {
      {dir_ / "disk/inner", 2},  // the later of two mounts at one point
      {dir_ / "disk", 2},
      {dir_ / "diskette", 0},    // a longer name is no component match
      {dir_ / "with space", 3},
      {"/usr", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(list.IndexHolding(PathFromBytes(c.path.c_str())), c.index);
  }
  EXPECT_EQ(list.IndexOf(PathFromBytes((dir_ / "disk").c_str())), 2);
}

}  // namespace
