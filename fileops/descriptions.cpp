#include "fileops/descriptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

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

std::string DescriptionPath(const std::string& directory) { return fileops::JoinPath(directory, kDescriptionFile); }

// The lines of the file without their line ends; false when it cannot be
// read (missing, unreadable).
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data;
  char buffer[16384];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, size_t(n));
  close(fd);
  if (n < 0) return false;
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

// Replaces the file by lines, so that a failed write leaves the old
// descriptions (and the old file's mode); no lines deletes it.
void WriteLines(const std::string& directory, const std::vector<std::string>& lines) {
  ++g_descriptionWrites;
  const std::string path = DescriptionPath(directory);
  if (lines.empty()) {
    unlink(path.c_str());
    return;
  }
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

// Removes every line for name; true when there was one.
bool EraseName(std::vector<std::string>& lines, const std::string& name) {
  bool erased = false;
  for (size_t i = 0; i < lines.size();) {
    std::string lineName;
    size_t start;
    if (ParseDescriptionLine(lines[i], &lineName, &start) && lineName == name) {
      lines.erase(lines.begin() + long(i));
      erased = true;
    } else {
      ++i;
    }
  }
  return erased;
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

bool DescribableName(const std::string& name) {
  std::string parsed;
  size_t start;
  return ParseDescriptionLine(FormatDescriptionLine(name, std::string()), &parsed, &start) && parsed == name;
}

DescriptionContext::DescriptionContext(const Westring& directory) : directory_(fileops::ToBytes(directory)) {}

void DescriptionContext::Load() {
  generation_ = g_descriptionWrites.load();
  loaded_ = true;
  if (!ReadLines(DescriptionPath(directory_), lines_)) lines_.clear();
}

bool DescriptionContext::Find(const std::string& name, std::string* description) {
  if (directory_.empty()) return false;
  if (!loaded_ || generation_ != g_descriptionWrites.load()) Load();
  for (const std::string& line : lines_) {
    std::string lineName;
    size_t start;
    if (ParseDescriptionLine(line, &lineName, &start) && lineName == name) {
      *description = line.substr(start);
      return true;
    }
  }
  return false;
}

namespace fileops {

void AddDescription(const std::string& directory, const std::string& name, const std::string& description) {
  if (!DescribableName(name)) return;
  std::vector<std::string> lines;
  if (!ReadLines(DescriptionPath(directory), lines) && errno != ENOENT) return;
  EraseName(lines, name);
  lines.push_back(FormatDescriptionLine(name, description));
  WriteLines(directory, lines);
}

void RemoveDescription(const std::string& directory, const std::string& name) {
  std::vector<std::string> lines;
  if (!ReadLines(DescriptionPath(directory), lines)) return;
  if (EraseName(lines, name) || lines.empty()) WriteLines(directory, lines);
}

void CopyDescription(DescriptionContext* context, const std::string& source, const std::string& destination) {
  DescriptionContext own(DirName(source));
  if (!context) context = &own;
  std::string description;
  if (!context->Find(BaseName(source), &description)) return;
  AddDescription(DirName(destination), BaseName(destination), description);
}

void MoveDescription(DescriptionContext* context, const std::string& source, const std::string& destination) {
  CopyDescription(context, source, destination);
  RemoveDescription(DirName(source), BaseName(source));
}

}  // namespace fileops

void AddDescription(const Westring& directory, const Westring& name, const Westring& description) {
  fileops::AddDescription(fileops::ToBytes(directory), fileops::ToBytes(name), fileops::ToBytes(description));
}

void RemoveDescription(const Westring& directory, const Westring& name) {
  fileops::RemoveDescription(fileops::ToBytes(directory), fileops::ToBytes(name));
}
