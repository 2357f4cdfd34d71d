#pragma once
// The search of File find: a thread that walks a directory tree breadth
// first from a queue of directories (a few helper threads serve the same
// queue, so the order of the found files may vary), evaluates the mask
// against every entry, searches the contents of the regular files that
// match when a text is given, and appends what it finds to the found-file
// list under the list's lock. It never draws: the dialog shows the list as it grows.
//
// A directory reached a second time (through a followed link, a bind
// mount) is not read again, so link loops end. Directories and files that
// cannot be read, names that vanish while the search runs and names that
// are not UTF-8 never stop it.

#include <atomic>
#include <thread>

#include "core/westring.h"

struct TFoundFiles;
struct TSearchQueue;

struct TFindRequest {
  Westring start;  // the directory the search begins in
  Westring mask;   // a file-selection expression (already checked)
  Westring text;   // empty: by name only
  int codePage = 0;
  bool recurse = true;
  bool caseSensitive = false;
  bool wholeWord = false;
  bool followLinks = false;  // descend into links to directories
  bool hidden = false;       // take names beginning with '.'
};

class CFileSearch {
 public:
  explicit CFileSearch(TFoundFiles& found);
  // Stops a search still running and waits for it.
  ~CFileSearch();
  CFileSearch(const CFileSearch&) = delete;
  CFileSearch& operator=(const CFileSearch&) = delete;

  // Starts the thread on request (after stopping one still running). The
  // caller has emptied the list.
  void Start(const TFindRequest& request);
  // Sets the stop flag and waits for the thread.
  void Stop();
  // Waits for the thread to end by itself.
  void Wait();
  // While the thread works; false once it has ended, even before Wait.
  bool Running() const noexcept { return running_.load(); }
  // The last search ended by the stop flag (Esc, or a stopped contents
  // search) rather than by running out of directories.
  bool WasStopped() const noexcept { return stopped_.load(); }

 private:
  // At most this many threads read directories and files at once.
  static constexpr unsigned kMaxWorkers = 4;

  void Run(TFindRequest request);
  // One worker: takes directories from the queue until it is empty and no
  // other worker can add to it, or the stop flag is set.
  void Work(const TFindRequest& request, TSearchQueue& queue);

  TFoundFiles& found_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopped_{false};
};
