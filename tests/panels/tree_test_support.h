// The directory tree tests: a tree data directory of their own, a fresh
// tree of the file systems in the set (loaded, so that nothing scans the
// whole disk), the tree's messages collected, and a compact text of a
// tree's shape to compare against.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "panels/tree.h"
#include "panels/tree_set.h"
#include "settings/settings.h"
#include "tests/panels/panel_test_support.h"
#include "tests/support/text.h"

// "/(a(b,c),d)": each node's name and, in parentheses, its children in
// list order.
inline std::wstring Shape(const CTreeNode* node) {
  std::wstring text = node->name;
  if (!node->child) return text;
  text += L"(";
  for (const CTreeNode* c = node->child; c; c = c->next) {
    if (c != node->child) text += L",";
    text += Shape(c);
  }
  return text + L")";
}


class TreeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_settings.SetDefaults();
    g_settings.treeDir = data_.Wide();
    TreeSet().FreeAll();
    TTreeHooks hooks;
    hooks.report = [this](const Westring& message, const Westring& detail) {
      problems_.emplace_back(message.c_str());
      problemDetails_.emplace_back(detail.c_str());
    };
    hooks.inform = [this](const Westring& message, const Westring&) { results_.emplace_back(message.c_str()); };
    savedHooks_ = SetTreeHooks(hooks);
  }
  void TearDown() override {
    SetTreeHooks(savedHooks_);
    TreeSet().FreeAll();
    g_settings.SetDefaults();
  }

  // The tree of the file systems, empty but loaded: what a test adds to it
  // is all it holds.
  CTree& LoadedTree() {
    CTree* tree = TreeSet().Adopt(std::make_unique<CTree>(L'/', RootVolumeIdentifier()));
    tree->SetLoaded(true);
    tree->SetLoadTried(true);
    return *tree;
  }

  TempDir data_;  // TreeDir: where the data file goes
  std::vector<std::wstring> problems_;
  std::vector<std::wstring> problemDetails_;
  std::vector<std::wstring> results_;
  TTreeHooks savedHooks_;
};
