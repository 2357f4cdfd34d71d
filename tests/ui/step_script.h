#pragma once
// A modal loop driven by a script: each step runs when the program waits
// for input with nothing queued; it looks at the screen and queues the
// next events. A loop still waiting after the last step is a failure, and
// is sent a termination request so that the test goes on.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/input.h"
#include "console/screen_text.h"

class StepScript {
 public:
  using Step = std::function<void()>;

  explicit StepScript(CConsole& console) : console_(console) {
    SetIdleHook([this] { Idle(); });
  }
  ~StepScript() { SetIdleHook(nullptr); }
  StepScript(const StepScript&) = delete;
  StepScript& operator=(const StepScript&) = delete;

  void Set(std::vector<Step> steps) {
    steps_ = std::move(steps);
    next_ = 0;
  }
  // Steps not run yet.
  size_t Left() const noexcept { return steps_.size() - next_; }

 private:
  void Idle() {
    if (!console_.Queue().IsEmpty()) return;
    if (next_ < steps_.size()) {
      steps_[next_++]();
      return;
    }
    ADD_FAILURE() << "still waiting after the last step:\n" << ScreenText(console_).c_str();
    TConsoleEvent e;
    e.type = TConsoleEvent::kTerminate;
    console_.PutEvent(e);
  }

  CConsole& console_;
  std::vector<Step> steps_;
  size_t next_ = 0;
};
