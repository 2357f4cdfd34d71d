#pragma once
// The panel commands on real temporary trees: two panels over directories
// of the test's tree, the command's dialogs driven by keys queued before
// it runs, and the engine's questions answered from the script of
// FileOpsTest.
//
// A dialog waits for keys until it ends. A test that queues too few would
// hang, so a watchdog sends termination requests (which cancel any dialog)
// after a generous while and fails the test.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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
      ADD_FAILURE() << "read error: " << Narrow(message.c_str()) << " " << Narrow(directory.c_str());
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
    EXPECT_GE(index, 0) << "no entry " << Narrow(name);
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

  // Runs the command with whatever keys were queued; every queued key must
  // have been used.
  PanelCommandResult Drive(const std::function<PanelCommandResult()>& command) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, stuck = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(mutex);
      while (!finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
        stuck = true;
        TConsoleEvent terminate;
        terminate.type = TConsoleEvent::kTerminate;
        console_.PutEvent(terminate);
      }
    });
    const PanelCommandResult result = command();
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    finished.notify_one();
    watchdog.join();
    if (stuck) ADD_FAILURE() << "a dialog waited for keys that were never queued";
    EXPECT_TRUE(console_.Queue().IsEmpty()) << "keys left over: a dialog ended early or never opened";
    return result;
  }

  // The questions asked so far, as their messages.
  std::vector<std::wstring> Messages() const {
    std::vector<std::wstring> messages;
    for (const AskedQuestion& q : asked) messages.push_back(q.message);
    return messages;
  }

  Panel left_, right_;
  TReReadHooks savedHooks_;
};
