#pragma once
// vk.ini: reading it at start-up, re-reading its lists, writing it back.

#include <functional>

#include "core/westring.h"
#include "settings/settings.h"

// Where messages about the file go: a message and the line or path it is
// about. The program shows them in message boxes; tests collect them.
using SettingsReporter = std::function<void(const Westring& message, const Westring& detail)>;

class CSettingsFile {
 public:
  CSettingsFile(const Westring& path, Settings& settings, SettingsReporter reporter);

  // Sets every default, then reads the file. A missing file leaves the
  // defaults. Returns 0, or the errno of a file that exists but cannot be
  // read (reported too).
  int Load();
  // Re-reads the archiver sections, the pattern sections and [Environment],
  // leaving the general options as they are in memory.
  int Reload();
  // Writes the file: into "vk.!!!" beside it, then renamed over it in one
  // step, so that a failure never costs the settings there were. Returns 0
  // or the errno.
  int Save();

  const Westring& Path() const { return path_; }
  // Lines handed to the line parser since start-up (messages give them).
  int LinesRead() const { return lineCounter_; }

  // Called before Save writes, to copy the live panel state into the
  // options (the panels set it).
  static std::function<void(Settings&)>& BeforeSave();

 private:
  enum class Section { kGeneral, kArchiver, kPattern, kEnvironment };
  int Read(bool reload);
  void ParseLine(Estring line, bool reload);
  bool ParseHeader(const Estring& line);
  void ParseGeneralOption(const Estring& key, const Estring& value);
  void ParsePatternLine(const Estring& line, int colon, AssociationSection section);
  void ParseArchiverLine(const Estring& key, const Estring& value);
  void ParseEnvironmentLine(const Estring& key, const Estring& value);
  void Report(const Westring& message, const Westring& detail) const;

  Westring path_;
  Settings& settings_;
  SettingsReporter reporter_;
  int lineCounter_ = 0;
  Section section_ = Section::kGeneral;
  int archiver_ = 0;               // while in an archiver section
  AssociationSection patterns_ = kAssociations;  // while in a pattern section
};

// The program's settings file, once start-up has chosen its path.
CSettingsFile* SettingsFile();
void SetSettingsFile(CSettingsFile* file);
