#pragma once
// The editor on the headless console. Keys are queued first and then
// handled by Run(), which returns once the queue is empty and leaves the
// editor open for the test to look at. A dialog that waits for a key no
// test queued is ended (the test fails) instead of waiting for ever.

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/screen_text.h"
#include "core/replace_file.h"
#include "core/std_file.h"
#include "editor/clipboard.h"
#include "editor/editor.h"
#include "editor/file_status_store.h"
#include "editor/syntax_loader.h"
#include "editor/viewer_shared.h"
#include "tests/encoding/encoding_test_support.h"
#include "tests/ui/ui_test_support.h"

using VKEditor::CEditor;
using VKEditor::TTextPos;

class EditorTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    SetSyntaxDefinitionFile(dir_.Wide("syntax.ini"));
    FileStatuses().Clear();
    g_viewerSearchOptions = ViewerSearchOptions();
    g_viewerSearchString.Clear();
    g_translationIndex = 0;
    g_translationCodePage = 0;
    VKEditor::ClipboardLines().FreeAll();
    StdFile::FailWriteOnce(0, 0);
    FailNextReplaceRename(0);
    device_->clipboard.Clear();
    SetIdleHook([this] { Idle(); });
  }
  void TearDown() override {
    if (editor_) editor_->Close();
    editor_.reset();
    SetIdleHook(nullptr);
    SetSyntaxDefinitionFile(Westring());
    FileStatuses().Clear();
    StdFile::FailWriteOnce(0, 0);
    FailNextReplaceRename(0);
    UiTest::TearDown();
  }

  // Opens a fresh editor on path (answers to questions it asks go in the
  // queue first); false when the editor was not entered.
  bool Open(const Westring& path, int64_t offset = -1, int mark = 0) {
    if (editor_) editor_->Close();
    editor_.reset(new CEditor);
    idle_ = 0;
    const bool opened = editor_->Open(path, offset, mark);
    if (!opened) editor_.reset();
    return opened;
  }
  bool OpenFile(const std::string& name) { return Open(dir_.Wide(name)); }
  // Writes bytes to name and opens it.
  void OpenWith(const std::string& name, const std::string& bytes) {
    dir_.Put(name, bytes);
    ASSERT_TRUE(OpenFile(name));
  }

  // Handles everything queued; true once editing has ended.
  bool Run() {
    idle_ = 0;
    return editor_->Run(0);
  }
  // Closes the editor as leaving it does (the per-file memory is written).
  void Close() {
    if (editor_) editor_->Close();
    editor_.reset();
  }

  // Calls look whenever the editor or a dialog waits for a key, and still
  // ends a dialog that waits for a key no test queued.
  void Watch(const std::function<void()>& look) {
    SetIdleHook([this, look] {
      look();
      Idle();
    });
  }

  CEditor& Ed() { return *editor_; }
  // The whole text, lines joined by '\n'.
  std::wstring Text() const {
    std::wstring text;
    const VKEditor::CLineBuffer& lines = editor_->Lines();
    for (int i = 0; i < lines.Count(); ++i) {
      if (i > 0) text += L'\n';
      text.append(lines.Text(i), size_t(lines.Length(i)));
    }
    return text;
  }
  std::string Screen() const { return ScreenText(console_).c_str(); }
  bool OnScreen(const std::wstring& text) const {
    for (int line = 0; line < console_.Lines(); ++line)
      if (Row(line).find(text) != std::wstring::npos) return true;
    return false;
  }
  // Text row (0 = the first row under the status line) without trailing
  // blanks.
  std::wstring TextRow(int row) const {
    std::wstring text = Row(row + 1);
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
  }
  mode_t Mode(const std::string& name) const {
    struct stat st;
    return stat((dir_ / name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  TempDir dir_;
  std::unique_ptr<CEditor> editor_;

 private:
  void Idle() {
    if (!console_.Queue().IsEmpty()) return;
    // The editor's own poll sees an empty queue once; a dialog that waits
    // keeps coming back here while nothing arrives.
    if (++idle_ > 3) {
      ADD_FAILURE() << "a dialog waits for a key the test did not queue:\n" << Screen();
      Terminate();
      idle_ = 0;
    }
  }
  int idle_ = 0;
};
