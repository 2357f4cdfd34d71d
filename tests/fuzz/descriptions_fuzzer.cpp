// The directory description file on any content: reading must end without
// a crash or a read out of bounds, and describing one entry (as a copy or a
// move does) must give that entry the new description and leave every other
// entry's as it was; removing it must take only that entry's. The input is
// a name, a description and the file, taken apart by FuzzedDataProvider.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fileops/descriptions.h"
#include "input_file.h"

namespace {

// The description each name of the file has, as the panels would find it.
std::map<std::string, std::string> Described(const std::string& directory, const std::string& file) {
  std::map<std::string, std::string> described;
  DescriptionContext context(directory);
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    if (end == std::string::npos) end = file.size();
    std::string name;
    size_t descriptionStart;
    // Names as the reader takes them apart; a line it cuts short may name
    // something shorter, which is asked for too.
    if (ParseDescriptionLine(file.substr(start, end - start), &name, &descriptionStart)) {
      std::string description;
      if (context.Find(name, &description)) described[name] = description;
    }
    start = end + 1;
  }
  return described;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string name = input.ConsumeRandomLengthString(64);
  std::string description = input.ConsumeRandomLengthString(200);
  const std::string file = input.ConsumeRemainingBytesAsString();
  // A name is a file name: no slash, no NUL, not empty.
  if (name.empty() || name.find_first_of(std::string("/\0", 2)) != std::string::npos) return 0;
  // A description comes from a line of another file, where it starts after
  // the name's blanks: it holds no line feed and starts with no blank.
  for (char& c : description)
    if (c == '\n') c = ' ';
  description.erase(0, description.find_first_not_of(" \t"));

  const std::string path = WriteFuzzFile("descript.ion", reinterpret_cast<const uint8_t*>(file.data()), file.size());
  if (path.empty()) return 0;
  const std::string directory = FuzzDirectory();
  std::map<std::string, std::string> before = Described(directory, file);

  fileops::AddDescription(directory, name, description);
  DescriptionContext context(directory);
  std::string found;
  if (DescribableName(name, description)) {
    if (!context.Find(name, &found) || found != description) __builtin_trap();
  }
  before.erase(name);
  for (const auto& [other, text] : before) {
    if (!context.Find(other, &found) || found != text) __builtin_trap();
  }

  fileops::RemoveDescription(directory, name);
  DescriptionContext afterRemoval(directory);
  if (afterRemoval.Find(name, &found)) __builtin_trap();
  for (const auto& [other, text] : before) {
    if (!afterRemoval.Find(other, &found) || found != text) __builtin_trap();
  }
  return 0;
}
