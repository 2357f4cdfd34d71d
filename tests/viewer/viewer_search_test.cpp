// Searching in the viewer (dialog, repeat, reverse, whole words, case, code
// pages) and the jumps to a line and to an offset.

#include <algorithm>
#include <string>

#include "core/case_table.h"
#include "encoding/code_page_text.h"
#include "encoding/word_char.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewer_search.h"

namespace {

constexpr KeyCode kShiftF7 = 0x3005A, kAltF7 = 0x1006E, kAltL = 0x10026, kAltO = 0x10018;

// Lines "row NN" with a few words planted.
std::string Planted() {
  std::string text;
  char line[64];
  for (int i = 1; i <= 60; ++i) {
    if (i == 40) {
      text += "here is a needle in line 40\n";
    } else if (i == 45) {
      text += "a Needle again\n";
    } else if (i == 50) {
      text += "\tneedle after a tab\n";
    } else {
      snprintf(line, sizeof(line), "row %02d\n", i);
      text += line;
    }
  }
  return text;
}

class ViewerSearchTest : public ViewerTest {
 protected:
  // The columns of text row row shown in the "Highlight" colour.
  std::string Highlighted(int row) const {
    std::string marks;
    for (int c = 0; c < console_.Columns(); ++c)
      marks += AttrAt(c, row + 1) == Colour(kColourHighlight) ? '#' : '.';
    while (!marks.empty() && marks.back() == '.') marks.pop_back();
    return marks;
  }
};

TEST_F(ViewerSearchTest, FoundRepeatedAndNotFound) {
  const Westring path = dir_.Put("planted.txt", Planted());
  View(path, {[&] {
                Key(KC_F7);
                Type(L"needle");
                Key(KC_ENTER);
              },
              [&] {
                // Four rows of context above the match.
                EXPECT_EQ(TextRow(0), L"row 36");
                EXPECT_EQ(TextRow(4), L"here is a needle in line 40");
                EXPECT_EQ(Highlighted(4), "..........######");
                EXPECT_EQ(viewer_->LastFound(), 39 * 7 + 10);
                Key(kShiftF7);
              },
              [&] {
                // Without Case Sensitive, "Needle" matches too.
                EXPECT_EQ(TextRow(4), L"a Needle again");
                EXPECT_EQ(Highlighted(4), "..######");
                Key(kShiftF7);
              },
              [&] {
                // Cells, not characters: the tab is eight of them.
                EXPECT_EQ(TextRow(4), L"        needle after a tab");
                EXPECT_EQ(Highlighted(4), "........######");
                Key(kShiftF7);
              },
              [&] {
                EXPECT_TRUE(OnScreen(L"String not found"));
                Key(KC_ENTER);
              },
              [&] {
                EXPECT_EQ(TextRow(4), L"        needle after a tab");
                Key(kAltF7);
              },
              [&] {
                // Alt+F7 searches back once; Reverse stays off.
                EXPECT_EQ(TextRow(4), L"a Needle again");
                EXPECT_FALSE(g_viewerSearchOptions.reverse);
                Key(KC_DOWN);
              },
              [&] {
                // A move ends the match: nothing is highlighted, and a new
                // search starts from the screen.
                EXPECT_EQ(viewer_->LastFound(), -1);
                EXPECT_EQ(Highlighted(3), "");
                Key(KC_ESC);
              }});
  EXPECT_EQ(std::string(ToUtf8(g_viewerSearchString).c_str()), "needle");
}

TEST_F(ViewerSearchTest, OptionsFromTheDialog) {
  const Westring path = dir_.Put("planted.txt", Planted());
  View(path, {[&] {
                Key(KC_F7);
                Type(L"Needle");
                // Tab to Case Sensitive, Space ticks it.
                Keys({KC_TAB, L' ', KC_ENTER});
              },
              [&] {
                EXPECT_TRUE(g_viewerSearchOptions.caseSensitive);
                EXPECT_EQ(TextRow(4), L"a Needle again");
                Key(KC_ESC);
              }});
}

TEST_F(ViewerSearchTest, EscapeCancelsTheDialog) {
  const Westring path = dir_.Put("planted.txt", Planted());
  g_viewerSearchString = Westring(L"before");
  View(path, {[&] {
                Key(KC_F7);
                Type(L"needle");
                Key(KC_ESC);
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"row 01");
                EXPECT_EQ(viewer_->LastFound(), -1);
                Key(KC_ESC);
              }});
  EXPECT_EQ(std::string(ToUtf8(g_viewerSearchString).c_str()), "before");
}

TEST_F(ViewerSearchTest, SlashSearchesForwardQuestionMarkBackward) {
  const Westring path = dir_.Put("planted.txt", Planted());
  g_viewerSearchOptions.reverse = true;
  View(path, {[&] {
                Key(L'/', L'/');
                Key(KC_ENTER);  // the last search string, empty: nothing
              },
              [&] {
                EXPECT_FALSE(g_viewerSearchOptions.reverse);
                Key(L'/', L'/');
                Type(L"again");
                Key(KC_ENTER);
              },
              [&] {
                EXPECT_EQ(TextRow(4), L"a Needle again");
                Keys({KC_END});
                Key(L'?', L'?');
                Type(L"line 40");
                Key(KC_ENTER);
              },
              [&] {
                EXPECT_TRUE(g_viewerSearchOptions.reverse);
                EXPECT_EQ(TextRow(4), L"here is a needle in line 40");
                Key(KC_ESC);
              }});
}

TEST_F(ViewerSearchTest, ReverseFromTheTopFindsNothing) {
  const Westring path = dir_.Put("planted.txt", Planted());
  View(path, {[&] {
                Key(KC_F7);
                Type(L"row");
                Key(KC_ENTER);
              },
              [&] {
                EXPECT_EQ(viewer_->LastFound(), 0);
                Key(kAltF7);
              },
              [&] {
                EXPECT_TRUE(OnScreen(L"String not found"));
                Key(KC_ESC);
              },
              [&] {
                EXPECT_EQ(TextRow(0), L"row 01");
                Key(KC_ESC);
              }});
}

// The search functions themselves, over every case of the table.
struct SearchCase {
  const char* name;
  std::string bytes;
  const wchar_t* what;
  ViewerSearchOptions options;
  int64_t start;
  int64_t found;
};

TEST_F(ViewerSearchTest, SearchTable) {
  ViewerSearchOptions none, cased, reverse, whole, wholeReverse;
  cased.caseSensitive = true;
  reverse.reverse = true;
  whole.wholeWord = true;
  wholeReverse.wholeWord = wholeReverse.reverse = true;
  const SearchCase kCases[] = {
      {"forward from the start", "xx ab yy ab", L"ab", none, 0, 3},
      {"forward from a match finds it", "xx ab yy ab", L"ab", none, 3, 3},
      {"forward past a match", "xx ab yy ab", L"ab", none, 4, 9},
      {"case folded", "xx AB", L"ab", none, 0, 3},
      {"case sensitive", "xx AB ab", L"ab", cased, 0, 6},
      {"not found", "xx", L"ab", none, 0, kSearchNotFound},
      {"partial match at the end", "xx a", L"ab", none, 0, kSearchNotFound},
      {"overlapping attempt", "aab", L"ab", none, 0, 1},
      {"whole word skips cab and abc", "cab abc ab.", L"ab", whole, 0, 8},
      {"whole word at the start", "ab x", L"ab", whole, 0, 0},
      {"reverse from the end", "ab xx ab yy", L"ab", reverse, 10, 6},
      {"reverse may end at the start character", "ab xx ab", L"ab", reverse, 7, 6},
      {"reverse before a match", "ab xx ab", L"ab", reverse, 6, 0},
      {"reverse from the top", "ab", L"ab", reverse, 0, kSearchNotFound},
      {"reverse whole word", "ab cab abc", L"ab", wholeReverse, 9, 0},
      {"UTF-8 characters", "\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89", L"\x00e9t\x00e9", none, 1, 6},
  };
  for (const SearchCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TextFile file;
    ASSERT_EQ(file.Open(dir_.Put("s.txt", c.bytes)), 0);
    file.SetKind(EncodingKind::UTF8);
    EXPECT_EQ(SearchCharacters(file, c.start, Westring(c.what), c.options), c.found);
    // The byte search agrees wherever the text is 8-bit.
    bool ascii = true;
    for (unsigned char b : c.bytes) ascii = ascii && b < 128;
    if (ascii) {
      EXPECT_EQ(SearchBytes(file, c.start, Westring(c.what), c.options, 1252), c.found);
    }
  }
}

// A plain search over the decoded text, as the search is defined: forward
// the first match at or after character start, backward the last match
// that ends at or before the end of character start.
int PlainSearch(const std::wstring& text, size_t start, const std::wstring& what, const ViewerSearchOptions& o) {
  auto fold = [&](wchar_t c) { return o.caseSensitive ? c : CaseToLower(c); };
  auto at = [&](size_t i) {
    for (size_t k = 0; k < what.size(); ++k)
      if (fold(text[i + k]) != fold(what[k])) return false;
    if (!o.wholeWord) return true;
    if (i > 0 && IsWordChar(text[i - 1])) return false;
    return !(i + what.size() < text.size() && IsWordChar(text[i + what.size()]));
  };
  if (!o.reverse) {
    for (size_t i = start; i + what.size() <= text.size(); ++i)
      if (at(i)) return int(i);
    return -1;
  }
  const size_t end = std::min(text.size(), start + 1);
  for (size_t i = end >= what.size() ? end - what.size() + 1 : 0; i-- > 0;)
    if (at(i)) return int(i);
  return -1;
}

// Each way of searching (UTF-8 as bytes, or decoded a chunk at a time)
// agrees with the plain search over what NextChar reads, in every
// encoding, with malformed sequences among the text, both directions, with
// and without case and whole words, also where a match straddles two
// chunks.
TEST_F(ViewerSearchTest, EveryEncodingAgreesWithAPlainSearch) {
  static const wchar_t* const kTokens[] = {L"ab",      L"cab",     L"abc",  L"AB",   L"Ab",  L"_ab", L"ab_",
                                           L"1ab",     L"x",       L"word", L"\x2192", L"a\u2192b",
                                           L"A\u2192B", L"\x043f\x0440\x0438", L"\x041f\x0420\x0418",
                                           L"\x043f\x0420\x0438", L"\U00010428", L" ", L", ", L"\n", L"\t"};
  const struct {
    const char* name;
    EncodingKind kind;
    std::string bom;
    std::vector<std::string> damage;  // malformed sequences put among the text
  } kKinds[] = {
      {"UTF-8", EncodingKind::UTF8, "", {"\x80", "\xFF", "\xE2\x82", "\xC3", "\xF0\x9F", std::string("\xC0\x80\0", 3)}},
      {"UTF-8 with a BOM", EncodingKind::UTF8, "\xEF\xBB\xBF", {"\xBF", "\xE0\xA0"}},
      {"UTF-16LE", EncodingKind::UTF16LE, "\xFF\xFE", {std::string("\x00\xD8", 2), std::string("\x00\xDC\0\0", 4)}},
      {"UTF-16BE", EncodingKind::UTF16BE, "\xFE\xFF", {std::string("\xD8\x01", 2), std::string("\xDC\x00", 2)}},
      {"UTF-32LE", EncodingKind::UTF32LE, std::string("\xFF\xFE\0\0", 4), {std::string("\0\0\x11\0\0\0\0\0", 8)}},
  };
  const std::wstring kWhat[] = {L"needle", L"ab", L"a\u2192b", L"\x043f\x0440\x0438", L"\U00010428 "};
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.name);
    // A rare word a little past the first chunk of characters, with room
    // after it for a backward chunk of bytes in every encoding, and one at
    // the end.
    uint32_t x = 3;
    auto next = [&x]() {
      x = x * 1103515245 + 12345;
      return x >> 16;
    };
    std::string bytes = k.bom;
    bool plant = true;
    for (size_t chars = 0; chars < 110000;) {
      std::wstring token = kTokens[next() % (sizeof kTokens / sizeof *kTokens)];
      if (plant && chars >= size_t(kSearchChunkChars) + 8) {
        token = L"Needle";
        plant = false;
      }
      bytes += Encode(k.kind, token);
      chars += token.size();
      if (next() % 40 == 0) bytes += k.damage[next() % k.damage.size()];
    }
    bytes += Encode(k.kind, L"needle");
    TextFile file;
    ASSERT_EQ(file.Open(dir_.Put("all.txt", bytes)), 0);
    // Without a byte order mark, damaged UTF-8 is taken for a code page.
    file.SetKind(k.kind);
    // The text as NextChar reads it, with the offset of each character.
    std::wstring text;
    std::vector<int64_t> offsets;
    file.Seek(file.DataStart());
    for (;;) {
      offsets.push_back(file.Position());
      const int c = file.NextChar();
      if (c < 0) break;
      text += wchar_t(c);
    }
    const size_t planted = text.find(L"Needle");
    ASSERT_NE(planted, std::wstring::npos);
    ASSERT_GT(planted, size_t(kSearchChunkChars));

    std::vector<size_t> starts = {0, text.size(), planted - 3, planted, planted + 1, text.size() - 7};
    for (int i = 0; i < 3; ++i) starts.push_back(next() % text.size());
    // Starts that make the planted word straddle two chunks: forward chunks
    // hold characters, backward ones bytes.
    std::vector<size_t> straddling;
    for (size_t i = 1; i < 6; ++i) {
      straddling.push_back(planted + i - size_t(kSearchChunkChars));
      size_t e = planted + i;
      while (e < text.size() && offsets[e + 1] - offsets[planted + i] < kSearchChunkChars) ++e;
      straddling.push_back(e);
    }
    for (const std::wstring& what : kWhat) {
      for (int bits = 0; bits < 8; ++bits) {
        ViewerSearchOptions o;
        o.caseSensitive = bits & 1;
        o.reverse = bits & 2;
        o.wholeWord = bits & 4;
        std::vector<size_t> all = starts;
        if (what == L"needle") all.insert(all.end(), straddling.begin(), straddling.end());
        for (size_t start : all) {
          const int expected = PlainSearch(text, start, what, o);
          const int64_t found = SearchFile(file, offsets[start], Westring(what.c_str()), o);
          EXPECT_EQ(found, expected < 0 ? kSearchNotFound : offsets[size_t(expected)])
              << "options " << bits << ", start " << start << ", pattern " << what.size() << " characters";
        }
      }
    }
  }
}

TEST_F(ViewerSearchTest, CodePageFileSearchedWithoutCase) {
  // "ПРИВЕТ мир" in CP866; the search is typed in lower case.
  const std::string bytes = "xx \x8F\x90\x88\x82\x85\x92 \xAC\xA8\xE0";
  TextFile file;
  ASSERT_EQ(file.Open(dir_.Put("cp866.txt", bytes)), 0);
  file.SetKind(EncodingKind::CodePage);
  file.SetCodePage(866);
  EXPECT_EQ(SearchFile(file, 0, Westring(L"\x043f\x0440\x0438\x0432\x0435\x0442"), ViewerSearchOptions()), 3);
  ViewerSearchOptions cased;
  cased.caseSensitive = true;
  EXPECT_EQ(SearchFile(file, 0, Westring(L"\x043f\x0440\x0438\x0432\x0435\x0442"), cased), kSearchNotFound);
  EXPECT_EQ(SearchFile(file, 0, Westring(L"\x041c\x0418\x0420"), ViewerSearchOptions()), 10);
  // A character the code page cannot hold is in no file of it.
  EXPECT_EQ(SearchFile(file, 0, Westring(L"\x4e2d"), ViewerSearchOptions()), kSearchNotFound);
}

TEST_F(ViewerSearchTest, SearchIsCancelledByTheBreakKey) {
  TextFile file;
  ASSERT_EQ(file.Open(dir_.Put("big.txt", std::string(2000000, 'a'))), 0);
  int asked = 0;
  EXPECT_EQ(SearchFile(file, 0, Westring(L"b"), ViewerSearchOptions(), [&] { return ++asked == 3; }),
            kSearchCancelled);
  file.SetKind(EncodingKind::CodePage);
  asked = 0;
  ViewerSearchOptions whole;
  whole.wholeWord = true;
  EXPECT_EQ(SearchFile(file, 0, Westring(L"a"), whole, [&] { return ++asked == 3; }), kSearchCancelled);
}

TEST_F(ViewerSearchTest, GotoLine) {
  const Westring twoLines = dir_.Put("two.txt", "first\nsecond\n");
  View(twoLines, {[&] {
                    Key(kAltL);
                    Type(L"3");
                    Key(KC_ENTER);
                  },
                  [&] {
                    EXPECT_TRUE(OnScreen(L"Only 2 lines in this file"));
                    Key(KC_ENTER);
                  },
                  [&] {
                    EXPECT_EQ(viewer_->Top(), 0);
                    Key(kAltL);
                    Type(L"2");
                    Key(KC_ENTER);
                  },
                  [&] {
                    EXPECT_EQ(viewer_->Top(), 6);
                    EXPECT_EQ(TextRow(0), L"second");
                    Key(KC_ESC);
                  }});
  const Westring empty = dir_.Put("empty.txt", "");
  View(empty, {[&] {
                 Key(kAltL);
                 Type(L"2");
                 Key(KC_ENTER);
               },
               [&] {
                 EXPECT_TRUE(OnScreen(L"Only 1 lines in this file"));
                 Key(KC_ESC);
               },
               [&] { Key(KC_ESC); }});
}

TEST_F(ViewerSearchTest, GotoLineDialogLayout) {
  const Westring path = dir_.Put("two.txt", "first\nsecond\n");
  View(path, {[&] { Key(kAltL); },
              [&] {
                EXPECT_TRUE(OnScreen(L" Goto Line "));
                EXPECT_TRUE(OnScreen(L"Line to go to:"));
                Key(KC_ESC);
              },
              [&] {
                EXPECT_FALSE(OnScreen(L"Line to go to:"));
                Key(KC_ESC);
              }});
}

TEST_F(ViewerSearchTest, GotoOffset) {
  const Westring path = dir_.Put("planted.txt", Planted());
  View(path, {[&] {
                Key(kAltO);
                Type(L"11Fzz");  // read up to the first non-hex character
                Key(KC_ENTER);
              },
              [&] {
                // 0x11F = 287 is the "l" of "needle" in line 40, which starts at 273.
                EXPECT_EQ(viewer_->Top(), 273);
                EXPECT_EQ(TextRow(0), L"here is a needle in line 40");
                EXPECT_EQ(Highlighted(0), "..............#");
                EXPECT_EQ(viewer_->LastFound(), 287);
                g_viewerSearchString = Westring(L"line");
                Key(kShiftF7);
              },
              [&] {
                // The next search starts from the offset.
                EXPECT_EQ(viewer_->LastFound(), 273 + 20);
                Key(kAltO);
                Type(L"FFFFFF");
                Key(KC_ENTER);
              },
              [&] {
                EXPECT_TRUE(OnScreen(L"Only 462 bytes in this file"));
                Key(KC_ENTER);
              },
              [&] {
                Key(KC_F4);
                Key(kAltO);
                Type(L"1f");
                Key(KC_ENTER);
              },
              [&] {
                EXPECT_EQ(viewer_->Top(), 0x1F);
                EXPECT_EQ(Row(1).substr(0, 9), L"0000001F ");
                Key(KC_ESC);
              }});
}

TEST_F(ViewerSearchTest, StartOffsetIsShownLikeAMatch) {
  const Westring path = dir_.Put("planted.txt", Planted());
  g_viewerSearchString = Westring(L"needle");
  View(path,
       {[&] {
         EXPECT_EQ(TextRow(4), L"here is a needle in line 40");
         EXPECT_EQ(Highlighted(4), "..........######");
         Key(KC_ESC);
       }},
       39 * 7 + 10);
}

}  // namespace
