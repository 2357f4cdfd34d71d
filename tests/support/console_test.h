#pragma once
// A headless console that is the program's console (g_console) while a
// test runs. The fixture sets it with the settings at their defaults and
// no shift key held, and puts all of that back afterwards. Keys are queued
// before the code under test reads them; screen rows read back as text.
//
// A dialog waits for keys until it ends. A test that queues too few would
// hang, so Drive sends termination requests (which cancel any dialog)
// after a generous while and fails the test.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/headless_device.h"
#include "console/input.h"
#include "settings/settings.h"

template <class Device = HeadlessDevice>
class TConsoleTest : public ::testing::Test {
 protected:
  TConsoleTest() : device_(new Device), console_(std::unique_ptr<ConsoleDevice>(device_)) {}

  void SetUp() override {
    g_console = &console_;
    ResetSharedState();
  }
  void TearDown() override {
    g_console = nullptr;
    ResetSharedState();
  }

  void Key(KeyCode code, wchar_t character = 0, int shift = 0) {
    TConsoleEvent e;
    e.type = TConsoleEvent::kKey;
    e.key = int32_t(code);
    e.character = int32_t(character);
    e.shift = shift;
    console_.PutEvent(e);
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) Key(KeyCode(c), c);
  }
  // A whole screen line, trailing blanks included.
  std::wstring Row(int line) const {
    std::wstring text;
    for (int c = 0; c < console_.Columns(); ++c) text += console_.CellAt(c, line).ch;
    return text;
  }

  // Runs body with the keys queued so far; every one must be used, unless
  // leftoversAllowed (a main loop may end before the queue does).
  template <class Body>
  auto Drive(Body body, bool leftoversAllowed = false) -> decltype(body()) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, stuck = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(mutex);
      std::chrono::milliseconds wait(30000);
      // Once stuck, a request a millisecond: a dialog may take one and open
      // another that waits again.
      while (!finished.wait_for(lock, wait, [&] { return done; })) {
        stuck = true;
        wait = std::chrono::milliseconds(1);
        TConsoleEvent terminate;
        terminate.type = TConsoleEvent::kTerminate;
        console_.PutEvent(terminate);
      }
    });
    struct Join {
      std::function<void()> f;
      ~Join() { f(); }
    } join{[&] {
      {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
      }
      finished.notify_one();
      watchdog.join();
      if (stuck) {
        console_.Queue().Clear();
        ADD_FAILURE() << "a dialog waited for keys that were never queued";
      }
      if (!leftoversAllowed) {
        EXPECT_TRUE(console_.Queue().IsEmpty()) << "keys left over: a dialog ended early or never opened";
      }
    }};
    return body();
  }

  Device* device_;  // owned by console_
  CConsole console_;

 private:
  static void ResetSharedState() {
    g_settings.SetDefaults();
    g_shiftState = 0;
    g_reportedShiftState = 0;
  }
};

using ConsoleTest = TConsoleTest<>;
