// Where an installed program finds the files its installation shares: the
// theme icons and the manual under its own prefix first, then /usr/share.

#include "settings/app_paths.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

// The four cases cover a program under a prefix whose share directory holds the file, a build tree
// with share/ right beside the program, a file that is absent under the prefix, and a prefix with
// no share/ at all. The last two fall back to /usr/share, whether or not that file exists there.
TEST(InstalledShareFile, PrefixFirstThenUsrShare) {
  TempDir temp;
  // One shell mkdir -p makes all three trees. Only opt gets a bin directory, and no program file
  // is ever created, so the lookup can depend only on the path it is given.
  ASSERT_EQ(system(("mkdir -p '" + temp / "opt/bin" + "' '" + temp / "opt/share/icons/hicolor/16x16/apps" + "' '" +
                    temp / "build/share/doc/varkel/manual" + "'")
                       .c_str()),
            0);
  temp.Put("opt/share/icons/hicolor/16x16/apps/varkel.png", "png");
  temp.Put("build/share/doc/varkel/manual/index.html", "<html>");
  const char kIcon[] = "icons/hicolor/16x16/apps/varkel.png";
  const char kManual[] = "doc/varkel/manual/index.html";
  struct Case {
    const char* name;
    std::string program;
    const char* relative;
    std::string expected;
  } const cases[] = {
      {"installed under a prefix", temp / "opt/bin/vk", kIcon, temp / "opt/share/" + kIcon},
      {"in a build tree, share/ beside the program", temp / "build/vk", kManual, temp / "build/share/" + kManual},
      {"missing under the prefix", temp / "opt/bin/vk", kManual, std::string("/usr/share/") + kManual},
      {"a prefix without share/", temp / "elsewhere/bin/vk", kIcon, std::string("/usr/share/") + kIcon},
  };
  // SCOPED_TRACE labels any failing expectation with the case name, since all four cases share one
  // loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(InstalledShareFile(Estring(c.program.c_str()), c.relative).c_str()), c.expected);
  }
  EXPECT_EQ(std::string(ManualAddress(Estring((temp / "opt/bin/vk").c_str())).c_str()),
            "file:///usr/share/doc/varkel/manual/index.html");
  EXPECT_EQ(std::string(ManualAddress(Estring((temp / "build/vk").c_str())).c_str()),
            "file://" + temp / "build/share/" + kManual);
}

}  // namespace
