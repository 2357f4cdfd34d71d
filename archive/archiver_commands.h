#pragma once
// Running the external archivers: a format's command template turned into
// command lines for a set of members (list files, directory patterns, the
// archive and file-list substitutions), and those lines run one after the
// other in a chosen directory.
//
// Quoting. Every archive path, member name and list file name goes into a
// command line through ShellQuote, so no character of a name reaches the
// shell as syntax. Member names given to an archiver to select members
// (extract, delete) get a backslash before each of ? * [ ! and \: unzip
// and zip -d then take the character literally instead of as a pattern
// that could select (and delete) other members too; an archiver without
// such escapes (7z) then matches nothing, which fails without harm. tar
// takes member names literally, so for tar (the definition's TAR flag, or a
// template whose program is tar) names stay as they are, except that
// backslashes are doubled: tar reads escapes in every name it is given.
// Other archivers get the names of files to add as they are: they take an
// existing file by its name. A list file holds one name a line, so a name
// with a line break goes on a command line of its own instead.
//
// Changing an archive that exists (adding, updating, deleting) is done on a
// private copy beside it; the copy takes the archive's place in one rename
// only when every run succeeded. A failed or cancelled archiver leaves the
// archive as it was.

#include <functional>
#include <vector>

#include "core/estring.h"
#include "core/westring.h"
#include "settings/archiver_definition.h"

class ArchiveEntryStore;
struct Panel;
struct entry;

enum ArchiverMode {
  kArchiverExtract,   // Extract's list switch and directory pattern
  kArchiverCompress,  // Compress's list switch and directory pattern
  // Compress's list switch (the same program reads it) with Extract's
  // directory pattern: deleting, like extracting, selects members, and zip -d
  // names a directory's members with "d/*", not with "d".
  kArchiverDelete,
};

// One entry as the archiver is to name it.
struct TArchiverMember {
  Westring name;           // one path component, as the panel shows it
  bool directory = false;
  bool dotSlash = false;   // the archive stores it with a leading "./"
};

// What running a template for a set of members will do.
struct TArchiverPlan {
  // The command lines, run in order while each succeeds.
  std::vector<Westring> commands;
  // The list file's contents (lines ended by LF); empty when the members
  // go on the command line.
  Estring listText;
  // Indexes of the members the commands name, in order.
  std::vector<int> named;
};

// The longest command line before a member list without a list file is
// split over several runs.
constexpr int kArchiverCommandLimit = 1019;

// The plan for template with members. inList: the members were tagged,
// so a list file is used when the mode has a list switch (listFile is its
// name); otherwise members[0] alone is named. base is the directory inside
// the archive the names are in, with a trailing "/" (empty at the top).
TArchiverPlan PlanArchiverCommands(const Estring& templ, const Westring& archivePath, const Westring& base,
                                   const std::vector<TArchiverMember>& members, bool inList,
                                   const ArchiverDefinition& definition, ArchiverMode mode,
                                   const Westring& listFile);

// Runs one command line with directory as the working directory and
// returns its exit status (-1 when it could not run). Tests and the main
// loop replace it; the default runs it on the console's terminal (or,
// without a console, in a plain child process).
using ArchiverRunner = std::function<int(const Westring& command, const Westring& directory)>;
// Installs runner (null: the default); returns the previous one.
ArchiverRunner SetArchiverRunner(ArchiverRunner runner);
// The default: in directory (the caller's working directory comes back
// afterwards), on the console's terminal.
int RunArchiverOnTerminal(const Westring& command, const Westring& directory);
int RunArchiverCommand(const Westring& command, const Westring& directory);

// RunArchiverOn's result when it showed why nothing ran (a program of the
// template is not installed, the private copy could not be made).
constexpr int kArchiverReported = -2;

// The first program the template runs (its first word, and the first word
// after each &&, ||, |, ;, { or ( written as a word of its own) that is not
// on the search path; empty when all are there.
Westring MissingArchiverProgram(const Estring& templ);

// A failed run's message (message, with detail as its second line), unless
// RunArchiverOn has already said why.
void ReportArchiverFailure(int status, const wchar_t* message, const Westring& detail);

// Plans and runs: writes the list file (a new temporary name, mode 0600),
// runs the commands in directory while they succeed, removes the list
// file. Returns the failing run's status, or 0. handled (may be null)
// receives the indexes of the members the runs named. In any mode but
// extract an existing archive is changed through a private copy (above).
int RunArchiverOn(const Estring& templ, const Westring& archivePath, const Westring& base,
                  const std::vector<TArchiverMember>& members, bool inList, const ArchiverDefinition& definition,
                  ArchiverMode mode, const Westring& directory, std::vector<int>* handled = nullptr);

// How the archiver names e, an entry of panel.
TArchiverMember ArchiverMemberOf(const Panel& panel, const entry& e);

// The members a panel command works on: the tagged entries in panel order
// (tagged true), or the entry under the cursor; the indexes into the
// panel's list go to indexes. Inside an archive each member's stored
// "./" is looked up.
std::vector<TArchiverMember> PanelArchiverMembers(const Panel& panel, bool& tagged, std::vector<int>& indexes);

// The same through a panel: the tagged entries (or the current one); every
// entry named is untagged and gets its tag mark.
int RunArchiver(const Estring& templ, const Westring& archivePath, const Westring& base, Panel& panel,
                const ArchiverDefinition& definition, ArchiverMode mode, const Westring& directory);

// Whether members (names in the directory base, "" or ending in "/") can be
// extracted with nothing landing outside the extraction directory: none of
// them, nor anything below a directory among them, was stored with an
// absolute path or a ".." component, and none lies below a symbolic link
// member (which the archiver would create first and then write through).
// False after a message naming the member.
bool SafeToExtract(const ArchiveEntryStore& store, const Westring& base, const std::vector<TArchiverMember>& members);

// Why a command refuses to change an archive that is a member of another.
extern const wchar_t kNestedUnchangeable[];

// GZIP, BZIP2, XZ and ZSTD: one compressed file, nothing to add to.
bool IsSingleMemberFormat(int format);

// The format's definition in the settings.
const ArchiverDefinition& ArchiverFor(int format);
Westring ArchiveFormatName(int format);
