#pragma once
// Multi-file search and replace (Ctrl+R in File find): every occurrence of
// the searched text, found as the search found it, is replaced in each of
// the found files.
//
// Each file is rewritten into a temporary file beside it, which then takes
// the file's place in one rename: the file keeps its mode and, where the
// system allows, its owner and group; a link stays a link to the rewritten
// file. A file that fails keeps its old contents, and no later file is
// touched. The replacement is written in each file's own encoding (the
// bytes of the CP field's code page in a code-page file, UTF-8, UTF-16 or
// UTF-32 in a Unicode file).

#include <functional>
#include <vector>

#include "core/westring.h"

struct TReplaceRequest {
  Westring text;
  Westring replacement;
  bool caseSensitive = false;
  bool wholeWord = false;
  int codePage = 0;  // of code-page files; 0 is the default
};

struct TReplaceOutcome {
  int occurrences = 0;
  int files = 0;      // files rewritten
  int error = 0;      // 0, or the errno of the step that failed
  Westring failedPath;
  bool stopped = false;  // progress asked to stop before a file
};

// Told the path of each file before it is processed; false stops the run.
using ReplaceProgress = std::function<bool(const Westring& path)>;

// Replaces in the files in order until one fails. A replacement that a
// code-page file's code page cannot hold fails that file with EILSEQ.
TReplaceOutcome ReplaceInFiles(const std::vector<Westring>& paths, const TReplaceRequest& request,
                               const ReplaceProgress& progress = nullptr);

// The whole command for the found-file list: "Replace with:", the
// confirmation, the progress window, and the report (or the error).
void MultiFileReplace(const std::vector<Westring>& paths, const Westring& text, bool caseSensitive, bool wholeWord,
                      int codePage);
