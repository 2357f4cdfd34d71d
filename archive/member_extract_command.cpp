/*
 * Extracts one archive member into a fresh temporary directory and writes it back when its
 * modification time changes. ExtractArchiveMember fills a TExtractedMember with the archive path,
 * format, inner directory and name. It checks the name, runs the Extract template and records the
 * copy's modification time. UpdateArchiveMember compares that time with the file's current one and
 * runs CompressUpdate or Compress from the same directory. RemoveExtractedMember deletes that
 * directory, so the three are called in that order on one TExtractedMember.
 */
#include "archive/member_extract_command.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <vector>

#include "archive/archive_level.h"
#include "archive/archiver_commands.h"
#include "core/utf8.h"
#include "fileops/panel_command.h"
#include "panels/panel.h"

namespace {

// Nanoseconds are kept too, so an edit within the same second as the extraction still differs,
// where the file system records them.
bool ModificationTime(const Westring& path, Timestamp& time) {
  struct stat st;
  if (stat(ToUtf8(path).c_str(), &st) != 0) return false;
  time = Timestamp{int32_t(st.st_mtim.tv_nsec), int64_t(st.st_mtim.tv_sec)};
  return true;
}

// One component that can only name something inside the directory it is
// joined to.
bool IsPlainComponent(const Westring& name) {
  // Rejects "", ".", ".." and any name with a slash, so the name joined to a directory can neither
  // climb out nor reach into a subdirectory.
  return !name.IsEmpty() && !name.EqualsExact(L".") && !name.EqualsExact(L"..") && name.FindFirst(L'/') < 0;
}

// Whether path, with every link resolved, still lies below directory: an
// archive may hold a link among the member's parent directories.
bool ResolvesInside(const Westring& path, const Westring& directory) {
  // If either path cannot be resolved, the path counts as outside. The appended "/" stops "/x/ab"
  // from matching directory "/x/a", and the directory itself never counts as inside.
  char resolvedPath[PATH_MAX], resolvedDirectory[PATH_MAX];
  if (!realpath(ToUtf8(path).c_str(), resolvedPath) || !realpath(ToUtf8(directory).c_str(), resolvedDirectory))
    return false;
  const std::string inside = std::string(resolvedDirectory) + "/";
  return std::string(resolvedPath).compare(0, inside.size(), inside) == 0;
}

Westring ArchiveName(const Westring& archive) {
  const int slash = archive.FindLast(L'/');
  return slash >= 0 ? archive.Mid(slash + 1) : archive;
}

}  // namespace

bool ExtractArchiveMember(const Panel& panel, const entry& member, TExtractedMember& out) {
  // Reset first, so a failed call leaves no fields from an earlier member.
  out = TExtractedMember();
  const CArchiveLevel* level = panel.archive;
  if (!level) return false;
  out.archive = level->FilePath();
  out.format = level->Store().Format();
  out.inner = level->InnerDirectory(panel.directory);
  out.name = Westring(member.name);
  const ArchiverDefinition& definition = ArchiverFor(out.format);
  if (definition.extract.IsEmpty()) {
    ShowCommandError(L"Extracting from this archive format is not supported", ArchiveFormatName(out.format));
    return false;
  }
  if (!IsPlainComponent(out.name)) {
    ShowCommandError(L"The member's name would lead out of the extraction directory", out.name);
    return false;
  }
  const TArchiverMember m = ArchiverMemberOf(panel, member);
  // The inner directory with a trailing slash, such as "docs/", or empty at the archive's root.
  // Both the member name given to the archiver and the copy's path are built from it.
  const Westring base = out.inner.IsEmpty() ? Westring() : out.inner + L"/";
  if (!SafeToExtract(level->Store(), base, {m})) return false;
  out.directory = MakeTemporaryDirectory();
  if (out.directory.IsEmpty()) {
    ShowCommandError(L"Unable to create temporary directory", Westring());
    return false;
  }
  // The archiver runs inside out.directory, so a member docs/readme.txt lands at that directory
  // plus "/docs/readme.txt".
  out.file = out.directory + L"/" + base + out.name;
  out.dotSlash = m.dotSlash;

  const int status =
      RunArchiverOn(definition.extract, out.archive, base, {m}, false, definition, kArchiverExtract, out.directory);
  struct stat st;
  // lstat finds the entry even when it is a link; ResolvesInside then follows links to check where
  // it really points.
  const bool there = lstat(ToUtf8(out.file).c_str(), &st) == 0;
  if (status != 0 || !there || !ResolvesInside(out.file, out.directory)) {
    // A zero status with a missing or escaping copy is passed as -1, so the failure is still
    // reported.
    ReportArchiverFailure(status == 0 ? -1 : status, L"An error occurred extracting",
                          Westring(L"from ") + ArchiveName(out.archive));
    RemoveTree(out.directory);
    out.directory.Clear();
    return false;
  }
  // The result is ignored. If the time cannot be read, mtime keeps its reset value, and a later
  // update compares against that.
  ModificationTime(out.file, out.mtime);
  return true;
}

int UpdateArchiveMember(TExtractedMember& member) {
  Timestamp now;
  if (!ModificationTime(member.file, now)) {
    ShowCommandError(L"Error reading file time stamp", member.file);
    return -1;
  }
  // An unchanged copy runs no archiver and counts as success.
  if (now == member.mtime) return 0;
  if (IsNestedArchiveCopy(member.archive)) {
    ShowCommandError(kNestedUnchangeable, member.name);
    return -1;
  }
  const ArchiverDefinition& definition = ArchiverFor(member.format);
  // CompressUpdate is preferred. When both templates are empty, the status is -1 without running
  // anything, and the failure is reported.
  const Estring& templ = definition.compressUpdate.IsEmpty() ? definition.compress : definition.compressUpdate;
  TArchiverMember m;
  m.name = member.name;
  m.dotSlash = member.dotSlash;
  const Westring base = member.inner.IsEmpty() ? Westring() : member.inner + L"/";
  const int status = templ.IsEmpty() ? -1
                                      : RunArchiverOn(templ, member.archive, base, {m}, false, definition,
                                                      kArchiverCompress, member.directory);
  if (status != 0) {
    ReportArchiverFailure(status, L"An error occurred updating", Westring(L"to ") + ArchiveName(member.archive));
    return status;
  }
  // Stores the written time, so a second call without further edits writes nothing.
  member.mtime = now;
  return 0;
}

void RemoveExtractedMember(const TExtractedMember& member) { RemoveTree(member.directory); }
