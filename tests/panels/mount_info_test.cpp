/*
 * Tests the mount lookup against a table written to a temporary file: FindMount picks the entry
 * whose mount point is the longest whole-component prefix of the path. IsCaseFilteredFileSystem
 * matches a file system type against a word list. SetMountTablePath changes the table that later
 * lookups read, and after it is given an empty path, the lookup of "/" succeeds again.
 */
#include "panels/mount_info.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/panels/panel_test_support.h"

namespace {

TEST(MountInfo, LongestMountPointOfWholeComponents) {
  TempDir dir;
  const std::string table = dir / "mounts";
  {
    std::ofstream out(table);
    // The \\040 escape stands for the space in "usb stick". Of two entries on one mount point the
    // later wins, so /vkl-test/usb reports ntfs3, and lines that do not parse are skipped.
    out << "/dev/root / ext4 rw 0 0\n"
           "/dev/sdb1 /vkl-test/usb\\040stick vfat rw 0 0\n"
           "/dev/sdc1 /vkl-test/usb ext2 rw 0 0\n"
           "/dev/sdd1 /vkl-test/usb ntfs3 rw 0 0\n"  // mounted over the one before
           "garbage\n"
           "\n";
  }
  SetMountTablePath(Estring(table.c_str()));
  struct Case {
    const wchar_t* path;
    const wchar_t* mountPoint;
    const wchar_t* type;
  } cases[] = {
      {L"/vkl-test/usb stick/docs", L"/vkl-test/usb stick", L"vfat"},
      {L"/vkl-test/usb", L"/vkl-test/usb", L"ntfs3"},
      {L"/vkl-test/usb/x", L"/vkl-test/usb", L"ntfs3"},
      {L"/vkl-test/usbx", L"/", L"ext4"},
      {L"/", L"/", L"ext4"},
  };
  // /vkl-test/usbx begins with the characters of /vkl-test/usb but not with its whole components,
  // so it falls back to the root.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path " << c.path);
    TMountInfo info;
    EXPECT_TRUE(FindMount(Westring(c.path), info));
    EXPECT_STREQ(info.mountPoint.c_str(), c.mountPoint);
    EXPECT_STREQ(info.fileSystemType.c_str(), c.type);
  }

  // A table that cannot be read makes FindMount fail and leave the mount point empty.
  SetMountTablePath(Estring((dir / "missing").c_str()));
  TMountInfo info;
  EXPECT_FALSE(FindMount(Westring(L"/"), info));
  EXPECT_TRUE(info.mountPoint.IsEmpty());
  SetMountTablePath(Estring());
  EXPECT_TRUE(FindMount(Westring(L"/"), info));
  EXPECT_STREQ(info.mountPoint.c_str(), L"/");
}

// Each word of the filter, split at spaces, commas or semicolons, is looked for in the type
// ignoring case. A filter made only of separators matches nothing, and neither does an empty type.
TEST(MountInfo, CaseFilterIsAListOfWords) {
  struct Case {
    const wchar_t* type;
    const wchar_t* caseFilter;
    bool filtered;
  } cases[] = {
      {L"vfat", L"", false},
      {L"vfat", L"vfat", true},
      {L"vfat", L"FAT", true},  // contained, case ignored
      {L"ext4", L"fat", false},
      {L"msdos", L"vfat, msdos;iso9660", true},
      {L"iso9660", L"vfat  msdos;iso9660", true},
      {L"ext4", L" , ; ", false},
      {L"", L"vfat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type '" << c.type << "' filter '" << c.caseFilter << "'");
    EXPECT_EQ(IsCaseFilteredFileSystem(Westring(c.type), Westring(c.caseFilter)), c.filtered);
  }
}

}  // namespace
