#pragma once
// Definition files in a temporary directory, and a line's colours written
// as one letter per character, for the syntax highlighting tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/syntax.h"
#include "settings/settings.h"
#include "tests/encoding/encoding_test_support.h"

// Colour classes with a letter each; text that no rule colours is ".".
constexpr const char kLegendClasses[] =
    "[Colour Classes]\n"
    "K:31\n"
    "C:23\n"
    "S:30\n"
    "N:29\n"
    "O:19\n"
    "P:28\n"
    "V:26\n";

inline char Letter(Attribute attr) {
  switch (attr) {
    case 0x1F: return 'K';
    case 0x17: return 'C';
    case 0x1E: return 'S';
    case 0x1D: return 'N';
    case 0x13: return 'O';
    case 0x1C: return 'P';
    case 0x1A: return 'V';
    case 0x1B: return '.';  // the default "File Viewer" colour
    default: return '?';
  }
}

class SyntaxTest : public ::testing::Test {
 protected:
  void SetUp() override { g_settings.SetDefaults(); }
  void TearDown() override { g_settings.SetDefaults(); }

  // Writes the definition (the legend put first) and loads it for fileName.
  bool Load(const std::string& rules, const std::string& fileName = "x.c", bool legend = true) {
    const Westring path = dir_.Put("syntax.ini", (legend ? std::string(kLegendClasses) : std::string()) + rules);
    problems_.clear();
    return syntax_.Load(path, Westring(fileName.c_str()), &problems_);
  }

  std::string Colours(const std::wstring& line, CContextStack& state) {
    std::vector<Attribute> colours(line.size() + 1);
    syntax_.ColourCharacters(line.c_str(), int(line.size()), state, colours.data());
    std::string letters;
    for (size_t i = 0; i < line.size(); ++i) letters += Letter(colours[i]);
    return letters;
  }
  std::string Colours(const std::wstring& line) {
    CContextStack state;
    return Colours(line, state);
  }

  std::string ProblemText() const {
    std::string text;
    for (const TSyntaxProblem& p : problems_)
      text += std::to_string(p.line) + ": " + std::string(ToUtf8(p.message).c_str()) + "\n";
    return text;
  }

  TempDir dir_;
  CSyntaxContext syntax_;
  std::vector<TSyntaxProblem> problems_;
};
