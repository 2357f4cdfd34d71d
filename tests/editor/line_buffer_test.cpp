// The editor's lines: replacing ranges with text of any number of lines,
// the breaks each line keeps, the open line and the undo items built on
// the replacement.

#include "editor/line_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/undo.h"

using namespace VKEditor;

namespace {

// Reset leaves no lines, AppendLine adds each with its break, a line given no break gets 0, and
// FinishLoading ends the loading.
void Fill(CLineBuffer& buffer, const std::vector<std::wstring>& lines, const std::vector<LineBreak>& breaks = {}) {
  buffer.Reset();
  for (size_t i = 0; i < lines.size(); ++i)
    ASSERT_TRUE(buffer.AppendLine(lines[i].c_str(), int(lines[i].size()), i < breaks.size() ? breaks[i] : 0));
  buffer.FinishLoading();
}

std::wstring All(const CLineBuffer& buffer) {
  std::wstring text;
  for (int i = 0; i < buffer.Count(); ++i) {
    if (i > 0) text += L'\n';
    text.append(buffer.Text(i), size_t(buffer.Length(i)));
    // Each line must keep a terminating 0 just past its length, which readers of Text rely on.
    EXPECT_EQ(buffer.Text(i)[buffer.Length(i)], 0) << "line " << i << " is not terminated";
  }
  return text;
}

struct ReplaceCase {
  const char* name;
  std::vector<std::wstring> lines;
  TTextPos from, to;
  std::wstring with;
  std::wstring result;
  TTextPos end;
  std::wstring removed;
};

class LineBufferReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(LineBufferReplace, MakesTheTextAndTellsWhatItReplaced) {
  const ReplaceCase& c = GetParam();
  CLineBuffer buffer;
  Fill(buffer, c.lines);
  // Replace accepts the range in either order and clamps it, so the undo step below needs the
  // lower clamped end as its start.
  TTextPos start = buffer.Clamp(c.from);
  if (buffer.Clamp(c.to) < start) start = buffer.Clamp(c.to);
  TTextPos end;
  TTextBlock removed;
  ASSERT_TRUE(buffer.Replace(c.from, c.to, TTextBlock(Westring(c.with.c_str())), &end, &removed));
  EXPECT_EQ(All(buffer), c.result);
  EXPECT_EQ(end.line, c.end.line);
  EXPECT_EQ(end.ch, c.end.ch);
  EXPECT_EQ(std::wstring(removed.text.c_str()), c.removed);

  // Putting back what was removed restores the text exactly.
  TTextPos back;
  // The removed block, put back over the inserted range, must give back the original lines.
  ASSERT_TRUE(buffer.Replace(start, end, removed, &back, nullptr));
  std::wstring original;
  for (size_t i = 0; i < c.lines.size(); ++i) original += (i ? L"\n" : L"") + c.lines[i];
  EXPECT_EQ(All(buffer), original);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineBufferReplace,
    ::testing::Values(
        ReplaceCase{"InsertInLine", {L"abcd"}, {0, 2}, {0, 2}, L"XY", L"abXYcd", {0, 4}, L""},
        ReplaceCase{"DeleteInLine", {L"abcd"}, {0, 1}, {0, 3}, L"", L"ad", {0, 1}, L"bc"},
        ReplaceCase{"SplitLine", {L"abcd", L"z"}, {0, 2}, {0, 2}, L"\n", L"ab\ncd\nz", {1, 0}, L""},
        ReplaceCase{"JoinLines", {L"ab", L"cd", L"ef"}, {0, 2}, {1, 0}, L"", L"abcd\nef", {0, 2}, L"\n"},
        ReplaceCase{"AcrossThreeLines", {L"one", L"two", L"three"}, {0, 1}, {2, 2}, L"X", L"oXree", {0, 2},
                    L"ne\ntwo\nth"},
        ReplaceCase{"ManyLinesIntoOne", {L"ab", L"cd"}, {0, 1}, {0, 1}, L"1\n2\n3", L"a1\n2\n3b\ncd", {2, 1}, L""},
        ReplaceCase{"AtTheEnd", {L"ab"}, {0, 2}, {0, 2}, L"\n", L"ab\n", {1, 0}, L""},
        ReplaceCase{"ReversedRange", {L"abcd"}, {0, 3}, {0, 1}, L"-", L"a-d", {0, 2}, L"bc"},
        ReplaceCase{"OutOfRangeIsClamped", {L"ab", L"cd"}, {5, 9}, {7, 1}, L"!", L"ab\nc!", {1, 2}, L"d"}),
    [](const ::testing::TestParamInfo<ReplaceCase>& row) { return std::string(row.param.name); });

TEST(LineBuffer, AnEmptyBufferHasOneEmptyLine) {
  CLineBuffer buffer;
  EXPECT_EQ(buffer.Count(), 1);
  EXPECT_EQ(buffer.Length(0), 0);
  buffer.Reset();
  // Reset leaves no lines at all, and FinishLoading turns an empty load into one empty line.
  EXPECT_EQ(buffer.Count(), 0);
  buffer.FinishLoading();
  EXPECT_EQ(buffer.Count(), 1);
}

TEST(LineBuffer, LinesKeepTheirBreaksThroughSplitsJoinsAndUndo) {
  // Line 0 ended with a lone CR in the file, line 1 with the file's style.
  const LineBreak cr = LineBreak(kBreakCr);
  CLineBuffer buffer;
  Fill(buffer, {L"ab", L"cd", L"ef"}, {cr, 0, 0});
  // Splitting line 0: the part left before the new break takes the file's
  // style, the part after it keeps the break the line had.
  TTextPos end;
  ASSERT_TRUE(buffer.Replace({0, 1}, {0, 1}, TTextBlock(Westring(L"\n")), &end, nullptr));
  EXPECT_EQ(buffer.Break(0), kBreakOfStyle);
  EXPECT_EQ(buffer.Break(1), cr);
  // Deleting the whole range and putting it back brings the CR back where
  // it was.
  TTextBlock removed;
  // After the split the lines are "a", "b", "cd" and "ef"; removing all of them crosses three
  // breaks, and the second is the CR that followed "b".
  ASSERT_TRUE(buffer.Replace({0, 0}, {3, 2}, TTextBlock(), &end, &removed));
  ASSERT_EQ(removed.breaks.size(), 3u);
  EXPECT_EQ(removed.breaks[1], cr);
  ASSERT_TRUE(buffer.Replace({0, 0}, {0, 0}, removed, &end, nullptr));
  EXPECT_EQ(All(buffer), L"a\nb\ncd\nef");
  EXPECT_EQ(buffer.Break(1), cr);
  EXPECT_EQ(buffer.Break(0), kBreakOfStyle);
}

TEST(LineBuffer, BreakCharactersRoundTrip) {
  const std::vector<std::wstring> breaks = {L"\r", L"\n", L"\r\n", L"\n\r", std::wstring(1, L'\0'),
                                            std::wstring(L"\r\n") + L'\0'};
  for (const std::wstring& b : breaks) {
    const LineBreak packed = MakeBreak(b.data(), int(b.size()));
    EXPECT_NE(packed, kBreakOfStyle);
    // Three characters fit the longest sequence tested, CR LF followed by NUL.
    wchar_t out[3];
    const int n = BreakCharacters(packed, out);
    EXPECT_EQ(std::wstring(out, size_t(n)), b);
  }
}

TEST(LineBuffer, TheOpenLineIsSeenByEveryReader) {
  CLineBuffer buffer;
  Fill(buffer, {L"first", L"second"});
  ASSERT_TRUE(buffer.Replace({1, 6}, {1, 6}, TTextBlock(Westring(L"!")), nullptr, nullptr));
  // Reads of the line being typed into, ranges across it, and a structural
  // change above it.
  EXPECT_EQ(std::wstring(buffer.Text(1)), L"second!");
  EXPECT_EQ(std::wstring(buffer.GetText({0, 2}, {1, 3}).text.c_str()), L"rst\nsec");
  // The line above is split, so the open line moves to index 2 and is edited there.
  ASSERT_TRUE(buffer.Replace({0, 0}, {0, 0}, TTextBlock(Westring(L"new\n")), nullptr, nullptr));
  EXPECT_EQ(All(buffer), L"new\nfirst\nsecond!");
  ASSERT_TRUE(buffer.Replace({2, 0}, {2, 0}, TTextBlock(Westring(L">")), nullptr, nullptr));
  EXPECT_EQ(All(buffer), L"new\nfirst\n>second!");
  // Each line break counts as one character: "new", "first" and ">second!" with two breaks make
  // 18.
  EXPECT_EQ(buffer.CharacterCount({0, 0}, buffer.End()), int64_t(std::wstring(L"new\nfirst\n>second!").size()));
}

TEST(LineBuffer, ReplacedTextsAreCountedAsGarbage) {
  CLineBuffer buffer;
  Fill(buffer, {L"0123456789", L"x"});
  const size_t live = buffer.LiveBytes();
  // Removing {0, 0} to {1, 0} takes away "0123456789" and its break, leaving "x".
  ASSERT_TRUE(buffer.Replace({0, 0}, {1, 0}, TTextBlock(), nullptr, nullptr));
  EXPECT_GT(buffer.GarbageBytes(), 0u);
  EXPECT_LT(buffer.LiveBytes(), live + 11 * sizeof(wchar_t));
}

TEST(LineBuffer, MeasureTellsTheLongestLineAReplacementMakes) {
  CLineBuffer buffer;
  Fill(buffer, {L"abc", L"defgh"});
  int made = 0, replaced = 0;
  // The replacement makes "a1234567", 8 characters, and "xyefgh", 6; the lines it replaces, "abc"
  // and "defgh", are at most 5 long.
  buffer.MeasureReplace({0, 1}, {1, 1}, TTextBlock(Westring(L"1234567\nxy")), made, replaced);
  EXPECT_EQ(made, 8);  // "a1234567"
  EXPECT_EQ(replaced, 5);
  // "!!" at the end of "abc" makes a 5-character line out of one of 3.
  buffer.MeasureReplace({0, 3}, {0, 3}, TTextBlock(Westring(L"!!")), made, replaced);
  EXPECT_EQ(made, 5);
  EXPECT_EQ(replaced, 3);
}

TEST(LineBuffer, SwapLineExchangesOneLine) {
  CLineBuffer buffer;
  Fill(buffer, {L"a", L"b"});
  Westring text(L"changed");
  // The line and the string swap texts, so afterwards the string holds the line's old text "b".
  ASSERT_TRUE(buffer.SwapLine(1, text));
  EXPECT_EQ(All(buffer), L"a\nchanged");
  EXPECT_EQ(std::wstring(text.c_str()), L"b");
}

// ---------------------------------------------------------------- undo items

TEST(UndoStack, ApplyingAnItemAndItsInverseRestoresTheText) {
  CLineBuffer buffer;
  Fill(buffer, {L"hello", L"world"});
  UndoItem item;
  // The change was: "lo\nwo" typed over nothing at (0,3)..(1,2).
  ASSERT_TRUE(buffer.Replace({0, 3}, {1, 2}, TTextBlock(), nullptr, &item.text));
  item.start = {0, 3};
  item.end = {0, 3};
  item.id = NewChangeId();
  // Applying an item returns its inverse, which keeps the item's id; the test deletes both
  // returned items.
  UndoItem* inverse = ApplyUndoItem(buffer, item, TBlockState());
  ASSERT_NE(inverse, nullptr);
  EXPECT_EQ(All(buffer), L"hello\nworld");
  EXPECT_EQ(inverse->id, item.id);
  UndoItem* again = ApplyUndoItem(buffer, *inverse, TBlockState());
  ASSERT_NE(again, nullptr);
  // The inverse removes "lo\nwo" again, joining "hel" and "rld".
  EXPECT_EQ(All(buffer), L"helrld");
  delete inverse;
  delete again;
}

TEST(UndoStack, TheThousandAndFirstItemDropsTheOldest) {
  TUndoStack stack;
  // Ids run from 1 to kLimit + 1, so once the limit is passed the item with id 1 is dropped and
  // At(0), the oldest left, has id 2.
  for (int i = 0; i < TUndoStack::kLimit + 1; ++i) {
    UndoItem* item = new UndoItem;
    item->id = uint64_t(i) + 1;
    stack.Push(item);
  }
  EXPECT_EQ(stack.Count(), TUndoStack::kLimit);
  EXPECT_EQ(stack.At(0)->id, 2u);
  EXPECT_EQ(stack.TopId(), uint64_t(TUndoStack::kLimit + 1));
  TUndoStack other;
  // TakeFrom moves every item into other and leaves the source empty, in the same order and with
  // the same top id.
  other.TakeFrom(stack);
  EXPECT_EQ(stack.Count(), 0);
  EXPECT_EQ(other.At(0)->id, 2u);
  EXPECT_EQ(other.TopId(), uint64_t(TUndoStack::kLimit + 1));
}

}  // namespace
