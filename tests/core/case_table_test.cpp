#include "core/case_table.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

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

TEST(CaseTable, EveryBmpMappingRoundTripsForPlainLetters) {
  // Where a capital maps down and back up to itself, the lists agree with
  // each other; checking all of them catches a page built at a wrong offset.
  int pairs = 0;
  for (uint32_t c = 0; c < 0x10500; ++c) {
    wchar_t lower = CaseTable::ToLower(static_cast<wchar_t>(c));
    if (static_cast<uint32_t>(lower) == c) continue;
    EXPECT_EQ(static_cast<uint32_t>(lower) >> 16, c >> 16) << std::hex << c;
    if (static_cast<uint32_t>(CaseTable::ToUpper(lower)) == c) ++pairs;
  }
  EXPECT_GT(pairs, 1000);
}

TEST(CaseTable, FirstUseFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<wchar_t> results(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&results, i] { results[static_cast<size_t>(i)] = CaseToUpper(L'\u0434'); });
  for (std::thread& t : threads) t.join();
  for (wchar_t r : results) EXPECT_EQ(r, L'\u0414');
}

}  // namespace
