#include "fileops/descriptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "core/replace_file.h"
#include "core/std_file.h"
#include "core/utf8.h"
#include "fileops/path_util.h"

namespace {

constexpr char kDescriptionFile[] = "descript.ion";
constexpr size_t kMaxLineBytes = 4096;

// Every write bumps this, so that a context reads its file again after the
// engine changed it.
std::atomic<uint64_t> g_descriptionWrites{1};

// The lines of the file (relative to dir) without their line ends; false
// when it cannot be read (missing, unreadable), with errno set.
bool ReadLines(int dir, const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  const int fd = openat(dir, path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data;
  char buffer[16384];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) data.append(buffer, size_t(n));
  const int error = errno;
  close(fd);
  if (n < 0) {
    errno = error;
    return false;
  }
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    size_t stop = end;
    if (stop > start && data[stop - 1] == '\r') --stop;
    std::string line = data.substr(start, std::min(stop - start, kMaxLineBytes));
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

// The descriptions of the lines by name (the first line of a name counts).
void IndexLines(const std::vector<std::string>& lines, std::unordered_map<std::string, std::string>& index) {
  index.clear();
  for (const std::string& line : lines) {
    std::string name;
    size_t start;
    if (ParseDescriptionLine(line, &name, &start)) index.emplace(std::move(name), line.substr(start));
  }
}

// Where the file in directory (relative to dir) can be named by a path:
// inside a walk, through the descriptor's link in /proc, which leads to the
// directory however deep it is.
std::string PathAt(int dir, const std::string& directory) {
  std::string path = fileops::JoinPath(directory, kDescriptionFile);
  if (dir == AT_FDCWD || path[0] == '/') return path;
  return "/proc/self/fd/" + std::to_string(dir) + "/" + path;
}

// Replaces the file (in directory, relative to dir) by lines, so that a
// failed write leaves the old descriptions (and the old file's mode); no
// lines deletes it.
void WriteLines(int dir, const std::string& directory, const std::vector<std::string>& lines) {
  ++g_descriptionWrites;
  if (lines.empty()) {
    unlinkat(dir, fileops::JoinPath(directory, kDescriptionFile).c_str(), 0);
    return;
  }
  const std::string path = PathAt(dir, directory);
  ReplaceFileOptions options;
  options.newFileMode = 0644;
  ReplaceFile(
      PathFromBytes(path.c_str(), int(path.size())),
      [&](StdFile& out) {
        for (const std::string& line : lines) {
          out.Write(line.data(), int(line.size()));
          out.Write("\r\n", 2);
        }
      },
      options);
}

}  // namespace

bool ParseDescriptionLine(const std::string& line, std::string* name, size_t* descriptionStart) {
  size_t end;
  if (!line.empty() && line[0] == '"' && (end = line.find('"', 1)) != std::string::npos) {
    *name = line.substr(1, end - 1);
    ++end;
  } else {
    end = line.find_first_of(" \t");
    if (end == std::string::npos) end = line.size();
    *name = line.substr(0, end);
  }
  while (end < line.size() && (line[end] == ' ' || line[end] == '\t')) ++end;
  *descriptionStart = end;
  return !name->empty();
}

std::string FormatDescriptionLine(const std::string& name, const std::string& description) {
  const bool quote = name.find_first_of(" \t") != std::string::npos;
  return (quote ? '"' + name + '"' : name) + ' ' + description;
}

bool DescribableName(const std::string& name, const std::string& description) {
  // A line feed would end the line inside the name: it would read back as
  // two lines, the second describing some other file.
  if (name.find('\n') != std::string::npos) return false;
  std::string parsed;
  size_t start;
  return ParseDescriptionLine(FormatDescriptionLine(name, description), &parsed, &start) && parsed == name;
}

DescriptionContext::DescriptionContext(const Westring& directory) : directory_(fileops::ToBytes(directory)) {}

void DescriptionContext::Load() {
  generation_ = g_descriptionWrites.load();
  loaded_ = true;
  std::vector<std::string> lines;
  if (!ReadLines(AT_FDCWD, fileops::JoinPath(directory_, kDescriptionFile), lines)) lines.clear();
  IndexLines(lines, descriptions_);
}

bool DescriptionContext::Find(const std::string& name, std::string* description) {
  if (directory_.empty()) return false;
  if (!loaded_ || generation_ != g_descriptionWrites.load()) Load();
  const auto found = descriptions_.find(name);
  if (found == descriptions_.end()) return false;
  *description = found->second;
  return true;
}

namespace fileops {

bool DescriptionFile::Find(int dir, const std::string& name, std::string* description) {
  if (!present_) return false;
  if (!loaded_) {
    loaded_ = true;
    std::vector<std::string> lines;
    if (ReadLines(dir, JoinPath(directory_, kDescriptionFile), lines)) IndexLines(lines, descriptions_);
  }
  const auto found = descriptions_.find(name);
  if (found == descriptions_.end()) return false;
  *description = found->second;
  return true;
}

void DescriptionFile::Add(const std::string& name, const std::string& description) {
  if (!DescribableName(name, description)) return;
  changes_[name] = Change{changeCount_++, true, FormatDescriptionLine(name, description)};
}

void DescriptionFile::Remove(const std::string& name) {
  if (present_) changes_[name] = Change{changeCount_++, false, std::string()};
}

void DescriptionFile::Forget() {
  present_ = loaded_ = false;
  descriptions_.clear();
  changes_.clear();
}

void DescriptionFile::Flush(int dir) {
  if (changes_.empty()) return;
  std::vector<std::string> lines;
  const bool read = ReadLines(dir, JoinPath(directory_, kDescriptionFile), lines);
  if (!read && errno != ENOENT) {
    // Unreadable: better left as it is than written from nothing.
    changes_.clear();
    return;
  }
  // A file without lines goes whenever it is touched.
  bool changed = read && lines.empty();
  std::vector<std::string> kept;
  kept.reserve(lines.size());
  for (std::string& line : lines) {
    std::string name;
    size_t start;
    if (ParseDescriptionLine(line, &name, &start) && changes_.count(name)) {
      changed = true;
      continue;
    }
    kept.push_back(std::move(line));
  }
  std::vector<const Change*> added;
  for (const auto& change : changes_)
    if (change.second.add) added.push_back(&change.second);
  std::sort(added.begin(), added.end(), [](const Change* a, const Change* b) { return a->order < b->order; });
  for (const Change* change : added) kept.push_back(change->line);
  changed = changed || !added.empty();
  changes_.clear();
  if (changed) {
    WriteLines(dir, directory_, kept);
    present_ = !kept.empty();
  }
}

void AddDescription(const std::string& directory, const std::string& name, const std::string& description) {
  DescriptionFile file(directory);
  file.Add(name, description);
  file.Flush(AT_FDCWD);
}

void RemoveDescription(const std::string& directory, const std::string& name) {
  DescriptionFile file(directory);
  file.Remove(name);
  file.Flush(AT_FDCWD);
}

}  // namespace fileops

void AddDescription(const Westring& directory, const Westring& name, const Westring& description) {
  fileops::AddDescription(fileops::ToBytes(directory), fileops::ToBytes(name), fileops::ToBytes(description));
}

void RemoveDescription(const Westring& directory, const Westring& name) {
  fileops::RemoveDescription(fileops::ToBytes(directory), fileops::ToBytes(name));
}
