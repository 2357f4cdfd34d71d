// The encoding choice dialog on the headless console: its layout, the
// state it starts in, and what keys store.

#include "ui/format_select_dialog.h"

#include <string>
#include <vector>

#include "tests/encoding/encoding_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

using FormatSelectDlgTest = UiTest;

TEST_F(FormatSelectDlgTest, Layout) {
  for (int extra : {0, 2}) {
    SCOPED_TRACE(testing::Message() << extra << " extra rows");
    EncodingKind kind = EncodingKind::UTF16BE;
    int codePage = 1252;
    bool bom = true;
    CFormatSelectDlg dialog(Westring(L"Select File Encoding"), kind, codePage, bom, extra);
    // With no keys queued, Run(0) just draws and returns 0.
    EXPECT_EQ(dialog.Run(0), 0);
    EXPECT_EQ(dialog.Width(), 60);
    EXPECT_EQ(dialog.Height(), 9 + extra);
    EXPECT_EQ(dialog.Left(), (80 - 60) / 2);
    EXPECT_EQ(dialog.Attr(), Colour(kColourMessages));
    // The title sits in the frame's top row with a blank on each side.
    EXPECT_NE(Row(dialog.Top()).find(L" Select File Encoding "), std::wstring::npos);
    const int top = 1 + extra;
    EXPECT_EQ(ClientText(dialog, 1, top, 12), L"File Format:");
    EXPECT_EQ(ClientText(dialog, 14, top, 13), L"( ) Code Page");
    EXPECT_EQ(ClientText(dialog, 14, top + 1, 9), L"( ) UTF-8");
    EXPECT_EQ(ClientText(dialog, 14, top + 2, 10), L"(\x2022) UTF-16");
    EXPECT_EQ(ClientText(dialog, 14, top + 3, 10), L"( ) UTF-32");
    EXPECT_EQ(ClientText(dialog, 34, top, 10), L"Code Page:");
    // The field shows 1252 padded with a blank to the five cells read.
    EXPECT_EQ(ClientText(dialog, 45, top, 5), L"1252 ");
    EXPECT_EQ(ClientText(dialog, 34, top + 2, 20), L"[X]  Byte Order Mark");
    EXPECT_EQ(ClientText(dialog, 34, top + 3, 15), L"[X]  Big-Endian");
    // The rows above the controls are left to a derived dialog.
    for (int row = 0; row < top; ++row) EXPECT_EQ(ClientText(dialog, 0, row, 58), std::wstring(58, L' '));
  }
}

// UTF-32 kinds choose row 4, UTF-16 row 3 and UTF-8 row 2, while CodePage and Detect both start on
// row 1, Code Page. The Big-Endian box at row 4, column 34 is checked only for the BE kinds.
TEST_F(FormatSelectDlgTest, StartsFromTheKind) {
  struct Case {
    EncodingKind kind;
    int row;  // of the chosen radio button
    bool bigEndian;
  } const kCases[] = {
      {EncodingKind::UTF32LE, 4, false}, {EncodingKind::UTF32BE, 4, true}, {EncodingKind::UTF16LE, 3, false},
      {EncodingKind::UTF16BE, 3, true},  {EncodingKind::UTF8, 2, false},   {EncodingKind::CodePage, 1, false},
      {EncodingKind::Detect, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(KindName(c.kind));
    EncodingKind kind = c.kind;
    int codePage = 866;
    bool bom = false;
    CFormatSelectDlg dialog(Westring(L"t"), kind, codePage, bom);
    dialog.Run(0);
    for (int row = 1; row <= 4; ++row)
      EXPECT_EQ(ClientText(dialog, 14, row, 3), row == c.row ? L"(\x2022)" : L"( )") << "row " << row;
    EXPECT_EQ(ClientText(dialog, 34, 4, 3), c.bigEndian ? L"[X]" : L"[ ]");
  }
}

// A codePage of 0 is shown as g_settings.textCodePage, or as 819 when that is 0 as well, padded to
// five cells.
TEST_F(FormatSelectDlgTest, CodePageZeroShowsTheDefault) {
  struct Case {
    int textCodePage;
    const wchar_t* shown;
  } const kCases[] = {{0, L"819  "}, {1251, L"1251 "}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.textCodePage);
    g_settings.textCodePage = c.textCodePage;
    EncodingKind kind = EncodingKind::CodePage;
    int codePage = 0;
    bool bom = false;
    CFormatSelectDlg dialog(Westring(L"t"), kind, codePage, bom);
    dialog.Run(0);
    EXPECT_EQ(ClientText(dialog, 45, 1, 5), c.shown);
  }
}

// Keys are queued before the dialog is built, and Execute runs through them. On Enter (13) kind,
// codePage and bom are written back; on Esc (27) they stay as given, although Down and b changed
// the controls. Moving from UTF-8 to UTF-16 or UTF-32 turns the mark on, and Down then Up from
// UTF-8 restores its mark. A move to Code Page, or from UTF-16 to UTF-8, leaves the mark as it is.
// With UTF-8, a checked Big-Endian box does not change the stored kind.
TEST_F(FormatSelectDlgTest, Keys) {
  struct Case {
    const char* name;
    EncodingKind kind;
    int codePage;
    bool bom;
    std::vector<std::pair<KeyCode, wchar_t>> keys;
    int result;
    EncodingKind storedKind;
    int storedCodePage;
    bool storedBom;
  };
  const KeyCode kEnter = KC_ENTER, kEsc = KC_ESC, kUp = KC_UP, kDown = KC_DOWN;
  // ch sends a letter as both code and character; key sends a bare code with character 0.
  auto ch = [](wchar_t c) { return std::make_pair(KeyCode(c), c); };
  auto key = [](KeyCode k) { return std::make_pair(k, wchar_t(0)); };
  // In the last-but-one case p is the hot letter of the Code Page field. There 866 replaces 1252,
  // and its digits are typed rather than taken as the 6 and 8 hot keys.
  const Case kCases[] = {
      {"Enter keeps the choice", EncodingKind::UTF8, 1252, false, {key(kEnter)}, 13, EncodingKind::UTF8, 1252, false},
      {"a code page of 0 is stored as shown", EncodingKind::UTF8, 0, false, {key(kEnter)}, 13, EncodingKind::UTF8, 819,
       false},
      {"Esc changes nothing", EncodingKind::UTF8, 0, false, {key(kDown), ch('b'), key(kEsc)}, 27,
       EncodingKind::UTF8, 0, false},
      {"UTF-16 wants a mark", EncodingKind::UTF8, 1252, false, {key(kDown), key(kEnter)}, 13, EncodingKind::UTF16LE,
       1252, true},
      {"back to the first choice restores the mark", EncodingKind::UTF8, 1252, false,
       {key(kDown), key(kUp), key(kEnter)}, 13, EncodingKind::UTF8, 1252, false},
      {"UTF-32 keeps the mark on", EncodingKind::UTF8, 1252, false, {key(kDown), key(kDown), key(kEnter)}, 13,
       EncodingKind::UTF32LE, 1252, true},
      {"leaving for UTF-8 leaves the mark alone", EncodingKind::UTF16LE, 1252, false, {key(kUp), key(kEnter)}, 13,
       EncodingKind::UTF8, 1252, false},
      {"UTF-32 and back to UTF-16 without a mark", EncodingKind::UTF16LE, 1252, false,
       {key(kDown), key(kUp), key(kEnter)}, 13, EncodingKind::UTF16LE, 1252, false},
      {"from UTF-32 to a code page the mark stays", EncodingKind::UTF8, 1252, false, {ch('3'), ch('c'), key(kEnter)},
       13, EncodingKind::CodePage, 1252, true},
      {"hot keys for UTF-16 and Big-Endian", EncodingKind::CodePage, 1252, false, {ch('6'), ch('e'), key(kEnter)}, 13,
       EncodingKind::UTF16BE, 1252, true},
      {"UTF-32 big-endian stays so", EncodingKind::UTF32BE, 1252, true, {key(kEnter)}, 13, EncodingKind::UTF32BE,
       1252, true},
      {"Big-Endian means nothing for UTF-8", EncodingKind::UTF16BE, 1252, true, {ch('8'), key(kEnter)}, 13,
       EncodingKind::UTF8, 1252, true},
      {"typing a code page, digits are not hot keys", EncodingKind::CodePage, 1252, false,
       {ch('p'), ch('8'), ch('6'), ch('6'), key(kEnter)}, 13, EncodingKind::CodePage, 866, false},
      {"b switches the mark", EncodingKind::UTF8, 1252, false, {ch('b'), key(kEnter)}, 13, EncodingKind::UTF8, 1252,
       true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EncodingKind kind = c.kind;
    int codePage = c.codePage;
    bool bom = c.bom;
    for (const auto& k : c.keys) Key(k.first, k.second);
    CFormatSelectDlg dialog(Westring(L"Select File Encoding"), kind, codePage, bom);
    EXPECT_EQ(dialog.Execute(), c.result);
    // Kinds are compared through KindName, so a mismatch prints names.
    EXPECT_EQ(KindName(kind), KindName(c.storedKind));
    EXPECT_EQ(codePage, c.storedCodePage);
    EXPECT_EQ(bom, c.storedBom);
  }
}

// A Save As dialog puts a name field in the rows above the controls; Enter
// commits it with the format.
TEST_F(FormatSelectDlgTest, DerivedDialogAddsRowsAbove) {
  class SaveAs : public CFormatSelectDlg {
   public:
    SaveAs(Westring& name, EncodingKind& kind, int& codePage, bool& bom)
        : CFormatSelectDlg(Westring(L" Save As "), kind, codePage, bom, 2) {
      // The label's _Name makes n the hot letter that puts the focus on the field added next.
      Add<StaticText>(1, 1, Westring(L"File _Name:"), -1, true);
      Add<StringField>(13, 1, kNewGroup, &name, 40, 255);
    }
  };
  Westring name(L"old.txt");
  EncodingKind kind = EncodingKind::UTF8;
  int codePage = 1252;
  bool bom = false;
  Key(KeyCode(L'n'), L'n');
  // The typed text replaces old.txt rather than extending it, as the final check on name shows.
  Type(L"new.txt");
  Key(KeyCode(0x1007D), L'6', kShiftAlt);  // Alt+6: the name field has the digits
  // Enter commits the name together with UTF-16 and the mark turned on by the move from UTF-8.
  Key(KC_ENTER);
  SaveAs dialog(name, kind, codePage, bom);
  EXPECT_EQ(dialog.Height(), 11);
  EXPECT_EQ(dialog.Execute(), 13);
  EXPECT_EQ(std::wstring(name.c_str()), L"new.txt");
  EXPECT_EQ(KindName(kind), KindName(EncodingKind::UTF16LE));
  EXPECT_TRUE(bom);
}

// The mark box shows the switch at once, before Enter.
TEST_F(FormatSelectDlgTest, MarkBoxFollowsTheChoiceOnScreen) {
  EncodingKind kind = EncodingKind::UTF8;
  int codePage = 1252;
  bool bom = false;
  CFormatSelectDlg dialog(Westring(L"t"), kind, codePage, bom);
  Key(KC_DOWN);
  dialog.Run(0);
  EXPECT_EQ(ClientText(dialog, 34, 3, 3), L"[X]");
  Key(KC_UP);
  dialog.Run(0);
  EXPECT_EQ(ClientText(dialog, 34, 3, 3), L"[ ]");
}

}  // namespace
