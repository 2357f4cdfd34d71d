/*
 * Tests NextListField, which reads one field per call from a comma-separated list. It moves a
 * cursor past each comma and decodes quotes and backslash escapes. The helper drains a whole list
 * and checks two things: the cursor ends on the terminating NUL, and the final failing call leaves
 * the field empty.
 */
#include "core/list_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Fields(const char* text) {
  std::vector<std::string> fields;
  Estring field;
  const char* cursor = text;
  while (NextListField(field, cursor)) fields.push_back(std::string(field.c_str(), static_cast<size_t>(field.Length())));
  EXPECT_EQ(*cursor, 0);
  EXPECT_TRUE(field.IsEmpty());
  return fields;
}

struct FieldCase {
  const char* text;
  std::vector<std::string> fields;
};

// In these cases, a backslash with up to three decimal digits gives the byte of that value: \65 is
// 'A', and \0671 is 'C' followed by '1'. Any other escaped character stands for itself, and quotes
// may open and close anywhere in a field. A comma at the very end adds no empty field.
const FieldCase kCases[] = {
    {"a,b", {"a", "b"}},
    {"\"x,y\",c", {"x,y", "c"}},                  // quoted comma
    {"\"say \"\"hi\"\"\",z", {"say \"hi\"", "z"}},  // doubled quotes
    {"pre\"mid,dle\"post", {"premid,dlepost"}},   // quotes in the middle
    {"\\65\\066\\0671", {"AB" "C1"}},              // at most three digits
    {"\\44,x", {",", "x"}},                       // an escaped comma does not split
    {"\\,\\\\\\q", {",\\q"}},                     // backslash and a non-digit
    {"a\nb,\nc", {"ab", "c"}},                    // line feeds dropped
    {"a,,b", {"a", "", "b"}},                     // empty middle field
    {",a", {"", "a"}},
    {"a,", {"a"}},                                // the end gives no further field
    {"\"\",b", {"", "b"}},
    {"\"open,to the end", {"open,to the end"}},
    {"a\\", {"a"}},                               // a lone trailing backslash
    {"", {}},
};

TEST(NextListField, SplitsCommaLists) {
  for (const FieldCase& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Fields(c.text), c.fields);
  }
}

TEST(NextListField, CursorStopsAfterEachComma) {
  const char* text = "\"a,b\",c";
  const char* cursor = text;
  Estring field;
  ASSERT_TRUE(NextListField(field, cursor));
  EXPECT_STREQ(field.c_str(), "a,b");
  // After the first field the cursor points just past the comma, at 'c', six characters in.
  EXPECT_EQ(cursor, text + 6);
  ASSERT_TRUE(NextListField(field, cursor));
  EXPECT_STREQ(field.c_str(), "c");
  EXPECT_FALSE(NextListField(field, cursor));
}

TEST(NextListField, EscapedByteValues) {
  const char* cursor = "\\255\\0x";
  Estring field;
  NextListField(field, cursor);
  // \255 gives byte 255, and \0 gives a real zero inside the field, so Length, not a NUL, marks
  // the field's end.
  ASSERT_EQ(field.Length(), 3);
  EXPECT_EQ(static_cast<unsigned char>(field.c_str()[0]), 255);
  EXPECT_EQ(field.c_str()[1], 0);
  EXPECT_EQ(field.c_str()[2], 'x');
}

}  // namespace
