#pragma once
// Command templates of the user menu, the associations and the
// separate-session prefix: the marker character (the CmdChar setting, "!"
// by default) followed by a code stands for the current file, the tagged
// files, a panel's directory, a list file or text the user types.
//
//   !!        one marker character
//   !f  !F    full path of the current file / of the other panel's
//             file under the cursor
//   !p  !P    directory of this / the other panel; !s !S with a trailing "/"
//   !x        the current file's name without its extension
//   !l  !lf   this panel's tagged files (names / full paths); the current
//             file when none is tagged or when not running (modes 1, 2)
//   !L        full paths of the other panel's tagged files
//   !@        a new list file: this panel's tagged files (or the current
//             one), one quoted name per line, lines ended by CR LF
//   !i"text"  what the user types after the prompt text (default "?");
//             Esc cancels the whole command
//   !t !tf !tx !tfx  the file the caller passes (each tagged file in turn):
//             name, full path, without extension; makes the result 1
//   !n        nothing
//   !< !>     before a code: the left / right panel counts as this panel
//   ! + any other character: the current file's name; the character stays
//
// Quoting: everything a placeholder puts in is quoted with ShellQuote (a
// list item by item), so that no file name or typed text can change what
// the shell does: single quotes keep every byte, line breaks, tabs, "*" and
// "?" too. A name without its directory that begins with "-" goes in as
// "./-name", so that no program takes it for an option. "$view" and "$edit" commands, which the program runs
// itself rather than the shell, get the names unquoted. The program's
// environment variables ($NAME, optionally closed by "$") are replaced only
// in the template's own text, never inside what the placeholders put in.
//
// Inside an archive, a placeholder that names a file first extracts the
// member into a temporary directory (kept until the program ends) and names
// the copy by its full path; the command then runs in the directory that
// holds the archive.

#include <vector>

#include "core/westring.h"
#include "shell/temporaries.h"

struct Panel;

enum PlaceholderMode {
  kPlaceholderRun = 0,         // expand for running
  kPlaceholderAppendFile = 1,  // as 0; a template without a marker gets " !" first
  kPlaceholderExamine = 2,     // only tell whether !t is used: no prompts, no files
};

// Results of ExpandPlaceholders.
constexpr int kPlaceholdersExpanded = 0;
constexpr int kPlaceholdersPerFile = 1;  // uses !t: run once per tagged file
constexpr int kPlaceholdersCancelled = -1;

// Tagged lists keep the whole command within this many characters; files
// that do not fit stay tagged for another run.
constexpr int kPlaceholderCommandLimit = 1000;

struct TPlaceholderReport {
  // Some tagged files of a list did not fit and are still tagged.
  bool listCut = false;
  // A list took tagged files (they lost their tags).
  bool listTookTags = false;
  // Members extracted for the command (their temporary directories are
  // kept until the program ends).
  std::vector<TExtractedMember> extracted;
};

// Expands text in place. file (may be null) is the current file's name (or
// an absolute path) for the active panel; left and right are the panels,
// activeSide 0 or 1.
int ExpandPlaceholders(Westring& text, const Westring* file, Panel& left, Panel& right, int activeSide, int mode,
                       TPlaceholderReport* report = nullptr);

// The "$NAME" references of text replaced from the program's environment:
// a name ends at the next "$" (which goes too), white space, "/" or the end;
// names that are not set stay as written.
Westring ExpandEnvironmentReferences(const Westring& text);

// The !i question: a dialog in the "Messages" colour as wide as the prompt
// (at least 20) plus 4, with a field of up to 512 characters. False on Esc.
bool AskPlaceholderText(const Westring& prompt, Westring& text);
