/*
 * Asks for an archive name and format, then runs that format's Compress template over the panel's
 * tagged entries. CompressFiles checks the panel and calls AskArchive for the dialog. It then
 * rejects several entries for a single-member format, completes the name with
 * ArchiveNameWithExtension, resolves it against the panel's directory, and runs the archiver from
 * that directory. The format chosen is kept in g_lastFormat, so the next dialog starts on it.
 */
#include "archive/compress_command.h"

#include "archive/archiver_commands.h"
#include "panels/panel.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

// The formats in two columns: ZIP .. HA, then GZIP .. TAR/BZIP2 and the
// compressed tars and files added after them (TAR/XZ, TAR/ZSTD, ZSTD).
constexpr int kDialogWidth = 74, kDialogHeight = 12;
constexpr int kFieldWidth = 44, kMaxName = 512;
// Formats below kFirstColumnCount sit in column kFirstColumn on rows 0 to 5; the rest start again
// at row 0 in kSecondColumn, so format index 7 lands on row 1 of the second column.
constexpr int kFirstColumn = 48, kSecondColumn = 58;
constexpr int kFirstColumnCount = 6;  // ZIP .. HA

// Starts on ZIP. Only SetLastCompressFormat changes it, and that drops out-of-range indices, so it
// always stays a valid index for the radio buttons.
int g_lastFormat = kArchiveZip;

// Only the tail is compared, ignoring case, so "a.GZ" ends with ".gz". A name shorter than the
// ending never matches.
bool EndsWithNoCase(const Westring& text, const wchar_t* end) {
  const Westring tail(end);
  return text.Length() >= tail.Length() && text.Right(tail.Length()).CompareNoCase(tail.c_str()) == 0;
}

// False when cancelled or no name was given.
bool AskArchive(Westring& name, int& format) {
  Dialog dialog(kDialogWidth, kDialogHeight, Colour(kColourMessages), Westring(L"Compress Files"), kQuarterUp);
  dialog.Add<StaticText>(1, 0, Westring(L"Archive _Name:"), -1, true);
  auto* field = dialog.Add<StringField>(1, 1, kNewGroup, &name, kFieldWidth, kMaxName);
  // All buttons write into format and carry their own index as the value. Only the first opens a
  // new group, so they act as one group.
  for (int i = 0; i < kArchiveFormatCount; ++i) {
    const bool first = i < kFirstColumnCount;
    dialog.Add<RadioButton>(first ? kFirstColumn : kSecondColumn, first ? i : i - kFirstColumnCount,
                            i == 0 ? kNewGroup : kSameGroup, ArchiveFormatName(i), &format, i);
  }
  static const TButtonDef kButtons[] = {{13, L"_OK"}, {27, L"Cancel"}, {0, nullptr}};
  dialog.AddButtons(2, 4, kNewGroup, kButtons);
  dialog.SetFocus(field->Index());
  // Run returns the code of the button chosen, and 27 is Cancel. On OK, CommitAll stores the
  // edited values before the name is trimmed, so a name of only blanks counts as none.
  if (dialog.Run() == 27) return false;
  dialog.CommitAll();
  name.Trim();
  return !name.IsEmpty();
}

}  // namespace

int LastCompressFormat() { return g_lastFormat; }

void SetLastCompressFormat(int format) {
  if (format >= 0 && format < kArchiveFormatCount) g_lastFormat = format;
}

Westring ArchiveNameWithExtension(const Westring& name, int format) {
  struct Rule {
    int format;
    const wchar_t* accepted[2];
    const wchar_t* appended;
  };
  static const Rule kRules[] = {
      {kArchiveGzip, {L".gz", L".tgz"}, L".gz"},     {kArchiveTar, {L".tar", nullptr}, L".tar"},
      {kArchiveBzip2, {L".bz2", L".tbz"}, L".bz2"},  {kArchiveXz, {L".xz", L".txz"}, L".xz"},
      {kArchiveTarGzip, {L".tgz", L".tar.gz"}, L".tar.gz"}, {kArchiveTarXz, {L".txz", L".tar.xz"}, L".tar.xz"},
      {kArchiveTarZstd, {L".tzst", L".tar.zst"}, L".tar.zst"}, {kArchiveZstd, {L".zst", L".tzst"}, L".zst"},
  };
  // The first rule for the format decides. A name already ending in one of its accepted endings is
  // kept; otherwise the appended ending is added. For TAR/GZIP, "backup.TGZ" stays as it is and
  // "backup" becomes "backup.tar.gz". Formats without a rule fall through and keep the name.
  for (const Rule& rule : kRules) {
    if (rule.format != format) continue;
    // TAR has only one accepted ending, so its null slot is skipped.
    for (const wchar_t* end : rule.accepted)
      if (end && EndsWithNoCase(name, end)) return name;
    return name + rule.appended;
  }
  return name;
}

PanelCommandResult CompressFiles(Panel& panel) {
  PanelCommandResult result;
  // Inside an archive, or with nothing tagged, the result comes back with ran unset and nothing is
  // asked.
  if (panel.archive || panel.taggedCount == 0) return result;
  const int count = int(CommandEntries(panel).size());
  if (count == 0) return result;
  Westring name;
  int format = g_lastFormat;
  if (!AskArchive(name, format)) return result;
  SetLastCompressFormat(format);
  // The format is remembered before this check, so a refused choice such as GZIP for two entries
  // is still the next default.
  if (IsSingleMemberFormat(format) && count > 1) {
    Westring message(L"%s archives cannot contain multiple files");
    message.ReplaceFirst(Westring(L"%s"), ArchiveFormatName(format));
    ShowCommandError(message.c_str(), Westring());
    return result;
  }
  Westring archive;
  if (!PathFromPanel(ArchiveNameWithExtension(name, format), panel.directory, archive)) {
    ShowCommandError(L"Invalid path", name);
    return result;
  }
  const ArchiverDefinition& definition = ArchiverFor(format);
  if (definition.compress.IsEmpty()) {
    ShowCommandError(L"Compressing is not supported for", ArchiveFormatName(format));
    return result;
  }
  // Set before the archiver runs, so the caller re-reads the panels even when it fails; only
  // success also sets the cursor path.
  result.ran = true;
  const int status =
      RunArchiver(definition.compress, archive, Westring(), panel, definition, kArchiverCompress, panel.directory);
  if (status != 0) {
    ReportArchiverFailure(status, L"An error occurred compressing", Westring(L"to ") + LastComponent(archive));
    return result;
  }
  result.cursorPath = archive;
  return result;
}
