// descript.ion lines: how names are written and read back, and the upkeep
// when entries are described, deleted and removed.

#include "fileops/descriptions.h"

#include <gtest/gtest.h>

#include "fileops_test_support.h"

namespace {

TEST(DescriptionLine, ParsesQuotedAndPlainNames) {
  const struct {
    const char* line;
    const char* name;
    const char* description;
  } cases[] = {
      {"plain.txt the description", "plain.txt", "the description"},
      {"\"my file.txt\" with a blank", "my file.txt", "with a blank"},
      {"name\t  tab and blanks", "name", "tab and blanks"},
      {"bare", "bare", ""},
      {"\"unclosed quote", "\"unclosed", "quote"},
      {"\"quoted\"", "quoted", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string name;
    size_t start = 0;
    ASSERT_TRUE(ParseDescriptionLine(c.line, &name, &start));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(std::string(c.line).substr(start), c.description);
  }
}

TEST(DescriptionLine, WrittenNamesReadBackOrAreNotWritten) {
  const struct {
    const char* name;
    const char* description;
    bool describable;
  } cases[] = {
      {"plain", "text", true},
      {"a b", "text", true},
      {"  leading blanks", "text", true},
      {"tab\there", "text", true},
      {"\"quote-first", "text", true},
      // Written bare, the quote that opens the name would close at the
      // description's quote and read back as another name.
      {"\"quote-first", "a \"b\" c", false},
      {"in\"side", "a \"b\" c", true},
      {"ends.", "text", true},
      {"a \"b", "text", false},
      {"\"a\"b", "text", false},
      {"line\nfeed", "text", false},  // its line would be read as two
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.description);
    ASSERT_EQ(DescribableName(c.name, c.description), c.describable);
    if (!c.describable) continue;
    const std::string line = FormatDescriptionLine(c.name, c.description);
    std::string parsed;
    size_t start = 0;
    ASSERT_TRUE(ParseDescriptionLine(line, &parsed, &start));
    EXPECT_EQ(parsed, c.name);
    EXPECT_EQ(line.substr(start), c.description);
  }
}

class DescriptionFileTest : public FileOpsTest {};

TEST_F(DescriptionFileTest, AddReplacesAndRemoveDeletesAnEmptiedFile) {
  MakeDir("d");
  Write("d/descript.ion", "first.txt one\nsecond two\n");  // LF only, as other programs write it
  AddDescription(W("d"), L"new file.txt", L"blank in the name");
  AddDescription(W("d"), L"first.txt", L"replaced");
  EXPECT_EQ(Read("d/descript.ion"), "second two\r\n\"new file.txt\" blank in the name\r\nfirst.txt replaced\r\n");
  DescriptionContext context(W("d"));
  std::string text;
  EXPECT_TRUE(context.Find("new file.txt", &text));
  EXPECT_EQ(text, "blank in the name");
  EXPECT_FALSE(context.Find("new", &text));
  EXPECT_FALSE(context.Find("FIRST.TXT", &text)) << "names compare as the file system does";

  RemoveDescription(W("d"), L"second");
  RemoveDescription(W("d"), L"not described");
  RemoveDescription(W("d"), L"new file.txt");
  EXPECT_EQ(Read("d/descript.ion"), "first.txt replaced\r\n");
  EXPECT_TRUE(context.Find("first.txt", &text)) << "a context reads the file again after a change";
  EXPECT_EQ(text, "replaced");
  RemoveDescription(W("d"), L"first.txt");
  EXPECT_FALSE(Exists("d/descript.ion"));
  EXPECT_TRUE(Temporaries("d").empty());
}

TEST_F(DescriptionFileTest, ANameWithALineFeedGetsNoLine) {
  // Written, its line would read back as a bare "a" and a description of
  // "b", which is another file.
  Write("d/descript.ion", "b own\r\n");
  AddDescription(W("d"), L"a\nb", L"moved along");
  EXPECT_EQ(Read("d/descript.ion"), "b own\r\n");
}

TEST_F(DescriptionFileTest, DeletingADescribedFileRemovesItsLine) {
  Write("d/descript.ion", "\"a b\" blank\r\nc plain\r\n");
  Write("d/a b", "1");
  Write("d/c", "2");
  EXPECT_EQ(DeleteFile(W("d/a b"), kDeleteQuiet), 1);
  EXPECT_EQ(Read("d/descript.ion"), "c plain\r\n");
  EXPECT_EQ(DeleteFile(W("d/c"), kDeleteQuiet), 1);
  EXPECT_FALSE(Exists("d/descript.ion"));
}

}  // namespace
