#include "app/settings_file.h"

#include <errno.h>
#include <stdlib.h>
#include <strings.h>

#include "core/std_file.h"
#include "core/utf8.h"

namespace {

enum class Kind { kSwitch, kInteger, kChar, kText, kWide, kColours };

struct KeyEntry {
  const char* key;
  Kind kind;
  void* (*field)(Settings&);
};

#define FIELD(member) [](Settings& s) -> void* { return &s.member; }

const KeyEntry kKeys[] = {
    {"AutoSave", Kind::kSwitch, FIELD(autoSave)},
    {"BriefWordRight", Kind::kSwitch, FIELD(briefWordRight)},
    {"Clock", Kind::kSwitch, FIELD(clock)},
    {"Confirmations", Kind::kInteger, FIELD(confirmations)},
    {"ConnectRemote", Kind::kWide, FIELD(connectRemote)},
    {"EscPanelSwitch", Kind::kSwitch, FIELD(escPanelSwitch)},
    {"FontFamily", Kind::kText, FIELD(fontFamily)},
    {"FontSize", Kind::kInteger, FIELD(fontSize)},
    {"Left", Kind::kWide, FIELD(left)},
    {"Right", Kind::kWide, FIELD(right)},
    {"Lines", Kind::kInteger, FIELD(lines)},
    {"Columns", Kind::kInteger, FIELD(columns)},
    {"PathPrompt", Kind::kSwitch, FIELD(pathPrompt)},
    {"StartupSide", Kind::kChar, FIELD(startupSide)},
    {"Colours", Kind::kColours, FIELD(colours)},
};

#undef FIELD

void StoreValue(const KeyEntry& entry, Settings& settings, const Estring& value) {
  void* field = entry.field(settings);
  switch (entry.kind) {
    case Kind::kSwitch:
      *static_cast<bool*>(field) = strcasecmp(value.c_str(), "on") == 0;
      break;
    case Kind::kInteger:
      *static_cast<int*>(field) = int(strtol(value.c_str(), nullptr, 10));
      break;
    case Kind::kChar:
      *static_cast<char*>(field) = value.c_str()[0];
      break;
    case Kind::kText:
      *static_cast<Estring*>(field) = value;
      break;
    case Kind::kWide:
      *static_cast<Westring*>(field) = FromUtf8(value);
      break;
    case Kind::kColours: {
      uint8_t* colours = static_cast<uint8_t*>(field);
      const char* p = value.c_str();
      for (int i = 0; i < kColourCount && *p; ++i) {
        char* end = nullptr;
        const long v = strtol(p, &end, 10);
        if (end == p) break;
        colours[i] = uint8_t(v);
        p = end;
      }
      break;
    }
  }
}

void ParseGeneralOption(const Estring& line, Settings& settings) {
  const int equals = line.FindFirst('='), colon = line.FindFirst(':');
  if (equals < 0 || (colon >= 0 && colon < equals)) return;
  Estring key = line.Left(equals), value = line.Mid(equals + 1);
  key.Trim();
  value.Trim();
  for (const KeyEntry& entry : kKeys)
    if (strcasecmp(entry.key, key.c_str()) == 0) {
      StoreValue(entry, settings, value);
      return;
    }
}

}  // namespace

int LoadSettings(const Westring& path, Settings& settings) {
  settings.SetDefaults();
  StdFile file;
  const int error = file.Open(path, StdFile::kRead);
  if (error == ENOENT) return 0;
  if (error != 0) return error;
  bool general = true;
  Estring line;
  char buffer[4096];
  while (file.ReadLine(buffer, sizeof(buffer)) == 0) {
    line = Estring(buffer);
    line.Trim();
    if (line.c_str()[0] == '[') {
      // Headers match exactly, case included; any other "[" line is an
      // ordinary line of the current section.
      if (line.EqualsExact("[General Options]"))
        general = true;
      else if (line.EqualsExact("[Associations]") || line.EqualsExact("[Viewer Associations]") ||
               line.EqualsExact("[Editor Associations]") || line.EqualsExact("[Colours]") ||
               line.EqualsExact("[Directory Colours]") || line.EqualsExact("[Environment]") ||
               line.Left(10).EqualsExact("[Archiver:"))
        general = false;
      continue;
    }
    if (general) ParseGeneralOption(line, settings);
  }
  return 0;
}
