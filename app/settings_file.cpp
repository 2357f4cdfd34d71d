#include "app/settings_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/error_text.h"
#include "core/std_file.h"
#include "core/utf8.h"
#include "core/wildcard.h"
#include "panels/expression.h"
#include "settings/environment.h"
#include "settings/settings_keys.h"

namespace {

// The reader takes lines of at most 4095 bytes; a longer one goes on as the
// next line.
constexpr int kLineBuffer = 4096;

const char* const kPatternHeaders[kAssociationSectionCount] = {
    "[Associations]", "[Viewer Associations]", "[Editor Associations]", "[Colours]", "[Directory Colours]",
};

Estring Trimmed(const Estring& text) {
  Estring copy = text;
  copy.Trim();
  return copy;
}

CSettingsFile* g_settingsFile = nullptr;

}  // namespace

CSettingsFile* SettingsFile() { return g_settingsFile; }
void SetSettingsFile(CSettingsFile* file) { g_settingsFile = file; }

std::function<void(Settings&)>& CSettingsFile::BeforeSave() {
  static std::function<void(Settings&)> hook;
  return hook;
}

CSettingsFile::CSettingsFile(const Westring& path, Settings& settings, SettingsReporter reporter)
    : path_(path), settings_(settings), reporter_(std::move(reporter)) {}

void CSettingsFile::Report(const Westring& message, const Westring& detail) const {
  if (reporter_) reporter_(message, detail);
}

int CSettingsFile::Load() {
  settings_.SetDefaults();
  const int error = Read(false);
  // Values that would make the program unusable fall back to sane ones.
  if (settings_.mouSpeed == 0 || settings_.mouSpeed > 1000) settings_.mouSpeed = 8;
  if (settings_.lines > 250) settings_.lines = 25;
  if (settings_.tabWidth < 1 || settings_.tabWidth > 8) settings_.tabWidth = 8;
  return error;
}

int CSettingsFile::Reload() {
  for (AssociationSet& set : settings_.associations) set.clear();
  settings_.environment.clear();
  return Read(true);
}

int CSettingsFile::Read(bool reload) {
  StdFile file;
  const int error = file.Open(path_, StdFile::kRead);
  if (error == ENOENT) return 0;
  if (error != 0) {
    Report(FromUtf8(ErrorText(error)), path_);
    return error;
  }
  section_ = Section::kGeneral;
  char buffer[kLineBuffer];
  while (file.ReadLine(buffer, sizeof(buffer)) == 0) {
    ++lineCounter_;
    ParseLine(Estring(buffer), reload);
  }
  return 0;
}

bool CSettingsFile::ParseHeader(const Estring& line) {
  // Headers match exactly, case included.
  if (line.EqualsExact("[General Options]")) {
    section_ = Section::kGeneral;
    return true;
  }
  if (line.EqualsExact("[Environment]")) {
    section_ = Section::kEnvironment;
    return true;
  }
  for (int i = 0; i < kAssociationSectionCount; ++i)
    if (line.EqualsExact(kPatternHeaders[i])) {
      section_ = Section::kPattern;
      patterns_ = AssociationSection(i);
      return true;
    }
  for (int i = 0; i < kArchiveFormatCount; ++i)
    if (line.EqualsExact((Estring("[Archiver:") + kArchiveFormatNames[i] + "]").c_str())) {
      section_ = Section::kArchiver;
      archiver_ = i;
      return true;
    }
  return false;
}

void CSettingsFile::ParseLine(Estring line, bool reload) {
  line = Trimmed(line);
  if (line.c_str()[0] == '[' && ParseHeader(line)) return;
  const int equals = line.FindFirst('='), colon = line.FindFirst(':');
  switch (section_) {
    case Section::kGeneral:
      if (colon >= 0 && (equals < 0 || colon < equals)) {
        ParsePatternLine(line, colon, kAssociations);
      } else if (equals >= 0 && !reload) {
        ParseGeneralOption(Trimmed(line.Left(equals)), Trimmed(line.Mid(equals + 1)));
      }
      break;
    case Section::kPattern:
      if (colon >= 0) ParsePatternLine(line, colon, patterns_);
      break;
    case Section::kArchiver:
      if (equals >= 0) ParseArchiverLine(Trimmed(line.Left(equals)), Trimmed(line.Mid(equals + 1)));
      break;
    case Section::kEnvironment:
      if (equals >= 0) ParseEnvironmentLine(Trimmed(line.Left(equals)), Trimmed(line.Mid(equals + 1)));
      break;
  }
}

void CSettingsFile::ParseGeneralOption(const Estring& key, const Estring& value) {
  if (const SettingKey* entry = FindSettingKey(key.c_str())) {
    StoreSettingValue(*entry, settings_, value);
    return;
  }
  if (MatchWildcard("d[0-9]", key.c_str())) {
    settings_.bookmarks[key.c_str()[1] - '0'] = FromUtf8(value);
    return;
  }
  Report(FromUtf8(Estring::Printf("Bad directive (%s) in vk.ini, line %d", key.c_str(), lineCounter_)),
         Westring());
}

void CSettingsFile::ParsePatternLine(const Estring& line, int colon, AssociationSection section) {
  // A header of an archiver this program does not know.
  if (strncasecmp(line.c_str(), "[Archiver", 9) == 0) return;
  Association item{FromUtf8(Trimmed(line.Left(colon))), FromUtf8(Trimmed(line.Mid(colon + 1)))};
  if (EvaluateExpressionOnName(item.pattern, L"test") < 0) {
    Report(Westring(L"Syntax error in association"), item.pattern + L":" + item.value);
    return;
  }
  settings_.associations[section].push_back(item);
}

void CSettingsFile::ParseArchiverLine(const Estring& key, const Estring& value) {
  ArchiverDefinition& a = settings_.archivers[archiver_];
  struct {
    const char* name;
    Estring* field;
  } const fields[] = {
      {"Extract", &a.extract},
      {"ExtractListfileSwitch", &a.extractListfileSwitch},
      {"Compress", &a.compress},
      {"CompressUpdate", &a.compressUpdate},
      {"CompressListfileSwitch", &a.compressListfileSwitch},
      {"Delete", &a.deleteCommand},
      {"CompressDirSpec", &a.compressDirSpec},
      {"ExtractDirSpec", &a.extractDirSpec},
  };
  for (const auto& f : fields)
    if (strcasecmp(f.name, key.c_str()) == 0) {
      *f.field = value;
      return;
    }
}

void CSettingsFile::ParseEnvironmentLine(const Estring& key, const Estring& value) {
  if (key.IsEmpty()) return;
  Environment& env = ProcessEnvironment();
  const Estring expanded = ExpandPath(value, env);
  env.Set(key, expanded);
  settings_.environment.emplace_back(key, value);
}

namespace {

// Writes the file's text with the line ends each part of it uses.
class SettingsWriter {
 public:
  explicit SettingsWriter(StdFile& file) : file_(file) {}
  void Line(const Estring& text, bool crlf = true) {
    file_.Write(text.c_str(), text.Length());
    file_.Write(crlf ? "\r\n" : "\n", crlf ? 2 : 1);
  }

 private:
  StdFile& file_;
};

// The file the settings path stands for: a settings file that is a link
// (to a dotfile repository, say) stays a link, and its target is replaced.
Estring ResolvedPath(const Westring& path) {
  const Estring bytes = ToUtf8(path);
  char resolved[PATH_MAX];
  struct stat st;
  if (lstat(bytes.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(bytes.c_str(), resolved))
    return Estring(resolved);
  return bytes;
}

}  // namespace

int CSettingsFile::Save() {
  Reload();
  if (BeforeSave()) BeforeSave()(settings_);

  const Estring target = ResolvedPath(path_);
  // The settings path with its last three characters replaced: vk.!!!.
  const Estring temporary = target.Left(target.Length() >= 3 ? target.Length() - 3 : 0) + "!!!";
  StdFile file;
  int error = file.Open(temporary.c_str(), StdFile::kWrite | StdFile::kCreate);
  if (error != 0) {
    Report(FromUtf8(ErrorText(error)), FromUtf8(temporary));
    return error;
  }
  SettingsWriter out(file);
  for (int i = 0; i < kAssociationSectionCount; ++i) {
    out.Line(Estring(kPatternHeaders[i]));
    for (const Association& a : settings_.associations[i]) out.Line(ToUtf8(a.pattern) + ": " + ToUtf8(a.value));
    out.Line(Estring());
  }
  out.Line(Estring("[Environment]"), false);
  for (const auto& variable : settings_.environment) out.Line(variable.first + "=" + variable.second, false);
  out.Line(Estring(), false);
  for (int i = 0; i < kArchiveFormatCount; ++i) {
    const ArchiverDefinition& a = settings_.archivers[i];
    out.Line(Estring("[Archiver:") + kArchiveFormatNames[i] + "]");
    out.Line("Compress=" + a.compress);
    if (!a.compressUpdate.IsEmpty()) out.Line("CompressUpdate=" + a.compressUpdate);
    out.Line("CompressListfileSwitch=" + a.compressListfileSwitch);
    out.Line("Extract=" + a.extract);
    out.Line("ExtractListfileSwitch=" + a.extractListfileSwitch);
    out.Line("Delete=" + a.deleteCommand);
    out.Line("CompressDirSpec=" + a.compressDirSpec);
    out.Line("ExtractDirSpec=" + a.extractDirSpec);
    out.Line(Estring());
  }
  out.Line(Estring("[General Options]"));
  for (int i = 0; i < SettingKeyCount(); ++i) {
    const SettingKey& key = SettingKeyAt(i);
    if (key.kind == ValueKind::kIgnored) continue;
    out.Line(Estring(key.key) + "=" + SettingValueText(key, settings_));
  }
  out.Line(Estring());
  for (int i = 0; i < 10; ++i)
    if (!settings_.bookmarks[i].IsEmpty()) out.Line(Estring::Printf("d%d=", i) + ToUtf8(settings_.bookmarks[i]));

  error = file.Flush();
  if (error == 0 && fsync(file.Descriptor()) != 0) error = errno;
  const int closeError = file.Close();
  if (error == 0) error = closeError;
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    // The old settings file is untouched; a half-written copy is no use.
    unlink(temporary.c_str());
    Report(FromUtf8(ErrorText(error)), path_);
  }
  return error;
}
