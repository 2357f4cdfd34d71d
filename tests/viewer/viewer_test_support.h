#pragma once
// The viewer on the headless console, driven by a script of steps (see
// StepScript); the last step must end viewing.

#include <functional>
#include <string>
#include <vector>

#include "console/screen_text.h"
#include "editor/file_status_store.h"
#include "editor/syntax_loader.h"
#include "editor/viewer_shared.h"
#include "tests/encoding/encoding_test_support.h"
#include "tests/ui/step_script.h"
#include "tests/ui/ui_test_support.h"
#include "viewer/text_viewer.h"
#include "viewer/view_file.h"

class ViewerTest : public UiTest {
 protected:
  using Step = StepScript::Step;

  void SetUp() override {
    UiTest::SetUp();
    // No syntax.ini unless a test writes one.
    SetSyntaxDefinitionFile(dir_.Wide("syntax.ini"));
    FileStatuses().Clear();
    g_viewerSearchOptions = ViewerSearchOptions();
    g_viewerSearchString.Clear();
    g_translationIndex = 0;
    g_translationCodePage = 0;
    g_viewerEditHook = nullptr;
  }
  void TearDown() override {
    SetSyntaxDefinitionFile(Westring());
    FileStatuses().Clear();
    g_viewerEditHook = nullptr;
    g_viewerSearchString.Clear();
    UiTest::TearDown();
  }

  // Runs the viewer on path with the steps; returns what ended viewing.
  KeyCode View(const Westring& path, std::vector<Step> steps, int64_t offset = -1) {
    Script(std::move(steps));
    TextViewer viewer;
    viewer_ = &viewer;
    const int error = viewer.Open(path, offset);
    EXPECT_EQ(error, 0);
    KeyCode key = KC_ESC;
    if (error == 0) key = viewer.Run();
    viewer.Close();
    viewer_ = nullptr;
    EXPECT_EQ(script_.Left(), 0u) << "steps left unused";
    return key;
  }
  // The same through ViewFile, which reports a file it cannot open.
  KeyCode ViewThroughEntry(const Westring& path, std::vector<Step> steps) {
    Script(std::move(steps));
    const KeyCode key = ViewFile(path);
    EXPECT_EQ(script_.Left(), 0u) << "steps left unused";
    return key;
  }

  void Script(std::vector<Step> steps) { script_.Set(std::move(steps)); }

  std::string Screen() const { return ScreenText(console_).c_str(); }
  bool OnScreen(const std::wstring& text) const {
    for (int line = 0; line < console_.Lines(); ++line)
      if (Row(line).find(text) != std::wstring::npos) return true;
    return false;
  }
  // Text rows 1..23 without trailing blanks.
  std::wstring TextRow(int row) const {
    std::wstring text = Row(row + 1);
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
  }
  Attribute AttrAt(int column, int line) const { return console_.CellAt(column, line).attr; }

  TempDir dir_;
  TextViewer* viewer_ = nullptr;

 private:
  StepScript script_{console_};
};
