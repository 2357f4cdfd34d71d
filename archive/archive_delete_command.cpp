/*
 * Runs the format's delete template on the panel's members in the archive that the panel shows.
 * Members are addressed by their path below the panel's inner directory, and the archiver runs in
 * the archive's own directory. Formats without a template and nested archives are refused before
 * anything runs.
 */
#include "archive/archive_delete_command.h"

#include "archive/archive_level.h"
#include "archive/archiver_commands.h"
#include "panels/panel.h"

PanelCommandResult DeleteFromArchive(Panel& panel) {
  PanelCommandResult result;
  CArchiveLevel* level = panel.archive;
  if (!level || CommandEntries(panel).empty()) return result;
  const int format = level->Store().Format();
  const ArchiverDefinition& definition = ArchiverFor(format);
  if (definition.deleteCommand.IsEmpty()) {
    Westring message(L"Deleting from %s not supported");
    message.ReplaceFirst(Westring(L"%s"), ArchiveFormatName(format));
    ShowCommandError(message.c_str(), Westring());
    return result;
  }
  if (level->IsNested()) {
    ShowCommandError(kNestedUnchangeable, level->Path());
    return result;
  }
  const Westring inner = level->InnerDirectory(panel.directory);
  // In the inner directory "sub", the member "a" is passed as "sub/a"; at the root no prefix is
  // added.
  const Westring base = inner.IsEmpty() ? Westring() : inner + L"/";
  const Westring archive = level->Path();
  result.ran = true;
  const int status =
      RunArchiver(definition.deleteCommand, archive, base, panel, definition, kArchiverDelete, ParentDirectory(archive));
  ReportArchiverFailure(status, L"An error occurred deleting", Westring(L"from ") + LastComponent(archive));
  return result;
}
