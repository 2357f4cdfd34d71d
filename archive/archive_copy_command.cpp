/*
 * Carries out Copy and Move between a plain panel and an archive panel. ArchiveCopy sends the work
 * to ExtractFrom when the source panel shows an archive, and to CompressInto when the destination
 * panel does. Both collect the members with PanelArchiverMembers, ask for the destination through
 * CArchiveCopyDlg unless one is given, and run the format's template with RunArchiverOn, which
 * reports the handled members. A move deletes sources only after a check: CompressInto re-reads
 * the archive into a fresh ArchiveEntryStore and confirms each source with Listed, and ExtractFrom
 * deletes from the archive only the members whose moved copies left its temporary directory. The
 * copy and delete command state is reset before each batch of moves or deletions.
 */
#include "archive/archive_copy_command.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "archive/archive_entry_store.h"
#include "archive/archive_level.h"
#include "archive/archiver_commands.h"
#include "console/operation_state.h"
#include "core/utf8.h"
#include "fileops/copy.h"
#include "fileops/copy_command.h"
#include "fileops/copy_dialog.h"
#include "fileops/delete.h"
#include "fileops/target_name.h"
#include "panels/panel.h"
#include "panels/selection.h"
#include "settings/settings.h"
#include "shell/temporaries.h"
#include "ui/message_box.h"
#include "ui/push_button.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

// The field is 72 columns wide and takes at most 512 characters of destination.
constexpr int kDialogWidth = 76, kDialogHeight = 7;
constexpr int kFieldWidth = 72, kMaxDestination = 512;
constexpr int kPromptNameWidth = 50;

// stat follows links, so a link to a directory counts as a directory here, unlike IsRealDirectory
// below.
bool IsExistingDirectory(const Westring& path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat does not follow links, so a dangling link still counts as existing and is not overwritten
// unseen.
bool Exists(const Westring& path) {
  struct stat st;
  return lstat(ToUtf8(path).c_str(), &st) == 0;
}

// Accepts a single path component only: "a" passes, while "", ".", ".." and "a/b" fail, so a
// member name can only name an entry directly inside the extraction directory.
bool IsPlainComponent(const Westring& name) {
  return !name.IsEmpty() && !name.EqualsExact(L".") && !name.EqualsExact(L"..") && name.FindFirst(L'/') < 0;
}

// Both sides are resolved with realpath, and the parent must equal the directory or start with it
// plus "/". With the directory at /tmp/t, a parent of /tmp/t/sub passes and /tmp/t2 fails. If
// either realpath fails, the answer is false.
bool ResolvesInside(const Westring& path, const Westring& directory) {
  char resolvedPath[PATH_MAX], resolvedDirectory[PATH_MAX];
  // The entry itself may be a link (kept as one); its parent must resolve inside.
  const Westring parent = ParentDirectory(path);
  if (!realpath(ToUtf8(parent).c_str(), resolvedPath) || !realpath(ToUtf8(directory).c_str(), resolvedDirectory))
    return false;
  const std::string inside = resolvedDirectory;
  const std::string resolved = resolvedPath;
  return resolved == inside || resolved.compare(0, inside.size() + 1, inside + "/") == 0;
}

Westring ArchiveName(const Westring& archive) { return LastComponent(archive); }

// A new hidden directory (mode 0700) in directory (which ends in "/");
// empty when it cannot be made there.
Westring MakePrivateDirectory(const Westring& directory) {
  std::string pattern = std::string(ToUtf8(directory).c_str()) + ".vk-XXXXXX";
  // mkdtemp fills in the X characters in place, so the pattern string then holds the name of the
  // directory it made.
  if (mkdtemp(&pattern[0]) == nullptr) return Westring();
  return PathFromBytes(pattern.c_str());
}

// message with its "%s" replaced by the format's name.
void ShowFormatError(const wchar_t* message, int archiveFormat) {
  Westring text(message);
  // Only the first "%s" is replaced.
  text.ReplaceFirst(Westring(L"%s"), ArchiveFormatName(archiveFormat));
  ShowCommandError(text.c_str(), Westring());
}

// Whether path (a file or directory on disk) is in the listing, and for a
// directory, everything below it too.
bool Listed(const ArchiveEntryStore& store, const Westring& path, const Westring& member) {
  // The tree is walked depth first and stops at the first child that is not listed. A failed lstat
  // or opendir also gives false, so in doubt the source is kept. lstat makes a link to a directory
  // count as a non-directory member.
  struct stat st;
  if (lstat(ToUtf8(path).c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return store.Exists(member) && !store.IsDirectory(member);
  if (!store.IsDirectory(member)) return false;
  DIR* dir = opendir(ToUtf8(path).c_str());
  if (!dir) return false;
  bool all = true;
  while (const dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    const Westring child = PathFromBytes(name.c_str());
    if (!Listed(store, path + L"/" + child, member + L"/" + child)) {
      all = false;
      break;
    }
  }
  closedir(dir);
  return all;
}

// lstat: a link to a directory is not a real directory, so a move deletes the link itself and not
// the tree it points to.
bool IsRealDirectory(const Westring& path) {
  struct stat st;
  return lstat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether moving source would take the archive with it: the archive itself
// or a directory that holds it.
bool HoldsArchive(const Westring& source, const Westring& archive) {
  if (source.EqualsExact(archive)) return true;
  const Westring prefix = JoinDirectory(source, Westring());
  // The archive must be strictly longer than the directory prefix and begin with it.
  return archive.Length() > prefix.Length() && archive.Left(prefix.Length()).EqualsExact(prefix);
}

// F10 is added as an exit key, so Run returns it and Ask can open the tree chooser without leaving
// the dialog for good.
class CArchiveCopyDlg : public Dialog {
 public:
  CArchiveCopyDlg(const Westring& prompt, Westring* destination)
      : Dialog(kDialogWidth, kDialogHeight, Colour(kColourMessages), Westring(), kQuarterUp) {
    Add<StaticText>(1, 1, prompt);
    field_ = Add<StringField>(1, 2, kNewGroup, destination, kFieldWidth, kMaxDestination);
    static const TButtonDef kButtons[] = {{13, L"_OK"}, {27, L"Cancel"}, {int(KC_F10), L"F10-_Tree"}, {0, nullptr}};
    AddButtons(-1, -1, kNewGroup, kButtons);
    AddExitKey(KC_F10);
    SetFocus(field_->Index());
  }

  // Cancel (27) gives false. F10 fills the field from the tree chooser when one is set and runs
  // the dialog again. Any other result commits the field into destination and gives true.
  bool Ask() {
    for (;;) {
      const int result = Run();
      if (result == 27) return false;
      if (result == int(KC_F10)) {
        Westring directory;
        if (g_copyDialogChoosers.chooseFromTree && g_copyDialogChoosers.chooseFromTree(directory))
          field_->SetText(directory);
        SetFocus(field_->Index());
        continue;
      }
      CommitAll();
      return true;
    }
  }

 private:
  StringField* field_ = nullptr;
};

// members[i] belongs to the panel entry indexes[i]. The handled lists that RunArchiverOn fills
// hold positions i in these vectors.
struct TWork {
  std::vector<int> indexes;
  std::vector<TArchiverMember> members;
  bool tagged = false;
};

// Does nothing when the members were not taken from tags. Otherwise the selection is remembered
// first, and then each handled entry loses its tag and gets tagMark 1.
void UntagHandled(Panel& panel, const TWork& work, const std::vector<int>& handled) {
  if (!work.tagged) return;
  RememberSelection(panel);
  for (int i : handled) {
    const int index = work.indexes[size_t(i)];
    SetEntryTag(panel, index, false);
    panel.entries.At(index)->tagMark = 1;
  }
}

PanelCommandResult CompressInto(Panel& source, Panel& destination, bool move, const Westring* givenDestination) {
  PanelCommandResult result;
  CArchiveLevel& level = *destination.archive;
  const int format = level.Store().Format();
  TWork work;
  work.members = PanelArchiverMembers(source, work.tagged, work.indexes);
  if (work.members.empty()) return result;
  // Single-member formats are refused before the user is asked anything.
  if (IsSingleMemberFormat(format)) {
    ShowFormatError(L"Cannot add to a %s file", format);
    return result;
  }
  Westring text = givenDestination ? *givenDestination : destination.directory;
  if (!givenDestination &&
      !AskArchiveDestination(ArchiveCopyPrompt(false, move, int(work.members.size()), work.members[0].name), text))
    return result;
  Westring target;
  // A relative destination is taken from the source panel's directory.
  if (!NormaliseDestination(text, source.directory, target)) {
    ShowCommandError(L"Invalid path", text);
    return result;
  }
  // A target outside this archive level becomes an ordinary copy or move to that path.
  if (!level.Holds(target)) {
    // Somewhere else: an ordinary copy or move.
    return CopyMoveFiles(source, destination, move ? kCopyMoveMove : 0, &target);
  }
  // Only the archive's root takes new members; a target inside one of its directories is refused.
  if (!level.InnerDirectory(target).IsEmpty()) {
    ShowCommandError(L"Compressing into subdirectories not supported", target);
    return result;
  }
  if (level.IsNested()) {
    ShowCommandError(kNestedUnchangeable, level.Path());
    return result;
  }
  const Westring archive = level.Path();
  if (move) {
    // The check runs before the archiver, so a move that would swallow its own archive changes
    // nothing.
    for (int index : work.indexes) {
      if (HoldsArchive(EntryPath(source, *source.entries.At(index)), archive)) {
        ShowCommandError(L"Cannot move an archive into itself", archive);
        return result;
      }
    }
  }
  const ArchiverDefinition& definition = ArchiverFor(format);
  // The update template is preferred when the format has one; compress is the fallback.
  const Estring& templ = definition.compressUpdate.IsEmpty() ? definition.compress : definition.compressUpdate;
  if (templ.IsEmpty()) {
    ShowFormatError(L"Cannot add to a %s file", format);
    return result;
  }
  result.ran = true;
  std::vector<int> handled;
  const int status = RunArchiverOn(templ, archive, Westring(), work.members, work.tagged, definition,
                                   kArchiverCompress, source.directory, &handled);
  // Untagging comes before the status check, so members handled before a failure still lose their
  // tags.
  UntagHandled(source, work, handled);
  if (status != 0) {
    ReportArchiverFailure(status, L"An error occurred compressing", Westring(L"to ") + ArchiveName(archive));
    return result;
  }
  if (!move) return result;

  // The archiver said it worked; the listing has to agree before a source goes.
  ArchiveEntryStore listing;
  // The archive is read back with the panel's code page, so the listed names decode the same way
  // as the names that were sent.
  if (!listing.Open(archive, level.Store().CodePage())) {
    ShowCommandError(L"The archive cannot be read back; the sources were kept", archive);
    return result;
  }
  // Clears answers left from an earlier delete, so this batch starts with fresh questions.
  ResetDeleteCommand();
  g_deleteCommand.deleteAllTrees = true;  // the move was the question
  OperationScope scope;
  for (int i : handled) {
    const TArchiverMember& m = work.members[size_t(i)];
    const Westring path = JoinDirectory(source.directory, m.name);
    // m.name is relative to the source directory, which is the path it was compressed under, so it
    // matches the member path in the listing.
    if (!Listed(listing, path, m.name)) {
      ShowCommandError(L"Not found in the archive after compressing; it was kept", path);
      continue;
    }
    // A real directory is deleted as a tree; a file or a link goes through DeleteFile as one of
    // many.
    const int outcome =
        IsRealDirectory(path) ? DeleteDirectory(path) : DeleteFile(path, kDeleteOneOfMany);
    // A negative outcome or a cancel stops the loop, and the remaining sources stay where they
    // are.
    if (outcome < 0 || OperationCancelled()) break;
  }
  // Runs after the loop, even after a break, with kDeleteFinish and an empty path.
  DeleteFile(Westring(), kDeleteFinish);
  return result;
}

// Extracts into a temporary directory, then moves each member out to the destination with the copy
// command's overwrite questions. For a move, it then deletes from the archive only what arrived.
PanelCommandResult ExtractFrom(Panel& source, Panel& destination, bool move, const Westring* givenDestination) {
  PanelCommandResult result;
  CArchiveLevel& level = *source.archive;
  const int format = level.Store().Format();
  const ArchiverDefinition& definition = ArchiverFor(format);
  TWork work;
  work.members = PanelArchiverMembers(source, work.tagged, work.indexes);
  if (work.members.empty()) return result;
  if (definition.extract.IsEmpty()) {
    ShowFormatError(L"Extracting from %s not supported", format);
    return result;
  }
  Westring text = givenDestination ? *givenDestination : destination.directory;
  if (!givenDestination &&
      !AskArchiveDestination(ArchiveCopyPrompt(true, move, int(work.members.size()), work.members[0].name), text))
    return result;
  // A relative destination is taken from the directory that holds the
  // archive: the panel's own directory exists only inside it.
  Westring target;
  if (!NormaliseDestination(text, ParentDirectory(level.Path()), target)) {
    ShowCommandError(L"Invalid path", text);
    return result;
  }
  if (!IsExistingDirectory(target)) {
    // The message depends only on whether the typed text ended in '/'.
    const bool endsInSlash = !text.IsEmpty() && text[text.Length() - 1] == L'/';
    ShowCommandError(endsInSlash ? L"Directory does not exist" : L"Destination must be a valid directory", target);
    return result;
  }
  // MakePrivateDirectory expects a directory that ends in "/".
  target.AddTrailingSlash();
  // Every name is checked before anything is extracted, so one bad name cancels the whole command.
  for (const TArchiverMember& m : work.members) {
    if (!IsPlainComponent(m.name)) {
      ShowCommandError(L"The member's name would lead out of the extraction directory", m.name);
      return result;
    }
  }
  const Westring inner = level.InnerDirectory(source.directory);
  // Members are addressed by their full path in the archive: in an inner directory "sub", the
  // member "a" is "sub/a" and lands at temporary/sub/a.
  const Westring base = inner.IsEmpty() ? Westring() : inner + L"/";
  if (!SafeToExtract(level.Store(), base, work.members)) return result;
  // Inside the destination when it can be: moving the members out is then
  // a rename on one file system, not a second copy of every byte.
  Westring temporary = MakePrivateDirectory(target);
  // When the destination cannot hold the private directory, a general temporary directory is used
  // and the moves become copies across file systems.
  if (temporary.IsEmpty()) temporary = MakeTemporaryDirectory();
  if (temporary.IsEmpty()) {
    ShowCommandError(L"Unable to create temporary directory", Westring());
    return result;
  }
  result.ran = true;
  const Westring archive = level.FilePath();
  std::vector<int> handled;
  const int status = RunArchiverOn(definition.extract, archive, base, work.members, work.tagged, definition,
                                   kArchiverExtract, temporary, &handled);
  UntagHandled(source, work, handled);
  if (status != 0) {
    ReportArchiverFailure(status, L"An error occurred extracting", Westring(L"from ") + ArchiveName(level.Path()));
    // On failure the temporary tree goes and nothing reaches the destination.
    RemoveTree(temporary);
    return result;
  }

  // Out of the temporary directory with the overwrite questions of a move.
  std::vector<TArchiverMember> arrived;
  // Clears overwrite answers from an earlier copy, so this batch asks afresh.
  ResetCopyCommand();
  {
    OperationScope scope;
    const int count = int(handled.size());
    // number runs from 1 to count and is passed to MoveEntry together with count.
    for (int number = 1; number <= count; ++number) {
      const TArchiverMember& m = work.members[size_t(handled[size_t(number - 1)])];
      // With temporary T, base "sub/" and member "a", this gives T/sub/a.
      const Westring from = temporary + L"/" + base + m.name;
      if (!Exists(from)) {
        ShowCommandError(L"Not extracted by the archiver", m.name);
        continue;
      }
      // Guards against a link inside the extracted tree that would carry the move outside the
      // temporary directory.
      if (!ResolvesInside(from, temporary)) {
        ShowCommandError(L"The member's name would lead out of the extraction directory", m.name);
        continue;
      }
      const Westring to = MakeTargetName(from, target);
      const int outcome = MoveEntry(from, to, number, count, nullptr, nullptr, 0);
      // Skipped entries (an overwrite refused) are still in the temporary
      // directory: they did not arrive.
      if (outcome == 0 && !Exists(from)) arrived.push_back(m);
      if (outcome < 0 || OperationCancelled()) break;
    }
  }
  // Whatever was not moved out, such as a refused overwrite or a cancelled rest, is removed with
  // the temporary tree.
  RemoveTree(temporary);
  if (!move || arrived.empty()) return result;

  // The nested check comes after the extraction, so a move from a nested archive still leaves
  // copies at the destination.
  if (level.IsNested()) {
    ShowCommandError(kNestedUnchangeable, level.Path());
    return result;
  }
  if (definition.deleteCommand.IsEmpty()) {
    ShowFormatError(L"Deleting from %s not supported", format);
    return result;
  }
  // The delete runs in the archive's directory, only for the members that arrived. It is passed as
  // tagged when the original selection was tagged or when more than one member arrived.
  const int deleted = RunArchiverOn(definition.deleteCommand, archive, base, arrived,
                                    work.tagged || arrived.size() > 1, definition, kArchiverDelete,
                                    ParentDirectory(archive));
  ReportArchiverFailure(deleted, L"An error occurred deleting", Westring(L"from ") + ArchiveName(level.Path()));
  return result;
}

}  // namespace

Westring ArchiveCopyPrompt(bool extract, bool move, int count, const Westring& name) {
  Westring prompt(extract ? L"Extract" : L"Compress");
  if (move) prompt += L" and Move";
  // For one member, "Extract and Move \"a.txt\" to"; for 3 with no move, "Compress 3 files to".
  if (count == 1) return prompt + L" \"" + ShortenMiddle(name, kPromptNameWidth) + L"\" to";
  return prompt + FromUtf8(Estring::Printf(" %d file%c to", count, count > 1 ? 's' : ' '));
}

bool AskArchiveDestination(const Westring& prompt, Westring& destination) {
  CArchiveCopyDlg dialog(prompt, &destination);
  return dialog.Ask();
}

// An archive in the source panel takes precedence. When neither panel shows an archive, an empty
// result is returned and nothing runs.
PanelCommandResult ArchiveCopy(Panel& source, Panel& destination, bool move, const Westring* givenDestination) {
  if (source.archive) return ExtractFrom(source, destination, move, givenDestination);
  if (destination.archive) return CompressInto(source, destination, move, givenDestination);
  return PanelCommandResult();
}
