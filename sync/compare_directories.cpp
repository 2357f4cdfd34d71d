/*
 * Tags, in two panels, the files that differ from their namesakes in the other panel. A map of b's
 * file names pairs each file of a with its partner, MarkByRule applies the date and size rules, an
 * optional contents function settles the rest, and the mask filters every tag. CompareDirectories
 * wraps this with the dialog and the settings. It also supplies a CContentsComparer that lives for
 * the whole run, so its window and buffers are reused from one pair to the next.
 */
#include "sync/compare_directories.h"

#include <cwchar>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/time.h"
#include "fileops/panel_command.h"
#include "fileops/prompts.h"
#include "panels/entry.h"
#include "panels/expression.h"
#include "panels/panel.h"
#include "panels/selection.h"
#include "panels/tree_panel.h"
#include "settings/settings.h"
#include "sync/compare_dialog.h"
#include "sync/contents_compare.h"
#include "ui/message_box.h"

namespace {

bool IsDirectory(const entry* e) { return (e->attributes & kAttrDirectory) != 0; }

// Files that describe their directory for other programs; they are no
// difference between two directories.
bool IsDescriptionFile(const entry* e) {
  return std::wcscmp(e->name, L"descript.ion") == 0 || std::wcscmp(e->name, L"EA DATA. SF") == 0 ||
         std::wcscmp(e->name, L"WP ROOT. SF") == 0;
}

void ClearTags(Panel& panel) {
  for (int i = 0; i < panel.entries.Count(); ++i) panel.entries.At(i)->tagged = 0;
}

class Mask {
 public:
  // The current time is taken once, so every entry of one compare is judged against the same
  // moment.
  explicit Mask(const Westring& text) : now_(CurrentTime()) {
    Westring trimmed = text;
    trimmed.Trim();
    if (!trimmed.IsEmpty()) expression_ = std::make_unique<CExpression>(text);
  }
  // With no expression every entry passes; otherwise only an evaluation of exactly 1 does.
  bool Passes(const entry& e) const { return !expression_ || expression_->Evaluate(e, now_) == 1; }

 private:
  std::unique_ptr<CExpression> expression_;
  Timestamp now_;
};

struct Marks {
  bool a = false;
  bool b = false;
};

// Date and size marks: "newer" and "larger" mark the greater of the two,
// "older" and "smaller" the lesser, "different" both when they differ.
void MarkByRule(int rule, int64_t a, int64_t b, Marks& marks) {
  // Equal values mark nothing under any rule. For example, rule 1 (newer) with a at 200 and b at
  // 100 seconds marks a, while rule 2 would mark b.
  if (a == b) return;
  switch (rule) {
    case 1:
      (a > b ? marks.a : marks.b) = true;
      break;
    case 2:
      (a < b ? marks.a : marks.b) = true;
      break;
    case 3:
      marks.a = marks.b = true;
      break;
    default:
      break;
  }
}

}  // namespace

TCompareOutcome TagDifferences(Panel& a, Panel& b, const TCompareOptions& options,
                               const ContentsCompareFunction& contents) {
  TCompareOutcome outcome;
  const Mask mask(options.mask);

  // Tags left from an earlier compare or selection are dropped first, so only this run's marks
  // remain.
  ClearTags(a);
  ClearTags(b);
  // The first file of each name in b; names pair exactly, as the file
  // system tells them apart.
  std::unordered_map<std::wstring_view, int> partners;
  // The map's views point into the names of b's entries, so b's list must not change while the map
  // is in use.
  partners.reserve(size_t(b.entries.Count()));
  for (int i = 0; i < b.entries.Count(); ++i) {
    entry* e = b.entries.At(i);
    if (IsDirectory(e)) continue;
    // When a name repeats, emplace keeps the first index.
    partners.emplace(std::wstring_view(e->name), i);
    // Unmatched until a partner turns up.
    if (options.unmatched && !IsDescriptionFile(e) && mask.Passes(*e)) e->tagged = 1;
  }

  for (int i = 0; i < a.entries.Count() && !outcome.stopped; ++i) {
    entry* x = a.entries.At(i);
    if (IsDirectory(x) || IsDescriptionFile(x)) continue;
    const auto found = partners.find(std::wstring_view(x->name));
    if (found == partners.end()) {
      if (options.unmatched && mask.Passes(*x)) x->tagged = 1;
      continue;
    }
    entry* y = b.entries.At(found->second);
    // The partner's unmatched tag from the first loop is removed; the rules below may tag it
    // again.
    y->tagged = 0;
    Marks marks;
    MarkByRule(options.time, x->mtime.seconds, y->mtime.seconds, marks);
    MarkByRule(options.size, int64_t(x->size), int64_t(y->size), marks);
    // When both files are already marked, reading them could add nothing.
    if (options.contents && !(marks.a && marks.b)) {
      // Different sizes need no read. Equal sizes go to contents, and they count as equal when no
      // function is given.
      int different = x->size != y->size ? 1 : 0;
      if (!different && contents) different = contents(EntryPath(a, *x), EntryPath(b, *y));
      // A result of -1 ends the loop through its condition above, and every tag is then cleared
      // below.
      if (different < 0)
        outcome.stopped = true;
      else if (different > 0)
        marks.a = marks.b = true;
    }
    if (marks.a && mask.Passes(*x)) x->tagged = 1;
    if (marks.b && mask.Passes(*y)) y->tagged = 1;
  }

  if (outcome.stopped) {
    ClearTags(a);
    ClearTags(b);
  }
  // taggedCount is recomputed here because the tags were set directly on the entries.
  RecountTags(a);
  RecountTags(b);
  outcome.taggedA = a.taggedCount;
  outcome.taggedB = b.taggedCount;
  return outcome;
}

namespace {

bool ShowsFileList(const Panel& panel) {
  return panel.shown && panel.content == kPanelShowsFiles && !IsTreeStyle(panel.style);
}

TCompareOptions OptionsFromSettings() {
  TCompareOptions options;
  options.time = g_settings.cmpTime;
  options.size = g_settings.cmpSize;
  options.unmatched = g_settings.cmpUnmatched;
  options.contents = g_settings.cmpContents;
  options.mask = g_settings.cmpMask;
  return options;
}

}  // namespace

bool CompareDirectories(Panel& active, Panel& passive) {
  // Hidden panels, tree views and panels that do not list files are left alone, and no dialog is
  // shown.
  if (!ShowsFileList(active) || !ShowsFileList(passive)) return false;
  const bool archive = active.archive || passive.archive;
  CCompareDlg dialog(OptionsFromSettings(), !archive);
  if (!dialog.Ask()) return false;
  TCompareOptions options = dialog.Options();
  g_settings.cmpTime = options.time;
  g_settings.cmpSize = options.size;
  g_settings.cmpUnmatched = options.unmatched;
  g_settings.cmpMask = options.mask;
  // Left out for an archive, the choice stays as the user last made it
  // for directories.
  if (archive)
    options.contents = false;
  else
    g_settings.cmpContents = options.contents;

  // The selections of both panels are remembered before their tags are replaced.
  RememberSelection(active);
  RememberSelection(passive);
  TCompareOutcome outcome;
  {
    // The comparer is confined to this block, so it is destroyed, window included, before any
    // message below.
    CContentsComparer comparer;
    outcome = TagDifferences(active, passive, options, [&comparer](const Westring& first, const Westring& second) {
      return comparer.Compare(first, second);
    });
  }
  // The message is shown only for a run that completed, since a stopped run has already ended
  // through an error or Esc.
  if (!outcome.stopped && outcome.taggedA == 0 && outcome.taggedB == 0)
    AskFileOps(Westring(L"No files meet the specified conditions"), Westring(), kAnswersOk);
  return true;
}
