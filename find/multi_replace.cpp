/*
 * Replaces every match of a text in a set of files, each rewritten through ReplaceFileWith into a
 * temporary that receives the unchanged stretches and the encoded replacement in turn.
 * ReplaceInFiles runs the files in order with one CContentSearch, asks a progress callback before
 * each, and stops at the first failure or when the callback says no. MultiFileReplace is the
 * user's path: ask for the replacement, confirm, show the file being processed, then report any
 * error and the totals.
 */
#include "find/multi_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/console.h"
#include "core/estring.h"
#include "core/replace_file.h"
#include "core/utf8.h"
#include "core/write_all.h"
#include "find/content_search.h"
#include "console/operation_state.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/static_text.h"
#include "ui/string_field.h"
#include "ui/win.h"

namespace {

// The stretch before a match goes over in pieces of at most this much.
constexpr int kCopyChunk = 4096;
constexpr int kFieldWidth = 56;
constexpr int kReplaceHistory = 3;
constexpr int kMaxReplacement = 512;
constexpr int kConfirmMinWidth = 60;
constexpr int kProgressWidth = 60;
constexpr int kProgressPathWidth = 56;

// Copies the bytes of in from from up to to (-1: to the end) into out; 0
// or the errno.
int CopyRange(int in, int out, int64_t from, int64_t to) {
  char buffer[kCopyChunk];
  // A to of -1 copies until the end of the file.
  while (to < 0 || from < to) {
    const size_t want = to < 0 ? sizeof buffer : size_t(std::min<int64_t>(sizeof buffer, to - from));
    // pread reads at an explicit offset, so it does not depend on where the search left the
    // descriptor.
    const ssize_t n = pread(in, buffer, want, from);
    if (n < 0) {
      // An interrupted read is simply retried.
      if (errno == EINTR) continue;
      return errno;
    }
    // The file ended before the match the search found in it: it changed
    // under the search, and what would be written is not what was meant.
    if (n == 0) return to < 0 ? 0 : EIO;
    if (const int error = WriteAll(out, buffer, size_t(n))) return error;
    from += n;
  }
  return 0;
}

// One file: the occurrences replaced, or -1 with error set.
int ReplaceInFile(CContentSearch& search, const Westring& path, const Westring& replacement, int& error) {
  // Open also sets the search up for this file, including the code page Encode then uses.
  error = search.Open(path);
  if (error != 0) return -1;
  Estring bytes;
  if (!search.Encode(replacement, bytes)) {
    search.File().Close();
    error = EILSEQ;
    return -1;
  }
  const int in = search.File().File().Descriptor();
  int count = 0;
  ReplaceFileOptions options;
  const ReplaceFileOutcome outcome = ReplaceFileWith(
      path,
      [&](const Westring& temporary) {
        // Without O_CREAT this only opens a temporary that ReplaceFileWith has already made.
        const int out = open(ToUtf8(temporary).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (out < 0) return errno;
        int failed = 0;
        int64_t position = 0;
        for (;;) {
          int64_t end = 0;
          // Example: in "aXbXc" with X replaced by YY, matches at 1 and 3 give "a", "YY", "b",
          // "YY" and then the tail "c", so "aYYbYYc" and a count of 2.
          const int64_t match = search.FindNext(position, end);
          if (match < 0) break;
          failed = CopyRange(in, out, position, match);
          if (failed == 0) failed = WriteAll(out, bytes.c_str(), size_t(bytes.Length()));
          if (failed != 0) break;
          ++count;
          position = end;
        }
        if (failed == 0) failed = CopyRange(in, out, position, -1);
        // A failed close is only reported when nothing failed before it.
        if (close(out) != 0 && failed == 0) failed = errno;
        return failed;
      },
      options);
  search.File().Close();
  error = outcome.error;
  // A file that failed reports no count, even for the matches already written to its temporary.
  if (error != 0) return -1;
  return count;
}

}  // namespace

TReplaceOutcome ReplaceInFiles(const std::vector<Westring>& paths, const TReplaceRequest& request,
                               const ReplaceProgress& progress) {
  TReplaceOutcome outcome;
  // One search object serves every file; ReplaceInFile opens and closes each in turn.
  CContentSearch search(request.text, request.caseSensitive, request.wholeWord, request.codePage);
  for (const Westring& path : paths) {
    // The callback comes before each file, so a stop leaves the files already done counted.
    if (progress && !progress(path)) {
      outcome.stopped = true;
      break;
    }
    int error = 0;
    const int count = ReplaceInFile(search, path, request.replacement, error);
    if (count < 0) {
      outcome.error = error;
      outcome.failedPath = path;
      // The first failing file ends the run; the ones after it are not touched.
      break;
    }
    outcome.occurrences += count;
    ++outcome.files;
  }
  return outcome;
}

namespace {

int ScreenColumns() { return g_console ? g_console->Columns() : 80; }

// What the user typed last, offered again.
Westring& LastReplacement() {
  // The text lives across calls, so the next run offers the last replacement again.
  static Westring* const text = new Westring;
  return *text;
}

bool AskReplacement(Westring& replacement) {
  Dialog dialog(kFieldWidth + 6, 5, Colour(kColourMessages), Westring(L"Multi-file search & replace"));
  dialog.Add<StaticText>(2, 0, Westring(L"Replace with:"));
  auto* field = dialog.Add<StringField>(2, 1, kNewGroup, &replacement, kFieldWidth, kMaxReplacement, kReplaceHistory);
  dialog.SetFocus(field->Index());
  // Only Enter (13) accepts; CommitAll then copies the field into replacement.
  if (dialog.Run() != 13) return false;
  dialog.CommitAll();
  return true;
}

// Enter goes on; any other key or a click goes back.
bool ConfirmReplace(const Westring& text, const Westring& replacement, int files) {
  const Westring quoted = L"\"" + text + L"\"";
  const Westring quotedReplacement = L"\"" + replacement + L"\"";
  const int longest = std::max(quoted.Length(), quotedReplacement.Length());
  // At least 60 wide, wide enough for the longer quoted string plus 6, but never wider than the
  // screen less 3: a 100-character text on 80 columns gives 77.
  const int width = std::min(std::max(kConfirmMinWidth, longest + 6), ScreenColumns() - 3);
  Win window(width, 7, Colour(kColourMessages), Westring());
  window.Show();
  const int inner = window.ClientWidth();
  window.WriteCentred(0, Westring(L"Are you sure you want to replace"));
  window.WriteCentred(1, ShortenMiddle(quoted, inner));
  window.WriteCentred(2, Westring(L"with"));
  window.WriteCentred(3, ShortenMiddle(quotedReplacement, inner));
  window.WriteCentred(4, FromUtf8(Estring::Printf("in %d file%s", files, files == 1 ? "" : "s")));
  for (;;) {
    UIEvent event;
    GetDialogEvent(event, -1);
    if (event.kind == UIEvent::kKey) return event.code == KC_ENTER;
    if (event.kind == UIEvent::kLeftRelease || event.kind == UIEvent::kRightRelease) return false;
  }
}

}  // namespace

void MultiFileReplace(const std::vector<Westring>& paths, const Westring& text, bool caseSensitive, bool wholeWord,
                      int codePage) {
  Westring& replacement = LastReplacement();
  for (;;) {
    // Declining the confirmation goes back to asking; cancelling the question ends everything.
    if (!AskReplacement(replacement)) return;
    if (ConfirmReplace(text, replacement, int(paths.size()))) break;
  }

  TReplaceRequest request;
  request.text = text;
  request.replacement = replacement;
  request.caseSensitive = caseSensitive;
  request.wholeWord = wholeWord;
  request.codePage = codePage;
  TReplaceOutcome outcome;
  {
    // The progress window lives only in this block, so it is gone before the messages below.
    Win progress(kProgressWidth, 5, Colour(kColourMessages), Westring(L" Search & Replace "));
    progress.Show();
    progress.WriteCentred(0, Westring(L"Processing"));
    outcome = ReplaceInFiles(paths, request, [&progress](const Westring& path) {
      ScreenUpdate update;
      progress.ClearLine(1);
      progress.WriteCentred(1, ShortenMiddle(path, kProgressPathWidth));
      // Esc between two files stops the run; the files done stay done.
      return !EscapePressed();
    });
  }
  // EILSEQ comes from Encode: the replacement has no form in that file's code page.
  if (outcome.error == EILSEQ)
    MessageBox(Westring(L"Error"), Westring(L"The replacement cannot be written in the file's code page"),
               outcome.failedPath, kAnswersOk, kMessageError);
  else if (outcome.error != 0)
    ErrorBox(outcome.error, outcome.failedPath);
  // Shown after an error or a stop as well, with the counts reached until then.
  MessageBox(Westring(),
             FromUtf8(Estring::Printf("Replaced %d occurances in %d files", outcome.occurrences, outcome.files)),
             kAnswersOk);
}
