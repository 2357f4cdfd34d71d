// Which mounted file system holds a directory: its mount point and type,
// from the kernel's mount table.
#pragma once

#include "core/estring.h"
#include "core/westring.h"

struct TMountInfo {
  Westring mountPoint;      // "" when no mount holds the path
  Westring fileSystemType;  // as the table names it: "ext4", "vfat", ...
};

// The mount whose mount point is the longest leading run of whole
// components of path (after resolving symbolic links where the path
// exists); among equal mount points the later line wins, as the later
// mount hides the earlier one. False when the table cannot be read or
// nothing matches.
bool FindMount(const Westring& path, TMountInfo& info);

// The table read by FindMount, "/proc/self/mounts" unless replaced (tests
// give a file of their own). An empty path restores the default.
void SetMountTablePath(const Estring& path);

// Whether names on a file system of this type are case-filtered: the
// CaseFilter setting is a list of words separated by blanks, ',' or ';',
// and a type that contains one of them, compared without case, is
// filtered. An empty setting filters nothing.
bool IsCaseFilteredFileSystem(const Westring& fileSystemType, const Westring& caseFilter);
