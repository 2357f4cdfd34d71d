// Archives in temporary directories, made by the real archiver programs or
// written byte by byte, and a readable view of what a store listed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_entry_store.h"
#include "archive/archive_support.h"
#include "console/operation_state.h"
#include "core/utf8.h"
#include "settings/settings.h"
#include "tests/panels/panel_test_support.h"
#include "tests/support/text.h"

inline bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The archivers are part of the test setup (scripts/packages.sh installs
// them): a missing one fails the test rather than skipping what it checks.
#define REQUIRE_PROGRAM(name) \
  ASSERT_TRUE(HaveProgram(name)) << (name) << " is missing; scripts/packages.sh installs it"

// Runs command with the working directory dir; fails the test on a non-zero exit.
inline void Shell(const TempDir& dir, const std::string& command) {
  const std::string line = "cd '" + dir.Path() + "' && (" + command + ") >/dev/null 2>&1";
  ASSERT_EQ(std::system(line.c_str()), 0) << command;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


// Each entry as "directory/name", a directory member as "directory/", in
// the store's order.
inline std::vector<std::string> Paths(const ArchiveEntryStore& store) {
  std::vector<std::string> paths;
  for (int i = 0; i < store.Count(); ++i) {
    const TArchiveEntry* e = store.At(i);
    std::string path = Utf8(e->directory);
    if (e->name[0] == 0) {
      path += "/";
    } else {
      if (!path.empty()) path += "/";
      path += Utf8(e->name);
    }
    paths.push_back(path);
  }
  return paths;
}

inline const TArchiveEntry* FindPath(const ArchiveEntryStore& store, const std::string& directory,
                                     const std::string& name) {
  return store.Find(FromUtf8(Estring(directory.c_str())), FromUtf8(Estring(name.c_str())));
}

// Collects the messages a read shows instead of opening message boxes.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallArchiveSupport();
    g_settings.SetDefaults();
    g_operationState = kOperationIdle;
    TArchiveHooks hooks;
    hooks.report = [this](const Westring& message, const Westring& archive) {
      messages_.push_back(Utf8(message));
      messageArchives_.push_back(Utf8(archive));
    };
    hooks.breakRequested = [] { return false; };
    saved_ = SetArchiveHooks(hooks);
  }
  void TearDown() override { SetArchiveHooks(saved_); }

  // Opens name in the temporary directory.
  bool Open(ArchiveEntryStore& store, const std::string& name, int codePage = 0) {
    return store.Open(dir_.Wide(name), codePage);
  }
  void Write(const std::string& name, const std::string& bytes) { WriteBytes(dir_ / name, bytes); }

  TempDir dir_;
  std::vector<std::string> messages_;
  std::vector<std::string> messageArchives_;
  TArchiveHooks saved_;
};
