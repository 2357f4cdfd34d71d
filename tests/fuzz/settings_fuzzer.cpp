// The settings file reader on any file: reading must end without a crash or
// a read out of bounds, and what it keeps must survive the writer: once the
// program has written the file, reading and saving it again writes the same
// bytes, without a message.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "app/settings_file.h"
#include "core/utf8.h"
#include "input_file.h"
#include "settings/environment.h"
#include "settings/settings.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Reads the file into fresh settings and writes them back; the bytes
// written, or "" when saving failed.
std::string LoadAndSave(const std::string& path, int& reports) {
  Settings settings;
  CSettingsFile file(FromUtf8(Estring(path.c_str())), settings,
                     [&reports](const Westring&, const Westring&) { ++reports; });
  file.Load();
  const bool saved = file.Save() == 0;
  // [Environment] lines set process variables; the next input starts
  // without them.
  for (const auto& variable : settings.environment) ProcessEnvironment().Remove(variable.first);
  return saved ? Contents(path) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = WriteFuzzFile("vk.ini", data, size);
  if (path.empty()) return 0;
  int reports = 0;
  // The first round may change what it keeps: values lose their outer
  // blanks when read, the defaults written for what was missing included
  // (ZIP's "-@ < "). From then on the file is what the program writes.
  if (LoadAndSave(path, reports).empty()) return 0;
  int reportsOfSaved = 0;
  const std::string first = LoadAndSave(path, reportsOfSaved);
  const std::string second = LoadAndSave(path, reportsOfSaved);
  // What the program wrote itself has nothing to complain about.
  if (reportsOfSaved != 0) __builtin_trap();
  if (first.empty() || second != first) __builtin_trap();
  return 0;
}
