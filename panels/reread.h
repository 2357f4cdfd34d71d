// Re-reading a panel: the entry list rebuilt from its directory with the
// rules of what is shown, tags and the cursor kept across a re-read of the
// same directory, read errors reported.
#pragma once

#include <functional>

#include "core/westring.h"
#include "panels/read_progress.h"

struct Panel;

// What a re-read does through the user interface, replaceable so that
// tests can run without answering boxes.
struct TReReadHooks {
  // Shows a read error: the system's text followed by " (number)", and
  // the directory. Null: a message box (nothing without a console).
  std::function<void(const Westring& message, const Westring& directory)> reportError;
  // Asked every kBreakCheckInterval entries; true stops the scan. Null:
  // Esc waiting in the console's input.
  std::function<bool()> breakRequested;
  // The clock of the "Reading directory:" window. Null: real time.
  ProgressIndicatorThread::WaitFunction progressWait;
  // Called after every completed re-read, where the application refreshes
  // the other panel's Info view. Null: nothing.
  std::function<void(Panel& panel)> readFinished;
};

// Installs hooks; returns the previous ones so that a test can put them back.
TReReadHooks SetReReadHooks(TReReadHooks hooks);

// Entries read between two questions whether the user asked to stop.
constexpr int kBreakCheckInterval = 256;

// Rebuilds the panel's list. A panel that is not shown or shows the Info
// view only gets needsReread. rows is the number of entries a page shows,
// used to keep the cursor's entry on the page; 0 when unknown.
//
// Shown: "." never, ".." everywhere but in the root (made when the scan
// returns none), hidden and system entries only with g_settings.hidden,
// files only when they pass panel.filter (an empty filter, or one that is
// not a valid expression, passes everything; directories always pass).
// Every file seen counts in directoryFiles and directoryBytes. Names on a
// file system listed in g_settings.caseFilter show directories in upper
// and files in lower case.
//
// Errors: EACCES, ENOTDIR and ENAMETOOLONG outside the root are reported
// and the panel moves to the parent with the cursor on the directory it
// left (further moves up for the same reasons are not reported again);
// ENOENT (a directory that vanished) gives an empty list without a
// report; kFindArchiveSpecial is kept in readError silently; any other
// error is reported and kept in readError.
void ReReadPanel(Panel& panel, int rows = 0);

// The text a read error is shown with: the system's text and " (code)".
Westring ReadErrorText(int code);
