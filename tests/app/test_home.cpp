// The program keeps its history in the user's data directory. The tests of
// this binary run with a home of their own, so that no test reads or
// writes the history of the user who runs them.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

class TemporaryHome : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = std::make_unique<TempDir>();
    const char* old = getenv("HOME");
    hadHome_ = old != nullptr;
    if (old) oldHome_ = old;
    setenv("HOME", home_->Path().c_str(), 1);
  }
  void TearDown() override {
    if (hadHome_) {
      setenv("HOME", oldHome_.c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    home_.reset();
  }

 private:
  std::unique_ptr<TempDir> home_;
  std::string oldHome_;
  bool hadHome_ = false;
};

const ::testing::Environment* const kTemporaryHome = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

}  // namespace
