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
#include "core/replace_file.h"
#include "core/std_file.h"
#include "core/utf8.h"
#include "core/wildcard.h"
#include "panels/expression.h"
#include "settings/environment.h"
#include "settings/settings_keys.h"
#include "shell/program_lookup.h"

namespace {

// Documents and images open with the desktop's program for them, when
// xdg-open is there to find it. "&" starts it detached, so that the panels
// stay usable while it shows the file.
constexpr wchar_t kDocumentPattern[] =
    L"*.pdf|*.ps|*.djvu|*.epub|*.odt|*.ods|*.odp|*.doc|*.docx|*.xls|*.xlsx|*.ppt|*.pptx|*.rtf";
constexpr wchar_t kImagePattern[] = L"*.png|*.jpg|*.jpeg|*.gif|*.bmp|*.svg|*.webp|*.tif|*.tiff";

void AddDefaultAssociations(Settings& settings) {
  if (FindProgram(Westring(L"xdg-open")).IsEmpty()) return;
  for (const wchar_t* pattern : {kDocumentPattern, kImagePattern})
    settings.associations[kAssociations].push_back(Association{Westring(pattern), Westring(L"&xdg-open")});
}

// The reader takes lines of at most 4095 bytes; a longer one goes on as the
// next line.
constexpr int kLineBuffer = 4096;

const char* const kPatternHeaders[kAssociationSectionCount] = {
    "[Associations]", "[Viewer Associations]", "[Editor Associations]", "[Colours]", "[Directory Colours]",
};

// A bad key is quoted up to this many characters, so that a message box
// on the narrowest screen (80 columns) still shows the line number after it.
constexpr int kShownKeyLength = 24;

Estring Trimmed(const Estring& text) {
  Estring copy = text;
  copy.Trim();
  return copy;
}

// Text from the file as a message shows it: a file of junk holds control
// characters that mean nothing on the screen, and they become '?'. Longer
// than maxLength (when above 0), the text ends in "...".
Westring Shown(const Estring& bytes, int maxLength = 0) {
  Westring text = FromUtf8(bytes);
  for (int i = 0; i < text.Length(); ++i) {
    const uint32_t c = uint32_t(text[i]);
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF) text.SetAt(i, L'?');
  }
  if (maxLength > 3 && text.Length() > maxLength) text = text.Left(maxLength - 3) + L"...";
  return text;
}

// The system's text goes on a line of its own, where the longest of them
// still fits.
Westring CannotRead(int error) { return FromUtf8(Estring("Cannot read the settings file:\n") + ErrorText(error)); }

// A directory opens for reading like a file, and reads as an error.
bool IsDirectory(const StdFile& file) {
  struct stat st;
  return fstat(file.Descriptor(), &st) == 0 && S_ISDIR(st.st_mode);
}

CSettingsFile* g_settingsFile = nullptr;

}  // namespace

CSettingsFile* SettingsFile() { return g_settingsFile; }
void SetSettingsFile(CSettingsFile* file) { g_settingsFile = file; }

std::function<void(Settings&)>& CSettingsFile::BeforeSave() {
  static std::function<void(Settings&)> hook;
  return hook;
}

CSettingsFile::CSettingsFile(const Westring& path, Settings& settings, SettingsReporter reporter,
                             SettingsQuestion ask)
    : path_(path), settings_(settings), reporter_(std::move(reporter)), ask_(std::move(ask)) {}

void CSettingsFile::Report(const Westring& message, const Westring& detail) const {
  if (reporter_) reporter_(message, detail);
}

void CSettingsFile::ReportLine(const Westring& message, const Westring& detail) {
  // A file of junk would bring a box for every line, thousands of them.
  if (++lineProblems_ <= kShownProblems) Report(message, detail);
}

int CSettingsFile::Load() {
  settings_.SetDefaults();
  const int error = Read(false, true);
  loadError_ = error;
  // Values that would make the program unusable fall back to sane ones.
  if (settings_.mouSpeed == 0 || settings_.mouSpeed > 1000) settings_.mouSpeed = 8;
  if (settings_.lines > 250) settings_.lines = 25;
  if (settings_.tabWidth < 1 || settings_.tabWidth > 8) settings_.tabWidth = 8;
  return error;
}

int CSettingsFile::Reload() { return Read(true, true); }

int CSettingsFile::Read(bool reload, bool reportFailure) {
  StdFile file;
  int error = file.Open(path_, StdFile::kRead);
  if (error == 0 && IsDirectory(file)) error = EISDIR;
  if (error != 0 && error != ENOENT) {
    if (reportFailure) Report(CannotRead(error) + (reload ? L"" : L"\nThe defaults are in use."), path_);
    return error;
  }
  if (reload) {
    for (AssociationSet& set : settings_.associations) set.clear();
    settings_.environment.clear();
  }
  if (error == ENOENT) {
    // No settings file yet: the default associations are in use, and go
    // into the file when it is written.
    for (AssociationSet& set : settings_.associations) set.clear();
    AddDefaultAssociations(settings_);
    return 0;
  }
  section_ = Section::kGeneral;
  lineProblems_ = 0;
  char buffer[kLineBuffer];
  while ((error = file.ReadLine(buffer, sizeof(buffer))) == 0) {
    ++lineCounter_;
    ParseLine(Estring(buffer), reload);
  }
  const int more = lineProblems_ - kShownProblems;
  if (more > 0)
    Report(FromUtf8(more == 1 ? Estring("1 more bad line in vk.ini was ignored")
                              : Estring::Printf("%d more bad lines in vk.ini were ignored", more)),
           Westring());
  // A file read only in part is as unknown as one not read at all.
  if (error > 0) {
    if (reportFailure) Report(CannotRead(error), path_);
    return error;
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
  Westring message(L"Bad directive (");
  message.Append(Shown(key, kShownKeyLength));
  message.Append(FromUtf8(Estring::Printf(") in vk.ini, line %d", lineCounter_)));
  ReportLine(message, Westring());
}

void CSettingsFile::ParsePatternLine(const Estring& line, int colon, AssociationSection section) {
  // A header of an archiver this program does not know.
  if (strncasecmp(line.c_str(), "[Archiver", 9) == 0) return;
  const Estring pattern = Trimmed(line.Left(colon)), value = Trimmed(line.Mid(colon + 1));
  Association item{FromUtf8(pattern), FromUtf8(value)};
  if (EvaluateExpressionOnName(item.pattern, L"test") < 0) {
    ReportLine(Westring(L"Syntax error in association"), Shown(pattern + ":" + value));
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

}  // namespace

int CSettingsFile::Save() {
  const int readError = Read(true, false);
  if (BeforeSave()) BeforeSave()(settings_);
  const int unread = readError != 0 ? readError : loadError_;
  // A directory is never replaced: the replacement below refuses it.
  if (unread != 0 && unread != EISDIR) {
    const Westring question = FromUtf8(Estring("The settings file could not be read:\n") + ErrorText(unread)) +
                              L"\nReplace it with the settings in use?";
    if (!ask_ || !ask_(question, path_)) return unread;
  }
  ReplaceFileOptions options;
  // The settings path with its last three characters replaced: vk.!!!.
  options.temporaryFor = [](const Westring& target) {
    return target.Left(target.Length() >= 3 ? target.Length() - 3 : 0) + L"!!!";
  };
  const int error = ReplaceFile(path_, [this](StdFile& file) { WriteTo(file); }, options);
  if (error != 0) {
    Report(FromUtf8(Estring("Cannot save the settings:\n") + ErrorText(error)), path_);
    return error;
  }
  loadError_ = 0;
  return 0;
}

void CSettingsFile::WriteTo(StdFile& file) const {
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
}
