/*
 * Tracks where the command line stands in the command history, which is ordered oldest first.
 * position_ serves Previous and Next, while prefix_, completed_ and match_ serve Complete; Reset
 * clears both walks.
 */
#include "shell/history_recall.h"

#include <wctype.h>

namespace {

bool StartsWith(const Westring& text, const Westring& prefix) {
  if (text.Length() < prefix.Length()) return false;
  for (int i = 0; i < prefix.Length(); ++i)
    if (text[i] != prefix[i]) return false;
  return true;
}

}  // namespace

bool CHistoryRecall::Previous(const WestringStore& commands, Westring& text) {
  const int count = commands.Count();
  if (count == 0) return false;
  // A history that shrank under the position continues from its end.
  if (position_ < 0 || position_ >= count) {
    position_ = count - 1;
  } else if (position_ == 0) {
    return false;
  } else {
    --position_;
  }
  text = *commands.At(position_);
  return true;
}

bool CHistoryRecall::Next(const WestringStore& commands, Westring& text) {
  if (position_ < 0) return false;
  if (position_ + 1 < commands.Count()) {
    ++position_;
    text = *commands.At(position_);
  } else {
    // Stepping past the newest leaves the walk, so a further Next returns false.
    position_ = -1;
    text.Clear();
  }
  return true;
}

bool CHistoryRecall::Complete(const WestringStore& commands, Westring& text, int cursor, bool backwards) {
  if (cursor <= 0 || cursor > text.Length() || !iswalnum(wint_t(text[cursor - 1]))) return false;
  const int count = commands.Count();
  // A press continues only when the line is still what the last completion left and the cursor
  // still ends the prefix; any edit starts afresh.
  const bool continuing = match_ >= 0 && match_ < count && cursor == prefix_.Length() && text.EqualsExact(completed_);
  if (!continuing) {
    prefix_ = text.Left(cursor);
    match_ = -1;
  }
  // The first candidate: the newest (or, backwards, the oldest) at a fresh
  // start, else the one after the last match.
  int start;
  if (match_ < 0) {
    start = backwards ? 0 : count - 1;
  } else {
    start = backwards ? match_ + 1 : match_ - 1;
  }
  for (int k = 0; k < count; ++k) {
    // Wraps both ways. With 5 commands and match_ 0, going towards older ones, start is -1 and the
    // first index is 4, the newest. The last match itself comes last and is skipped, being equal
    // to text.
    const int index = ((backwards ? start + k : start - k) % count + count) % count;
    const Westring& candidate = *commands.At(index);
    if (!StartsWith(candidate, prefix_) || candidate.EqualsExact(text)) continue;
    match_ = index;
    text = candidate;
    completed_ = candidate;
    return true;
  }
  return false;
}

void CHistoryRecall::Reset() {
  position_ = -1;
  prefix_.Clear();
  completed_.Clear();
  match_ = -1;
}
