// The program keeps its history in the user's data directory. The tests of
// this binary run with a home of their own, so that no test reads or
// writes the history of the user who runs them.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace {

class TemporaryHome : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/vkl-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    const char* old = getenv("HOME");
    hadHome_ = old != nullptr;
    if (old) oldHome_ = old;
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (hadHome_) {
      setenv("HOME", oldHome_.c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    const std::string command = "rm -rf '" + home_ + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }

 private:
  std::string home_;
  std::string oldHome_;
  bool hadHome_ = false;
};

const ::testing::Environment* const kTemporaryHome = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

}  // namespace
