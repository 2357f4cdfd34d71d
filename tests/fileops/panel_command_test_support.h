#pragma once
// The panel commands on real temporary trees: two panels over directories
// of the test's tree, the command's dialogs driven by keys queued before
// it runs (ConsoleTest::Drive), and the engine's questions answered from
// the script of FileOpsTest.

#include <string>
#include <vector>

#include "fileops/panel_command.h"
#include "panels/change_directory.h"
#include "panels/cursor_motion.h"
#include "panels/panel.h"
#include "panels/reread.h"
#include "panels/selection.h"
#include "tests/fileops/fileops_test_support.h"

class PanelCommandTest : public FileOpsTest {
 protected:
  void SetUp() override {
    FileOpsTest::SetUp();
    TReReadHooks hooks;
    hooks.reportError = [](const Westring& message, const Westring& directory) {
      ADD_FAILURE() << "read error: " << Utf8(message) << " " << Utf8(directory);
    };
    hooks.breakRequested = [] { return false; };
    savedHooks_ = SetReReadHooks(hooks);
    MakeDir("left");
    MakeDir("right");
    left_.directory = W("left");
    right_.directory = W("right");
    right_.side = 1;
  }
  void TearDown() override {
    SetReReadHooks(savedHooks_);
    FileOpsTest::TearDown();
  }

  void ReadPanels() {
    ReReadPanel(left_, 20);
    ReReadPanel(right_, 20);
  }
  int Index(const Panel& panel, const wchar_t* name) const {
    const int index = FindEntryExact(panel, name);
    EXPECT_GE(index, 0) << "no entry " << Utf8(name);
    return index;
  }
  void Tag(Panel& panel, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) SetEntryTag(panel, Index(panel, name), true);
  }
  void PutCursorOn(Panel& panel, const wchar_t* name) { SetPanelCursor(panel, Index(panel, name)); }
  static std::vector<std::wstring> TaggedNames(const Panel& panel) {
    std::vector<std::wstring> names;
    for (int i = 0; i < panel.entries.Count(); ++i)
      if (panel.entries.At(i)->tagged) names.emplace_back(panel.entries.At(i)->name);
    return names;
  }
  static std::wstring CurrentName(const Panel& panel) {
    const entry* e = panel.Current();
    return e ? std::wstring(e->name) : std::wstring();
  }

  // The questions asked so far, as their messages.
  std::vector<std::wstring> Messages() const {
    std::vector<std::wstring> messages;
    for (const AskedQuestion& q : asked_) messages.push_back(q.message);
    return messages;
  }

  Panel left_, right_;
  TReReadHooks savedHooks_;
};
