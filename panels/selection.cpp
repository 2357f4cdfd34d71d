/*
 * Keeps each entry's tagged flag in step with the panel's taggedCount and taggedSize. Every single
 * change goes through ApplyTag, which moves the totals only when the flag really flips, and
 * RecountTags rebuilds the totals from the whole list. The group commands first save the sorted
 * names of the tagged entries through RememberSelection, then walk the list once, with TakesPart
 * deciding which entries they may touch. RestoreSelection binary-searches that saved list, so it
 * has to stay sorted by LessExact, the exact comparison TaggedNames sorts with.
 */
#include "panels/selection.h"

#include <algorithm>
#include <cwchar>

#include "core/time.h"
#include "panels/expression.h"
#include "panels/panel.h"
#include "settings/settings.h"

namespace {

// Tested as a mask on shiftState, not used as a shift count.
constexpr int kShiftBit = 4;

bool IsParent(const entry* e) { return std::wcscmp(e->name, L"..") == 0; }

// Files that describe their directory for other programs; tagging every
// file must not drag them into a copy or delete.
bool IsDescriptionFile(const entry* e) {
  return std::wcscmp(e->name, L"descript.ion") == 0 || std::wcscmp(e->name, L"EA DATA. SF") == 0 ||
         std::wcscmp(e->name, L"WP ROOT. SF") == 0;
}

// tagging is true only when the entry would get a tag, so the description files are kept out of
// tagging but can still lose a tag. Directories left out by directories keep their tag state
// either way.
bool TakesPart(const entry* e, bool tagging, bool directories) {
  if (IsParent(e)) return false;
  if ((e->attributes & kAttrDirectory) && !directories) return false;
  return !(tagging && IsDescriptionFile(e));
}

bool LessExact(const Westring& a, const Westring& b) { return std::wcscmp(a.c_str(), b.c_str()) < 0; }

// The sort is exact and case-sensitive, so "A" and "a" are two names, which matches how
// RestoreSelection looks them up.
std::vector<Westring> TaggedNames(const Panel& panel) {
  std::vector<Westring> names;
  for (int i = 0; i < panel.entries.Count(); ++i) {
    const entry* e = panel.entries.At(i);
    if (e->tagged) names.emplace_back(e->name);
  }
  std::sort(names.begin(), names.end(), LessExact);
  return names;
}

// The tag of one entry with the bookkeeping; the caller has checked that
// the entry may carry a tag.
bool ApplyTag(Panel& panel, entry* e, bool tagged) {
  // Setting a state the entry already has changes no totals and returns false, which is how the
  // group commands count only real changes. Example: tagging a 100-byte file twice adds 100 to
  // taggedSize once.
  if (bool(e->tagged) == tagged) return false;
  e->tagged = tagged ? 1 : 0;
  if (tagged) {
    ++panel.taggedCount;
    panel.taggedSize += e->size;
  } else {
    --panel.taggedCount;
    panel.taggedSize -= e->size;
  }
  return true;
}

}  // namespace

bool DirectoriesTakePart(bool select, int shiftState) {
  if (!select) return true;
  // Example: with tagDirs true, shiftState 4 gives true != true, so directories stay out, and
  // shiftState 0 brings them in.
  return g_settings.tagDirs != bool(shiftState & kShiftBit);
}

bool SetEntryTag(Panel& panel, int index, bool tagged) {
  entry* e = panel.entries.At(index);
  // Only setting a tag on ".." is refused; clearing one is allowed. A null from At (index out of
  // range) also returns false.
  if (!e || (tagged && IsParent(e))) return false;
  return ApplyTag(panel, e, tagged);
}

void ToggleEntryTag(Panel& panel, int index) {
  if (const entry* e = panel.entries.At(index)) SetEntryTag(panel, index, !e->tagged);
}

void RecountTags(Panel& panel) {
  panel.taggedCount = 0;
  panel.taggedSize = 0;
  for (int i = 0; i < panel.entries.Count(); ++i) {
    entry* e = panel.entries.At(i);
    // A ".." tagged by whatever means is not counted, and untagged.
    if (e->tagged && IsParent(e)) e->tagged = 0;
    if (!e->tagged) continue;
    ++panel.taggedCount;
    panel.taggedSize += e->size;
  }
}

void RememberSelection(Panel& panel) {
  panel.previousTags = TaggedNames(panel);
  panel.previousTagsDirectory = panel.directory;
}

int SelectGroup(Panel& panel, const Westring& expression, bool select, bool directoriesTakePart) {
  // Parsed before RememberSelection, so a syntax error also leaves the remembered tags as they
  // were.
  const CExpression parsed(expression);
  if (!parsed.IsValid()) return -1;
  RememberSelection(panel);
  const Timestamp now = CurrentTime();
  int changed = 0;
  for (int i = 0; i < panel.entries.Count(); ++i) {
    entry* e = panel.entries.At(i);
    if (!TakesPart(e, select, directoriesTakePart)) continue;
    if (parsed.Evaluate(*e, now) == 1 && ApplyTag(panel, e, select)) ++changed;
  }
  return changed;
}

int InvertSelection(Panel& panel, bool directoriesTakePart) {
  RememberSelection(panel);
  int changed = 0;
  for (int i = 0; i < panel.entries.Count(); ++i) {
    entry* e = panel.entries.At(i);
    // The direction is decided per entry: a tagged description file loses its tag, but an untagged
    // one stays untagged.
    const bool tagging = !e->tagged;
    if (TakesPart(e, tagging, directoriesTakePart) && ApplyTag(panel, e, tagging)) ++changed;
  }
  return changed;
}

bool RestoreSelection(Panel& panel) {
  if (panel.previousTagsDirectory.IsEmpty() || !panel.previousTagsDirectory.EqualsExact(panel.directory))
    return false;
  // Taken before the loop changes the tags; stored after it, so a second restore undoes the first.
  std::vector<Westring> present = TaggedNames(panel);
  const std::vector<Westring>& wanted = panel.previousTags;
  for (int i = 0; i < panel.entries.Count(); ++i) {
    entry* e = panel.entries.At(i);
    const bool tag = !IsParent(e) && std::binary_search(wanted.begin(), wanted.end(), Westring(e->name), LessExact);
    // Called for every entry, so entries not in the remembered list lose their tags. Unlike the
    // group commands, directories and description files are restored as well.
    ApplyTag(panel, e, tag);
  }
  panel.previousTags = std::move(present);
  return true;
}
