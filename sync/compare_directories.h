#pragma once
// Compare Directories (Ctrl+K): tags, in both panels, the files that differ
// by date, size or contents from their namesakes in the other panel, and
// those that have none.

#include <functional>

#include "core/westring.h"

struct Panel;

enum CompareTimeRule { kCompareIgnoreDate = 0, kCompareTagNewer = 1, kCompareTagOlder = 2, kCompareTagDifferentDate = 3 };
enum CompareSizeRule { kCompareIgnoreSize = 0, kCompareTagLarger = 1, kCompareTagSmaller = 2, kCompareTagDifferentSize = 3 };

struct TCompareOptions {
  int time = kCompareTagNewer;  // a CompareTimeRule
  int size = kCompareIgnoreSize;  // a CompareSizeRule
  bool unmatched = true;
  bool contents = false;
  // Only entries that satisfy it are tagged; empty: every entry.
  Westring mask = Westring(L"*");
};

// Compares the contents of two files: 0 equal, 1 different, -1 on an error
// or when the user stopped it (the whole compare stops).
using ContentsCompareFunction = std::function<int(const Westring& first, const Westring& second)>;

struct TCompareOutcome {
  bool stopped = false;  // a contents comparison gave -1: every tag was cleared
  int taggedA = 0;
  int taggedB = 0;
};

// The tagging of Compare Directories on panel a (the current one) against
// panel b. Directories and the description files are never tagged; names
// pair by exact comparison. Times compare in whole seconds. contents is
// asked only for partners of equal size that the date and size rules have
// not both marked already. A mask with a syntax error tags nothing. The
// tag counts of both panels follow.
TCompareOutcome TagDifferences(Panel& a, Panel& b, const TCompareOptions& options,
                               const ContentsCompareFunction& contents);

// The whole command: the dialog (the options come from and go back to the
// settings), the tagging with the byte comparison of CContentsComparer,
// and "No files meet the specified conditions" when nothing was tagged.
// Does nothing unless both panels are shown as file lists. Returns whether
// the tags changed.
bool CompareDirectories(Panel& active, Panel& passive);
