#pragma once
// Two panels over real temporary directories (left and right), with files
// put in them at one of two known times.

#include <string>

#include "tests/fileops/panel_command_test_support.h"

class SyncTreeTest : public PanelCommandTest {
 protected:
  static constexpr time_t kOld = 1500000000;
  static constexpr time_t kNew = 1600000000;

  // A file of content with the modification time seconds.
  void Put(const std::string& relative, const std::string& content, time_t seconds = kOld) {
    Write(relative, content);
    SetTimes(relative, seconds);
  }
};
