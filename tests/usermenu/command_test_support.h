/*
 * Gives command tests real temporary directories, two panels over them and hooks that route the
 * engine's prompts and read errors into the test. SetUp installs the hooks and TearDown puts back
 * the re-read hooks it saved and resets the prompts, so the two always run as a pair. ReadPanels
 * fills the panels, and Tag, CursorOn and TaggedNames then work on them by entry name. Free
 * helpers read, write and probe files, and ask the shell how it splits a command line.
 */
#pragma once
// Commands on real files: a headless console, two panels over temporary
// directories, the engine's messages collected (an unexpected one fails
// the test), dialogs driven by keys queued before they open
// (ConsoleTest::Drive), and the shell's own view of a command line.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "fileops/prompts.h"
#include "panels/change_directory.h"
#include "panels/cursor_motion.h"
#include "panels/panel.h"
#include "panels/reread.h"
#include "panels/selection.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "tests/panels/panel_test_support.h"
#include "tests/support/console_test.h"
#include "tests/support/text.h"

// What the shell makes of command: every argument it would pass to a
// program, found by running "printf '%s\0'" with command's arguments.
inline std::vector<std::string> ShellWords(const std::string& arguments) {
  // printf reuses its format for each argument and ends each word with a NUL, so words holding
  // spaces or newlines come back intact; with no arguments it prints one empty word, so
  // ShellWords("") gives {""}.
  const std::string line = "printf '%s\\0' " + arguments;
  std::vector<std::string> words;
  FILE* pipe = popen(line.c_str(), "r");
  // If the shell can't be started, the result is an empty list.
  if (!pipe) return words;
  std::string all;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) all.append(buffer, n);
  pclose(pipe);
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\0') {
      // Only text ended by a NUL is kept, and printf ends every word with one.
      words.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

// A file that can't be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& content) {
  // Creates or truncates the file; binary mode keeps line ends as given.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

inline bool PathExists(const std::string& path) {
  struct stat st;
  // lstat does not follow a symbolic link, so a dangling link still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

class CommandTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcessEnvironment().FillFromProcess();
    // Each prompt is logged as "message | detail" (without the detail when it is empty) and
    // answered from answers_ in order. Once those run out it answers cancel, and fails the test
    // unless messagesExpected_ is set.
    g_fileOpsPrompts.ask = [this](const Westring& message, const Westring& detail, const TButtonDef*, bool) {
      messages_.push_back(Utf8(message) + (detail.IsEmpty() ? "" : " | " + Utf8(detail)));
      if (answers_.empty()) {
        if (!messagesExpected_) ADD_FAILURE() << "unexpected message: " << messages_.back();
        return int(kAnswerCancel);
      }
      const int answer = answers_.front();
      answers_.pop_front();
      return answer;
    };
    TReReadHooks hooks;
    // Any directory read error fails the test, and a reread is never interrupted.
    hooks.reportError = [](const Westring& message, const Westring& directory) {
      ADD_FAILURE() << "read error: " << Utf8(message) << " " << Utf8(directory);
    };
    hooks.breakRequested = [] { return false; };
    // The previous hooks are kept so TearDown can restore them.
    savedReRead_ = SetReReadHooks(hooks);
    left_.directory = leftDir_.Wide();
    right_.directory = rightDir_.Wide();
    right_.side = 1;
  }
  void TearDown() override {
    SetReReadHooks(savedReRead_);
    ResetFileOpsPrompts();
    ConsoleTest::TearDown();
  }

  void ReadPanels() {
    ReReadPanel(left_, 20);
    ReReadPanel(right_, 20);
  }
  static int IndexOf(const Panel& panel, const std::wstring& name) {
    // A missing name fails the test, and the negative index is returned as it is.
    const int index = FindEntryExact(panel, name.c_str());
    EXPECT_GE(index, 0) << "no entry " << Utf8(name);
    return index;
  }
  static void Tag(Panel& panel, std::initializer_list<std::wstring> names) {
    for (const std::wstring& name : names) SetEntryTag(panel, IndexOf(panel, name), true);
  }
  static void CursorOn(Panel& panel, const std::wstring& name) { SetPanelCursor(panel, IndexOf(panel, name)); }
  static std::vector<std::wstring> TaggedNames(const Panel& panel) {
    std::vector<std::wstring> names;
    for (int i = 0; i < panel.entries.Count(); ++i)
      if (panel.entries.At(i)->tagged) names.emplace_back(panel.entries.At(i)->name);
    return names;
  }

  std::vector<std::wstring> Screen() const {
    std::vector<std::wstring> rows;
    rows.reserve(size_t(console_.Lines()));
    for (int line = 0; line < console_.Lines(); ++line) rows.push_back(Row(line));
    return rows;
  }

  // Every prompt shown, in order, as logged by the ask hook.
  std::vector<std::string> messages_;
  std::deque<int> answers_;
  bool messagesExpected_ = false;

  TempDir leftDir_, rightDir_;
  Panel left_, right_;
  TReReadHooks savedReRead_;
};
