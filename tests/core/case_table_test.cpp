/*
 * Checks CaseTable's simple upper- and lower-case mappings in two ways. The first is a hand-picked
 * list of cased and uncased characters from ASCII up to plane 1, plus an invalid value. The
 * second, where the system has it, sweeps every entry of the Unicode character database below
 * U+10500. Each code goes through wchar_t and back to uint32_t, so results are compared as
 * unsigned 32-bit numbers.
 */
#include "core/case_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One sampled character with its expected simple mappings. A direction with no mapping expects the
// character itself, as the sharp s does for upper case, since its upper case is not one character.
struct CaseCase {
  const char* what;
  uint32_t c;
  uint32_t upper;
  uint32_t lower;
};

const CaseCase kCases[] = {
    {"ASCII lower", 'a', 'A', 'a'},
    {"ASCII upper", 'Z', 'Z', 'z'},
    {"digit", '5', '5', '5'},
    {"Latin-1", 0xE9, 0xC9, 0xE9},
    {"y with diaeresis leaves Latin-1", 0xFF, 0x178, 0xFF},
    {"sharp s has no simple upper case", 0xDF, 0xDF, 0xDF},
    {"dotted capital I", 0x130, 0x130, 'i'},
    {"dotless i", 0x131, 'I', 0x131},
    {"titlecase dz", 0x1C5, 0x1C4, 0x1C6},
    {"Greek", 0x3B1, 0x391, 0x3B1},
    {"final sigma", 0x3C2, 0x3A3, 0x3C2},
    {"Cyrillic", 0x416, 0x416, 0x436},
    {"Georgian Mtavruli (Unicode 11)", 0x10D0, 0x1C90, 0x10D0},
    {"fullwidth", 0xFF41, 0xFF21, 0xFF41},
    {"CJK has no case", 0x4E2D, 0x4E2D, 0x4E2D},
    {"Deseret capital", 0x10400, 0x10400, 0x10428},
    {"Deseret small", 0x10428, 0x10400, 0x10428},
    {"Osage", 0x104D8, 0x104B0, 0x104D8},
    {"plane 1 past the table", 0x1E922, 0x1E922, 0x1E922},
    {"plane 2", 0x20000, 0x20000, 0x20000},
    {"invalid value", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
};

TEST(CaseTable, SimpleMappings) {
  for (const CaseCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(static_cast<uint32_t>(CaseTable::ToUpper(static_cast<wchar_t>(c.c))), c.upper);
    EXPECT_EQ(static_cast<uint32_t>(CaseTable::ToLower(static_cast<wchar_t>(c.c))), c.lower);
  }
}

// The compiled-in lists against the Unicode data they were made from, where
// the system has it: catches a generator or page-building fault anywhere,
// not only at the sampled characters above.
TEST(CaseTable, AgreesWithUnicodeData) {
  std::ifstream data("/usr/share/unicode/UnicodeData.txt");
  if (!data) GTEST_SKIP() << "UnicodeData.txt not installed";
  std::string line;
  int checked = 0;
  while (std::getline(data, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, ';')) fields.push_back(field);
    // The file's fields are separated by semicolons. Fields 12 and 13 hold the simple upper- and
    // lower-case mappings. getline yields nothing for an empty last field, so fourteen is the
    // fewest fields that still reach field 13.
    if (fields.size() < 14) continue;
    uint32_t code = static_cast<uint32_t>(std::stoul(fields[0], nullptr, 16));
    // Codes from 0x10500 on are skipped, as the "plane 1 past the table" sample expects identity
    // there. Ranges the file gives as first and last lines are checked only at those two codes.
    if (code >= 0x10500) continue;
    // An empty mapping field means the character maps to itself.
    uint32_t upper = fields[12].empty() ? code : static_cast<uint32_t>(std::stoul(fields[12], nullptr, 16));
    uint32_t lower = fields[13].empty() ? code : static_cast<uint32_t>(std::stoul(fields[13], nullptr, 16));
    EXPECT_EQ(static_cast<uint32_t>(CaseTable::ToUpper(static_cast<wchar_t>(code))), upper) << std::hex << code;
    EXPECT_EQ(static_cast<uint32_t>(CaseTable::ToLower(static_cast<wchar_t>(code))), lower) << std::hex << code;
    ++checked;
  }
  // A floor on the count keeps a truncated or mostly unparsable file from passing with few checks.
  EXPECT_GT(checked, 10000);
}

}  // namespace
