// The directory stack of the tree walks: descriptors closed on the way down
// come back on the way up (through "..", or by name where a link led), and
// deep paths are shown from their ends without building the whole path.

#include "fileops/directory_stack.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "fileops_test_support.h"
#include "ui/message_box.h"

namespace {

size_t OpenDescriptors() {
  size_t count = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++count;
  closedir(d);
  return count;
}

std::pair<dev_t, ino_t> IdentityOf(int fd) {
  struct stat st {};
  fstat(fd, &st);
  return {st.st_dev, st.st_ino};
}

class DirectoryStackTest : public FileOpsTest {};

TEST_F(DirectoryStackTest, EveryLevelIsItselfAgainOnTheWayUp) {
  // Deeper than the stack keeps open; level 40 is reached through a link,
  // where ".." leads elsewhere.
  constexpr int kLevels = 100, kLinked = 40;
  std::string relative = "top";
  MakeDir(relative);
  for (int level = 0; level < kLevels; ++level) {
    const std::string child = "/l" + std::to_string(level);
    if (level == kLinked) {
      MakeDir("elsewhere");
      Link(P("elsewhere"), relative + child);
      relative = "elsewhere";
    } else {
      relative += child;
      MakeDir(relative);
    }
  }
  const size_t before = OpenDescriptors();
  {
    fileops::DirectoryStack stack;
    std::vector<std::pair<dev_t, ino_t>> seen;
    ASSERT_EQ(stack.Push(P("top"), O_RDONLY), 0);
    seen.push_back(IdentityOf(stack.Fd()));
    for (int level = 0; level < kLevels; ++level) {
      ASSERT_EQ(stack.Push("l" + std::to_string(level), level == kLinked ? O_PATH : O_PATH | O_NOFOLLOW), 0) << level;
      seen.push_back(IdentityOf(stack.Fd()));
    }
    EXPECT_LT(OpenDescriptors(), before + 40) << "only the deepest few stay open";
    EXPECT_EQ(stack.PathOf("x"), P("top") + "/l0/l1/l2/l3/l4/l5/l6/l7/l8/l9/l10/l11/l12/l13/l14/l15/l16/l17/l18/l19/"
                                            "l20/l21/l22/l23/l24/l25/l26/l27/l28/l29/l30/l31/l32/l33/l34/l35/l36/l37/"
                                            "l38/l39/l40/l41/l42/l43/l44/l45/l46/l47/l48/l49/l50/l51/l52/l53/l54/l55/"
                                            "l56/l57/l58/l59/l60/l61/l62/l63/l64/l65/l66/l67/l68/l69/l70/l71/l72/l73/"
                                            "l74/l75/l76/l77/l78/l79/l80/l81/l82/l83/l84/l85/l86/l87/l88/l89/l90/l91/"
                                            "l92/l93/l94/l95/l96/l97/l98/l99/x");
    for (int level = kLevels; level > 0; --level) {
      stack.Pop();
      ASSERT_GE(stack.Fd(), 0) << level;
      EXPECT_EQ(IdentityOf(stack.Fd()), seen[size_t(level - 1)]) << level;
    }
    EXPECT_EQ(stack.PathOf("x"), P("top") + "/x");
    stack.Pop();
    EXPECT_EQ(stack.Fd(), AT_FDCWD);
    EXPECT_EQ(stack.PathOf("/given/path"), "/given/path");
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(ShortenedDisplay, EqualsShorteningTheWholePath) {
  const std::string pieces[] = {"a", "dir", "é", "€uro", "😀", "\xff", "\xe2\x82", "\x82\xac", "long-directory-name"};
  // Paths of every length up to several times the widths, built from
  // pieces that cut multi-byte characters (and invalid bytes) anywhere.
  for (const int width : {0, 3, 4, 10, 41, 70}) {
    std::string directory;
    for (int i = 0; i < 400; ++i) {
      directory += pieces[size_t(i * 7) % std::size(pieces)];
      for (const std::string& name : {std::string("file.txt"), std::string("é€😀"), std::string()}) {
        const Westring expected = ShortenMiddle(fileops::ToDisplay(fileops::JoinPath(directory, name)), width);
        ASSERT_TRUE(fileops::ShortenedDisplay(directory, name, width).EqualsExact(expected))
            << "width " << width << ", " << directory.size() << " bytes";
      }
    }
  }
}

}  // namespace
