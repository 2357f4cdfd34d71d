// The command line's recall (Ctrl+E / Ctrl+X) and completion (Ctrl+Enter)
// over a command history, as scripts of presses and the text each leaves.

#include "shell/history_recall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/text.h"

namespace {


// Oldest first.
void Fill(WestringStore& store, const std::vector<const wchar_t*>& commands) {
  // Appends in the given order, so the last command is the newest.
  for (const wchar_t* c : commands) store.Append(Westring(c));
}

// One value per call RunScript can make; kReset only calls Reset and does not touch the text.
enum Press { kPrevious, kNext, kComplete, kCompleteBack, kReset };

struct Step {
  Press press;
  bool done;
  std::wstring text;  // the text after the press
};

// One CHistoryRecall and one store serve the whole script, so each press continues from where the
// previous one left off; every completion uses the same cursor.
void RunScript(const std::vector<const wchar_t*>& history, const std::wstring& start, int cursor,
               const std::vector<Step>& steps) {
  WestringStore commands;
  Fill(commands, history);
  CHistoryRecall recall;
  Westring text(start.c_str());
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "press " << ++n);
    // Starts as true so that a kReset step expects true.
    bool done = true;
    switch (s.press) {
      case kPrevious:
        done = recall.Previous(commands, text);
        break;
      case kNext:
        done = recall.Next(commands, text);
        break;
      case kComplete:
      case kCompleteBack:
        done = recall.Complete(commands, text, cursor, s.press == kCompleteBack);
        break;
      case kReset:
        recall.Reset();
        break;
    }
    EXPECT_EQ(done, s.done);
    EXPECT_EQ(Wide(text), s.text);
  }
}

// Oldest first: "man ls" is the newest and is recalled first.
const std::vector<const wchar_t*> kHistory = {L"ls -l", L"make all", L"ls", L"less file", L"man ls"};

// Previous walks from the newest to the oldest and then returns false with the text unchanged.
// Next past the newest empties the line once and then returns false.
TEST(HistoryRecall, PreviousAndNext) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } const cases[] = {
      {"previous starts at the newest", {{kPrevious, true, L"man ls"}, {kPrevious, true, L"less file"}}},
      {"previous stops at the oldest",
       {{kPrevious, true, L"man ls"},
        {kPrevious, true, L"less file"},
        {kPrevious, true, L"ls"},
        {kPrevious, true, L"make all"},
        {kPrevious, true, L"ls -l"},
        {kPrevious, false, L"ls -l"}}},
      {"next with nothing recalled does nothing", {{kNext, false, L"typed"}}},
      {"next goes back towards the newest",
       {{kPrevious, true, L"man ls"}, {kPrevious, true, L"less file"}, {kNext, true, L"man ls"}}},
      {"next past the newest empties the line once",
       {{kPrevious, true, L"man ls"}, {kNext, true, L""}, {kNext, false, L""}, {kPrevious, true, L"man ls"}}},
      {"a reset starts again from the newest",
       {{kPrevious, true, L"man ls"}, {kPrevious, true, L"less file"}, {kReset, true, L"less file"},
        {kPrevious, true, L"man ls"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScript(kHistory, L"typed", 5, c.steps);
  }
}

TEST(HistoryRecall, AnEmptyHistoryRecallsNothing) {
  RunScript({}, L"x", 1, {{kPrevious, false, L"x"}, {kNext, false, L"x"}, {kComplete, false, L"x"}});
}

// After "c" is recalled, "c" and "b" are deleted; Previous still gives "a" instead of failing on a
// position that no longer exists.
TEST(HistoryRecall, RecallAfterTheHistoryShrank) {
  WestringStore commands;
  Fill(commands, {L"a", L"b", L"c"});
  CHistoryRecall recall;
  Westring text;
  ASSERT_TRUE(recall.Previous(commands, text));
  commands.Seek(2);
  commands.DeleteCurrent();
  commands.Seek(1);
  commands.DeleteCurrent();
  EXPECT_TRUE(recall.Previous(commands, text));
  EXPECT_EQ(Wide(text), L"a");
}

// The prefix is the text before the cursor, compared with case. For "l", pressing forward from the
// newest gives less file, ls, ls -l and then less file again. An entry equal to the line is
// skipped. No completion is made after a blank or a sign, or with the cursor at 0.
TEST(HistoryRecall, Completion) {
  struct Case {
    const char* name;
    std::wstring start;
    int cursor;
    std::vector<Step> steps;
  } const cases[] = {
      {"from the newest towards older ones, round again", L"l", 1,
       {{kComplete, true, L"less file"}, {kComplete, true, L"ls"}, {kComplete, true, L"ls -l"},
        {kComplete, true, L"less file"}}},
      {"with Shift from the oldest towards newer ones", L"l", 1,
       {{kCompleteBack, true, L"ls -l"}, {kCompleteBack, true, L"ls"}, {kCompleteBack, true, L"less file"},
        {kCompleteBack, true, L"ls -l"}}},
      {"Shift turns round in the middle", L"l", 1,
       {{kComplete, true, L"less file"}, {kComplete, true, L"ls"}, {kCompleteBack, true, L"less file"}}},
      {"the text before the cursor is what is completed", L"lsXYZ", 2,
       {{kComplete, true, L"ls"}, {kComplete, true, L"ls -l"}, {kComplete, true, L"ls"}}},
      {"the line itself is skipped", L"ls", 2, {{kComplete, true, L"ls -l"}, {kComplete, true, L"ls"}}},
      {"nothing starting so", L"q", 1, {{kComplete, false, L"q"}}},
      {"with case", L"L", 1, {{kComplete, false, L"L"}}},
      {"not after a blank", L"ls ", 3, {{kComplete, false, L"ls "}}},
      {"not after a sign", L"ls -", 4, {{kComplete, false, L"ls -"}}},
      {"not at the start of the line", L"ls", 0, {{kComplete, false, L"ls"}}},
      {"only the one command there is", L"mak", 3, {{kComplete, true, L"make all"}, {kComplete, false, L"make all"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScript(kHistory, c.start, c.cursor, c.steps);
  }
}

// A leading digit is completed like a letter.
TEST(HistoryRecall, DigitsCompleteLikeLetters) {
  RunScript({L"7z x a.7z", L"cat"}, L"7", 1, {{kComplete, true, L"7z x a.7z"}});
}

// Once the text differs from the last completion, the next press starts again from the newest, so
// "ma" gives "man ls" and then "make all".
TEST(HistoryRecall, AnEditedLineStartsANewCompletion) {
  WestringStore commands;
  Fill(commands, {L"make all", L"man ls", L"mkdir x"});
  CHistoryRecall recall;
  Westring text(L"m");
  ASSERT_TRUE(recall.Complete(commands, text, 1, false));
  EXPECT_EQ(Wide(text), L"mkdir x");
  // The user typed over it: "ma" is completed afresh from the newest.
  text = Westring(L"ma");
  ASSERT_TRUE(recall.Complete(commands, text, 2, false));
  EXPECT_EQ(Wide(text), L"man ls");
  ASSERT_TRUE(recall.Complete(commands, text, 2, false));
  EXPECT_EQ(Wide(text), L"make all");
}

}  // namespace
