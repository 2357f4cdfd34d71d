#pragma once
// The targets of symbolic links shown in the status line, read once per
// full path and kept until the next re-read of the panel.

#include "core/sorted_collection.h"
#include "core/westring.h"

struct TLinkTarget {
  Westring path;    // the link's full path; the key, compared with case
  Westring target;  // what readlink gave, decoded from UTF-8
  bool exists;      // whether the target can be reached
};

class CLinkTargetCache : public TSortedCollection<TLinkTarget, Westring> {
 public:
  // Reads the link on first use. Null when path is not a link.
  const TLinkTarget* Lookup(const Westring& path);

 protected:
  const Westring& KeyOf(const TLinkTarget* item) const override { return item->path; }
  int CompareKeys(const Westring& a, const Westring& b) const override { return a.CompareExact(b.c_str()); }
};
