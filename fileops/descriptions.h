#pragma once
// Upkeep of the per-directory description files "descript.ion": one line
// per described entry, the name, blanks, then the description; lines end in
// CR LF when written, LF alone is accepted.
//
// A name with a blank or a tab is written in double quotes, and the reader
// takes a name that starts with a double quote up to the next one (when
// there is one); every other name is written as it is and ends at the first
// blank. Names that no line can give back (a blank and a double quote
// together, or a leading double quote with another after it) get no
// description rather than a wrong one.
//
// Names compare exactly, as the file system does. Failures to read or write
// a description file are not reported: descriptions are a courtesy that
// must never stop a copy.

#include <cstdint>
#include <string>
#include <vector>

#include "core/westring.h"

// The descriptions of one directory, read once when first needed.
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
  std::vector<std::string> lines_;
};

// The name a line describes, and where its description starts.
bool ParseDescriptionLine(const std::string& line, std::string* name, size_t* descriptionStart);
// The line written for name and description (without the line end).
std::string FormatDescriptionLine(const std::string& name, const std::string& description);
// Whether a line written for name reads back as name.
bool DescribableName(const std::string& name);

// Path-level operations on the byte names of the file system.
namespace fileops {
// Replaces any line for name in directory's file by one with description.
void AddDescription(const std::string& directory, const std::string& name, const std::string& description);
// Removes the line for name; a file left without lines is deleted.
void RemoveDescription(const std::string& directory, const std::string& name);
// The description of the source (found in context, the source directory's
// descriptions, or read afresh when it is null) given to the destination,
// in the destination's directory.
void CopyDescription(DescriptionContext* context, const std::string& source, const std::string& destination);
// Copies it, then removes it from the source's directory.
void MoveDescription(DescriptionContext* context, const std::string& source, const std::string& destination);
}  // namespace fileops

// The same for callers that hold wide paths.
void AddDescription(const Westring& directory, const Westring& name, const Westring& description);
void RemoveDescription(const Westring& directory, const Westring& name);
