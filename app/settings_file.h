#pragma once
// vk.ini: reading it at start-up, re-reading its lists, writing it back.

#include <functional>

#include "core/westring.h"
#include "settings/settings.h"

class StdFile;

// Where messages about the file go: a message and the line or path it is
// about. The program shows them in message boxes; tests collect them.
using SettingsReporter = std::function<void(const Westring& message, const Westring& detail)>;
// A question about the file: true for yes.
using SettingsQuestion = std::function<bool(const Westring& message, const Westring& detail)>;

class CSettingsFile {
 public:
  // Without ask, every question is answered no.
  CSettingsFile(const Westring& path, Settings& settings, SettingsReporter reporter, SettingsQuestion ask = nullptr);

  // Sets every default, then reads the file. A missing file leaves the
  // defaults. Returns 0, or the errno of a file that exists but cannot be
  // read (a directory, say; reported too).
  int Load();
  // Re-reads the archiver sections, the pattern sections and [Environment],
  // leaving the general options as they are in memory. A file that cannot
  // be read leaves them all as they are.
  int Reload();
  // Writes the file: into "vk.!!!" beside it, then renamed over it in one
  // step, so that a failure never costs the settings there were. A file
  // that exists but could not be read (at start-up or now) holds settings
  // this program never saw: it is replaced only when the user says so.
  // Returns 0 or the errno (of the read when the user said no).
  int Save();

  // Problems of single lines reported per reading; the rest are counted
  // in one message at the end.
  static constexpr int kShownProblems = 5;

  const Westring& Path() const { return path_; }
  // Lines handed to the line parser since start-up (messages give them).
  int LinesRead() const { return lineCounter_; }

  // Called before Save writes, to copy the live panel state into the
  // options (the panels set it).
  static std::function<void(Settings&)>& BeforeSave();

 private:
  enum class Section { kGeneral, kArchiver, kPattern, kEnvironment };
  int Read(bool reload, bool reportFailure);
  void ReportLine(const Westring& message, const Westring& detail);
  void ParseLine(Estring line, bool reload);
  bool ParseHeader(const Estring& line);
  void ParseGeneralOption(const Estring& key, const Estring& value);
  void ParsePatternLine(const Estring& line, int colon, AssociationSection section);
  void ParseArchiverLine(const Estring& key, const Estring& value);
  void ParseEnvironmentLine(const Estring& key, const Estring& value);
  void Report(const Westring& message, const Westring& detail) const;
  void WriteTo(StdFile& file) const;

  Westring path_;
  Settings& settings_;
  SettingsReporter reporter_;
  SettingsQuestion ask_;
  int loadError_ = 0;              // why Load could not read the file
  int lineProblems_ = 0;           // in the reading under way
  int lineCounter_ = 0;
  Section section_ = Section::kGeneral;
  int archiver_ = 0;               // while in an archiver section
  AssociationSection patterns_ = kAssociations;  // while in a pattern section
};

// The program's settings file, once start-up has chosen its path.
CSettingsFile* SettingsFile();
void SetSettingsFile(CSettingsFile* file);
