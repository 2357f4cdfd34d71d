// Paths split into their components, and the textual normalisation that
// change directory applies before it looks at the file system.
#pragma once

#include "core/string_store.h"
#include "core/westring.h"

// The components of a path, split at '/': an absolute path gives "/" as
// its first component, and empty components (from "//" or a trailing '/')
// are skipped. Nothing else is interpreted: "." and ".." stay components.
class CPathParts : public WestringStore {
 public:
  CPathParts() = default;
  explicit CPathParts(const Westring& path) { Split(path); }

  // Replaces the components by those of path.
  void Split(const Westring& path);
  // The first count components (all for a negative count) joined with
  // '/': "/", "a", "b" gives "/a/b"; no components give "".
  Westring Join(int count = -1) const;
  // How many leading components the two share, compared with case.
  int CommonCount(const CPathParts& other) const;
  bool IsAbsolute() const { return Count() > 0 && At(0)->EqualsExact(L"/"); }
};

// path made absolute against base (itself absolute), with "." and ".."
// resolved textually (".." of the root is the root), repeated '/' folded
// and the trailing '/' removed except from the root. An empty path gives
// base normalised.
Westring NormalisePath(const Westring& base, const Westring& path);
