// The history file reader on any file: reading must end without a crash or
// a read out of bounds, and a file the reader rewrote (because it held more
// than the limits) must read back as what was kept. The first two bytes are
// the limits of commands and of each field list; the rest is the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "input_file.h"
#include "shell/history.h"

namespace {

// Every list of the history, commands first.
std::vector<std::vector<std::wstring>> Lists(CHistory& history) {
  std::vector<std::vector<std::wstring>> lists;
  auto take = [&lists](WestringStore& store) {
    lists.emplace_back();
    for (int i = 0; i < store.Count(); ++i)
      lists.back().emplace_back(store.At(i)->c_str(), size_t(store.At(i)->Length()));
  };
  take(history.Commands());
  for (int kind = 0; kind < kFieldHistoryCount; ++kind) take(*history.Field(kind));
  return lists;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int maxCommands = data[0] % 40, maxFieldEntries = data[1] % 10;
  const std::string path = WriteFuzzFile("history", data + 2, size - 2);
  if (path.empty()) return 0;
  const Westring file = FromUtf8(Estring(path.c_str()));

  CHistory history;
  history.Load(file, maxCommands, maxFieldEntries);
  if (history.Commands().Count() > maxCommands) __builtin_trap();
  for (int kind = 0; kind < kFieldHistoryCount; ++kind)
    if (history.Field(kind)->Count() > maxFieldEntries) __builtin_trap();
  const auto loaded = Lists(history);

  CHistory again;
  again.Load(file, maxCommands, maxFieldEntries);
  if (Lists(again) != loaded) __builtin_trap();

  // Adding to what was read: the newest command and entry are the new ones.
  again.AddCommand(Westring(L"echo added"));
  again.AddFieldEntry(Westring(L"added"), 3);
  WestringStore& commands = again.Commands();
  if (maxCommands > 0 && std::wstring(commands.At(commands.Count() - 1)->c_str()) != L"echo added") __builtin_trap();
  history.Clear();
  again.Clear();
  return 0;
}
