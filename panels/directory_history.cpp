/*
 * Keeps the directory list in a string store, appending the newest last, behind one static
 * instance built on first use.
 */
#include "panels/directory_history.h"

void CDirectoryHistory::Record(const Westring& path) {
  if (path.IsEmpty()) return;
  for (int i = 0; i < paths_.Count(); ++i) {
    if (paths_.At(i)->EqualsExact(path)) {
      paths_.Seek(i);
      paths_.DeleteCurrent();
      break;
    }
  }
  paths_.Append(path);
  // Index 0 is the oldest, so deleting there keeps the newest kMaxPaths.
  while (paths_.Count() > kMaxPaths) {
    paths_.Seek(0);
    paths_.DeleteCurrent();
  }
}

CDirectoryHistory& DirectoryHistory() {
  static CDirectoryHistory history;
  return history;
}
