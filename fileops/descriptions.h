#pragma once
// Upkeep of the per-directory description files "descript.ion": one line
// per described entry, the name, blanks, then the description; lines end in
// CR LF when written, LF alone is accepted.
//
// A name with a blank or a tab is written in double quotes, and the reader
// takes a name that starts with a double quote up to the next one (when
// there is one); every other name is written as it is and ends at the first
// blank. Names that no line can give back (a blank and a double quote
// together, a leading double quote with another after it, or a line feed)
// get no description rather than a wrong one.
//
// Names compare exactly, as the file system does. Failures to read or write
// a description file are not reported: descriptions are a courtesy that
// must never stop a copy.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/westring.h"

// The descriptions of one directory, read once when first needed (and
// again after the engine wrote any description file).
class DescriptionContext {
 public:
  DescriptionContext() = default;
  explicit DescriptionContext(const Westring& directory);
  explicit DescriptionContext(std::string directory) : directory_(std::move(directory)) {}

  const std::string& Directory() const noexcept { return directory_; }
  // The description of name (the bytes after the name and its blanks);
  // false when the directory describes no such entry.
  bool Find(const std::string& name, std::string* description);

 private:
  void Load();

  std::string directory_;
  bool loaded_ = false;
  uint64_t generation_ = 0;  // of the writes, when loaded
  std::unordered_map<std::string, std::string> descriptions_;
};

// The name a line describes, and where its description starts.
bool ParseDescriptionLine(const std::string& line, std::string* name, size_t* descriptionStart);
// The line written for name and description (without the line end).
std::string FormatDescriptionLine(const std::string& name, const std::string& description);
// Whether the line written for name and description reads back as that
// name: a name that starts with a quote is written bare, and a quote in the
// description could close it.
bool DescribableName(const std::string& name, const std::string& description = std::string());

namespace fileops {

// The description file of one directory while an operation works in it:
// read when first needed, changed in memory and written once by Flush, so
// that a directory of many described entries costs one read and one write
// instead of one of each per entry. Flush reads the file again and applies
// only this object's own changes, so two of them on one file (a rename
// within a directory) do not undo each other's work.
class DescriptionFile {
 public:
  // directory: where the file is, relative to the descriptor the calls
  // are given ("" for that directory itself). present: false when the
  // directory's listing showed no descript.ion, so nothing is ever read.
  explicit DescriptionFile(std::string directory = std::string(), bool present = true)
      : directory_(std::move(directory)), present_(present) {}

  bool Find(int dir, const std::string& name, std::string* description);
  // Gives name a line of its own (replacing any line it had).
  void Add(const std::string& name, const std::string& description);
  // Takes name's line away.
  void Remove(const std::string& name);
  // The description file itself was deleted: nothing is left to change.
  void Forget();
  // Writes the changes; a file left without lines is deleted.
  void Flush(int dir);

 private:
  struct Change {
    uint64_t order;
    bool add;
    std::string line;
  };

  std::string directory_;
  bool present_;
  bool loaded_ = false;
  std::unordered_map<std::string, std::string> descriptions_;  // as read
  std::unordered_map<std::string, Change> changes_;
  uint64_t changeCount_ = 0;
};

// Path-level operations that write at once.
// Replaces any line for name in directory's file by one with description.
void AddDescription(const std::string& directory, const std::string& name, const std::string& description);
// Removes the line for name; a file left without lines is deleted.
void RemoveDescription(const std::string& directory, const std::string& name);

}  // namespace fileops

// The same for callers that hold wide paths.
void AddDescription(const Westring& directory, const Westring& name, const Westring& description);
void RemoveDescription(const Westring& directory, const Westring& name);
