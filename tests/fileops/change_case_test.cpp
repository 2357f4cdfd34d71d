// Change Case: the conversions of name and extension, and the command on
// real entries with its dialog, recursion and collisions.

#include "fileops/change_case.h"

#include <gtest/gtest.h>

#include "tests/fileops/panel_command_test_support.h"

namespace {

// The extension is the text after the last dot, so "ARCHIVE.TAR.GZ" splits into "ARCHIVE.TAR" and
// "GZ". A leading dot as in ".bashrc" leaves the whole text as the name. Mixed capitalises a
// letter after a space, '-', '_' or '.', but not after an apostrophe or a digit ("o'neil" gives
// "O'neil", "2nd" stays). It lowers every other letter, including accented ones.
TEST(ChangeNameCase, PartsConvertByTheirOwnChoice) {
  struct Case {
    const wchar_t* name;
    int nameChoice, extensionChoice;
    const wchar_t* result;
  } const cases[] = {
      {L"hello world.txt", kCaseMixed, kCaseNone, L"Hello World.txt"},
      {L"o'neil", kCaseMixed, kCaseNone, L"O'neil"},
      {L"report.txt", kCaseNone, kCaseUpper, L"report.TXT"},
      {L"ARCHIVE.TAR.GZ", kCaseLower, kCaseLower, L"archive.tar.gz"},
      {L"ARCHIVE.TAR.GZ", kCaseMixed, kCaseNone, L"Archive.Tar.GZ"},
      {L"McDONALD", kCaseMixed, kCaseNone, L"Mcdonald"},
      {L"2nd x-ray_scan", kCaseMixed, kCaseNone, L"2nd X-Ray_Scan"},
      {L"ÉCOLE ÜBER.TXT", kCaseLower, kCaseMixed, L"école über.Txt"},
      {L".bashrc", kCaseUpper, kCaseLower, L".BASHRC"},
      {L"name.", kCaseUpper, kCaseUpper, L"NAME."},
      {L"Mixed Name.Ext", kCaseNone, kCaseNone, L"Mixed Name.Ext"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nameChoice << c.extensionChoice);
    EXPECT_EQ(std::wstring(ChangeNameCase(Westring(c.name), c.nameChoice, c.extensionChoice).c_str()), c.result);
  }
}

// Change runs ChangeCase on the left panel with the keys queued before it.
class ChangeCaseTest : public PanelCommandTest {
 protected:
  PanelCommandResult Change() {
    return Drive([&] { return ChangeCase(left_); });
  }
};

// caseMod holds one letter for the name choice and one for the extension choice. The dialog starts
// from "ll", and the letters picked with the keys are written back, giving "mu". cursorPath names
// the renamed entry.
TEST_F(ChangeCaseTest, TheLettersChooseInTheFocusedGroupAndAreStoredBack) {
  g_settings.caseMod = Estring("ll");
  Write("left/hello world.txt", "x");
  ReadPanels();
  PutCursorOn(left_, L"hello world.txt");
  Key('m', L'm');  // Name: Mixed
  Key(KC_TAB);     // to Extension
  Key('u', L'u');  // Upper
  Key(KC_ENTER);
  const PanelCommandResult result = Change();
  EXPECT_TRUE(Exists("left/Hello World.TXT"));
  EXPECT_FALSE(Exists("left/hello world.txt"));
  EXPECT_EQ(std::string(g_settings.caseMod.c_str()), "mu");
  EXPECT_EQ(std::wstring(result.cursorPath.c_str()), std::wstring(W("left/Hello World.TXT").c_str()));
}

// Sub and TOP.TXT are tagged and the choice is lower case. Without recursion, only the tagged
// entries change, so the contents of sub keep their upper-case names. With files unchecked,
// directories (sub, inner) are lowered and files keep their names. With directories unchecked, Sub
// keeps its name while the files inside it and TOP.TXT are lowered.
TEST_F(ChangeCaseTest, DirectoriesAndFilesFollowTheirBoxesAndRecursion) {
  struct Case {
    const char* name;
    bool recurse, directories, files;
    std::vector<std::string> present;
  } const cases[] = {
      {"everything, recursively", true, true, true, {"left/sub/file.txt", "left/sub/inner/x.txt", "left/top.txt"}},
      {"no recursion", false, true, true, {"left/sub/FILE.TXT", "left/sub/Inner/X.TXT", "left/top.txt"}},
      {"files only", true, false, true, {"left/Sub/file.txt", "left/Sub/Inner/x.txt", "left/top.txt"}},
      {"directories only", true, true, false, {"left/sub/FILE.TXT", "left/sub/inner/X.TXT", "left/TOP.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tree is rebuilt for every case, because the previous case renamed it.
    std::filesystem::remove_all(P("left"));
    Write("left/Sub/FILE.TXT", "f");
    Write("left/Sub/Inner/X.TXT", "x");
    Write("left/TOP.TXT", "t");
    ReadPanels();
    Tag(left_, {L"Sub", L"TOP.TXT"});
    g_settings.caseMod = Estring("ll");
    g_settings.caseModRecurse = c.recurse;
    g_settings.caseModDirs = c.directories;
    g_settings.caseModFiles = c.files;
    Key(KC_ENTER);
    Change();
    for (const std::string& path : c.present) {
      // Exact names: look the name up among its directory's entries.
      const std::filesystem::path p(P(path));
      bool found = false;
      // found accumulates over every entry, so one exact match is enough.
      for (const auto& e : std::filesystem::directory_iterator(p.parent_path()))
        found = found || e.path().filename() == p.filename();
      EXPECT_TRUE(found) << path;
    }
  }
}

// Renaming A.txt to a.txt would hit the existing a.txt. The single question is answered Skip, and
// both files keep their own contents.
TEST_F(ChangeCaseTest, ANameThatIsTakenIsNotReplaced) {
  Write("left/A.txt", "upper");
  Write("left/a.txt", "lower");
  ReadPanels();
  PutCursorOn(left_, L"A.txt");
  g_settings.caseMod = Estring("ll");
  Key(KC_ENTER);
  Answer({kAnswerSkip});
  Change();
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(Read("left/A.txt"), "upper");
  EXPECT_EQ(Read("left/a.txt"), "lower");
}

}  // namespace
