/*
 * Turns an archiver definition's command template into shell command lines for a set of members,
 * and runs those lines in order until the first nonzero status. PlanArchiverCommands builds the
 * lines through Builder, which fills in or appends the archive and the file list. For each member
 * it also chooses between the list file and the command line. RunArchiverOn writes that list file
 * and runs the lines through the replaceable runner. In any mode but extraction it changes an
 * existing archive through CArchiveWorkCopy, so the archive is replaced only after every line
 * succeeded. ArchiverMemberOf and PanelArchiverMembers turn panel entries into members,
 * RunArchiver untags the entries that were named, and SafeToExtract checks the entry store before
 * an extraction.
 */
#include "archive/archiver_commands.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "archive/archive_entry_store.h"
#include "archive/archive_level.h"
#include "console/console.h"
#include "console/pty_child.h"
#include "core/utf8.h"
#include "core/write_all.h"
#include "fileops/panel_command.h"
#include "panels/panel.h"
#include "panels/selection.h"
#include "settings/settings.h"
#include "shell/command_run.h"
#include "shell/program_lookup.h"
#include "shell/shell_quote.h"
#include "shell/temporaries.h"

namespace {

// A function-local static holds the installed runner for the life of the program; an empty
// function makes RunArchiverCommand fall back to RunArchiverOnTerminal.
ArchiverRunner& Runner() {
  static ArchiverRunner runner;
  return runner;
}

// Without a console (a batch caller) the command still runs, its output
// going wherever the program's goes; it reads nothing.
int RunPlain(const Westring& command) {
  // The UTF-8 text is made in the parent, so the child only resets signals, points stdin at
  // /dev/null and execs the shell.
  const Estring text = ToUtf8(command);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    ResetSignalsForExec();
    // If /dev/null cannot be opened, stdin stays inherited from the parent.
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    execl("/bin/sh", "sh", "-c", text.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec failed; 127 is the shell's status for a command that could not run,
    // and _exit skips the parent's atexit handlers and stdio buffers.
    _exit(127);
  }
  int status = 0;
  // An interrupted waitpid is retried; any other error gives -1.
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A child killed by a signal gives -1, the same as a command that could not start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunArchiverOnTerminal(const Westring& command, const Westring& directory) {
  // The caller's working directory comes back: the archiver may run in a
  // temporary directory that is removed afterwards.
  const int saved = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // O_CLOEXEC keeps the saved descriptor out of the archiver; if it could not be opened, nothing
  // is restored. An empty directory runs in the current one, and a failed chdir returns -1 before
  // anything runs.
  if (!directory.IsEmpty() && chdir(ToUtf8(directory).c_str()) != 0) {
    if (saved >= 0) close(saved);
    return -1;
  }
  // With a console the command runs on its terminal through RunCommand, otherwise in a plain child
  // process.
  const int status = g_console ? RunCommand(*g_console, command) : RunPlain(command);
  if (saved >= 0) {
    if (fchdir(saved) != 0) {
      // Nothing to go back to; the next command changes directory itself.
    }
    close(saved);
  }
  return status;
}

namespace {

Westring Wide(const Estring& text) { return FromUtf8(text); }

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The template split into its program word and the rest (which keeps its
// leading blank).
void SplitTemplate(const Westring& templ, Westring& program, Westring& rest) {
  // Example: "  unzip -o %a" gives the program "unzip" and the rest " -o %a"; a template without a
  // blank leaves the rest empty.
  Westring trimmed = templ;
  trimmed.TrimLeft();
  int end = 0;
  while (end < trimmed.Length() && !IsBlank(trimmed[end])) ++end;
  program = trimmed.Left(end);
  rest = trimmed.Mid(end);
}

// tar selects members by their exact names; the other archivers match
// patterns.
bool TakesLiteralNames(const ArchiverDefinition& definition, const Westring& program) {
  if (definition.isTar) return true;
  // Only the file-name part is compared, so "/usr/bin/tar" counts and "gtar" does not.
  return program.FileNamePart().EqualsExact(L"tar");
}

Westring EscapePatternCharacters(const Westring& text) {
  Westring escaped;
  for (int i = 0; i < text.Length(); ++i) {
    const wchar_t c = text[i];
    // Example: "a*b" becomes "a\*b", and a backslash becomes two.
    if (c == L'?' || c == L'*' || c == L'[' || c == L'!' || c == L'\\') escaped.Append(L'\\');
    escaped.Append(c);
  }
  return escaped;
}

// GNU tar reads backslash escapes in member names, on the command line
// and in list files.
Westring DoubleBackslashes(const Westring& text) {
  Westring doubled = text;
  // Example: "a\b" becomes "a\\b".
  doubled.ReplaceAll(Westring(L"\\"), Westring(L"\\\\"));
  return doubled;
}

// The blank-separated words of a directory pattern (ExtractDirSpec, CompressDirSpec).
std::vector<Westring> DirSpecWords(const Estring& dirSpec) {
  // Splits on spaces and tabs only; runs of blanks make no empty words. MissingArchiverProgram
  // also uses this to split whole templates.
  std::vector<Westring> words;
  const Westring text = Wide(dirSpec);
  int i = 0;
  while (i < text.Length()) {
    while (i < text.Length() && IsBlank(text[i])) ++i;
    int end = i;
    while (end < text.Length() && !IsBlank(text[end])) ++end;
    if (end > i) words.push_back(text.Mid(i, end - i));
    i = end;
  }
  return words;
}

Westring FillDirSpec(const Westring& word, const Westring& path) {
  Westring filled = word;
  filled.ReplaceAll(Westring(L"!"), path);
  return filled;
}

// Holds the resolved program, the template's rest and the quoted archive; Command is called once
// for each command line, with that line's member text.
struct Builder {
  Westring program;  // resolved and quoted
  Westring rest;
  Westring quotedArchive;

  Westring Command(const Westring& fileList) const {
    Westring line = program;
    bool sawArchive = false, sawFiles = false;
    for (int i = 0; i < rest.Length(); ++i) {
      // Each %a becomes the quoted archive and each %f the file list; any other % is copied
      // unchanged.
      if (rest[i] == L'%' && i + 1 < rest.Length() && (rest[i + 1] == L'a' || rest[i + 1] == L'f')) {
        const bool archive = rest[i + 1] == L'a';
        line += archive ? quotedArchive : fileList;
        (archive ? sawArchive : sawFiles) = true;
        ++i;
        continue;
      }
      line.Append(rest[i]);
    }
    // A missing placeholder is appended after a space, the archive first. Example: the rest " -d
    // %a" with the list L gives the program, " -d ", the archive, then " " and L.
    if (!sawArchive) line += Westring(L" ") + quotedArchive;
    if (!sawFiles) line += Westring(L" ") + fileList;
    return line;
  }
};

}  // namespace

TArchiverPlan PlanArchiverCommands(const Estring& templ, const Westring& archivePath, const Westring& base,
                                   const std::vector<TArchiverMember>& members, bool inList,
                                   const ArchiverDefinition& definition, ArchiverMode mode,
                                   const Westring& listFile) {
  TArchiverPlan plan;
  // With no members or no template the plan is empty, so the caller runs nothing.
  if (members.empty() || templ.IsEmpty()) return plan;
  Builder builder;
  Westring word;
  SplitTemplate(Wide(templ), word, builder.rest);
  const Westring found = FindProgram(word);
  // A program found on the search path is used by its quoted full path; otherwise the word stays
  // as written, for the shell to resolve.
  builder.program = found.IsEmpty() ? word : ShellQuote(found);
  builder.quotedArchive = ShellQuote(archivePath);

  // Decided on the word as written, so tar named by any directory path takes literal names.
  const bool literal = TakesLiteralNames(definition, word);
  // Only Compress takes the compress directory pattern, and only Extract takes the extract list
  // switch, so Delete combines Extract's pattern with Compress's switch.
  const Estring& dirSpec = mode == kArchiverCompress ? definition.compressDirSpec : definition.extractDirSpec;
  const Estring& listSwitch =
      mode == kArchiverExtract ? definition.extractListfileSwitch : definition.compressListfileSwitch;
  const std::vector<Westring> dirSpecWords = DirSpecWords(dirSpec);

  // A leading "-" must not make a name an option: a file to add is named
  // "./-x"; a member to select is "[-]x" for the archivers that match
  // patterns, and goes into the list file for tar.
  auto path = [&](const TArchiverMember& m) {
    Westring p = base + m.name;
    // A member stored with "./" gets that prefix back, so its name can never start with "-" and it
    // is not treated as dashed.
    const bool dash = !m.dotSlash && p.Length() > 0 && p[0] == L'-';
    // For tar only backslashes change. Pattern archivers selecting members get "[-]", a class
    // matching a literal dash: "-x*" becomes "[-]x\*". Names of files to add are left unescaped.
    if (literal)
      p = DoubleBackslashes(p);
    else if (mode != kArchiverCompress)
      p = dash ? Westring(L"[-]") + EscapePatternCharacters(p.Mid(1)) : EscapePatternCharacters(p);
    // Example: adding "-x" names "./-x", and a member stored as "./a" is named "./a" again after
    // escaping.
    if (m.dotSlash || (dash && mode == kArchiverCompress)) p = Westring(L"./") + p;
    return p;
  };
  auto commandItem = [&](const TArchiverMember& m) {
    const Westring p = path(m);
    // A plain member, or a format without a directory pattern, is one quoted word; a directory
    // gives one quoted word for each pattern word, separated by blanks.
    if (!m.directory || dirSpecWords.empty()) return ShellQuote(p);
    Westring item;
    for (const Westring& w : dirSpecWords) {
      if (!item.IsEmpty()) item.Append(L' ');
      item += ShellQuote(FillDirSpec(w, p));
    }
    return item;
  };
  auto listItem = [&](const TArchiverMember& m) {
    Westring p = path(m);
    // In the list file each pattern word of a directory takes its own line, unquoted, because no
    // shell reads the file.
    if (!m.directory || dirSpecWords.empty()) return p;
    Westring item;
    for (const Westring& w : dirSpecWords) {
      if (!item.IsEmpty()) item.Append(L'\n');
      item += FillDirSpec(w, p);
    }
    return item;
  };

  // A tar name that starts with "-" cannot safely go on the command line, so when a list switch
  // exists even a single such member goes through the list file.
  const bool dashForTar = literal && mode != kArchiverCompress && !listSwitch.IsEmpty() && !members[0].dotSlash &&
                          (base + members[0].name)[0] == L'-';
  if (!inList && !dashForTar) {
    plan.commands.push_back(builder.Command(commandItem(members[0])));
    plan.named.push_back(0);
    return plan;
  }
  // When only dashForTar brought us here, members[0] alone is planned.
  const int count = inList ? int(members.size()) : 1;
  // Members joined on command lines, split so that no line grows past the limit.
  const int fixedLength = templ.Length() + builder.quotedArchive.Length();
  auto addCommandLines = [&](const std::vector<int>& indexes) {
    Westring list;
    for (int i : indexes) {
      const Westring item = commandItem(members[size_t(i)]);
      // A new line begins when the blank plus the item would pass the limit. An item too long on
      // its own still gets a line. Example: fixed 40, list 970, item 12 gives 40+970+1+12 = 1023 >
      // 1019, so the 970 characters go out first.
      if (!list.IsEmpty() && fixedLength + list.Length() + 1 + item.Length() > kArchiverCommandLimit) {
        plan.commands.push_back(builder.Command(list));
        list.Clear();
      }
      if (!list.IsEmpty()) list.Append(L' ');
      list += item;
      // named receives members in the same order they are placed on lines.
      plan.named.push_back(i);
    }
    if (!list.IsEmpty()) plan.commands.push_back(builder.Command(list));
  };
  std::vector<int> onCommandLine;
  if (!listSwitch.IsEmpty()) {
    std::vector<int> listed;
    for (int i = 0; i < count; ++i) {
      // The whole path, base included, is tested before any escaping.
      const Westring whole = base + members[size_t(i)].name;
      // A line of a list file cannot hold a line break.
      if (whole.FindFirst(L'\n') >= 0 || whole.FindFirst(L'\r') >= 0) {
        onCommandLine.push_back(i);
        continue;
      }
      plan.listText += ToUtf8(listItem(members[size_t(i)]));
      plan.listText += "\n";
      listed.push_back(i);
    }
    // One command carries the list switch followed at once by the quoted list-file name, with no
    // blank added; there is no such command when every member held a line break.
    if (!listed.empty()) plan.commands.push_back(builder.Command(Wide(listSwitch) + ShellQuote(listFile)));
    // named starts with the listed members, and addCommandLines appends the line-break members
    // after them, so named can leave member order.
    plan.named = listed;
  } else {
    // Without a list switch every planned member goes on command lines, split by length.
    for (int i = 0; i < count; ++i) onCommandLine.push_back(i);
  }
  addCommandLines(onCommandLine);
  return plan;
}

ArchiverRunner SetArchiverRunner(ArchiverRunner runner) {
  // The current runner is moved out before the new one is stored; installing a null runner brings
  // back the terminal default.
  ArchiverRunner previous = std::move(Runner());
  Runner() = std::move(runner);
  return previous;
}

int RunArchiverCommand(const Westring& command, const Westring& directory) {
  if (Runner()) return Runner()(command, directory);
  return RunArchiverOnTerminal(command, directory);
}

namespace {

bool WriteListFile(const Westring& listFile, const Estring& text) {
  // O_EXCL refuses a file that already exists at the temporary name, and 0600 gives access to the
  // owner only.
  const int fd = open(ToUtf8(listFile).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool good = WriteAll(fd, text.c_str(), size_t(text.Length())) == 0;
  if (close(fd) != 0) good = false;
  // A partly written list is removed, so a failed write leaves no file behind.
  if (!good) unlink(ToUtf8(listFile).c_str());
  return good;
}

// The archive an archiver changes: a copy in a private directory beside
// the archive (the same file system, so that the copy replaces the
// archive in one rename). The directory goes when this does.
class CArchiveWorkCopy {
 public:
  // Removes the private directory together with any copy still in it, whether or not Commit
  // renamed the copy away.
  ~CArchiveWorkCopy() {
    if (!directory_.empty()) RemoveTree(PathFromBytes(directory_.c_str()));
  }

  // False after a message. For an archive that does not exist yet the
  // archiver makes it where it belongs: there is nothing to keep, and what
  // a failed run leaves there goes (Discard).
  bool Begin(const Westring& archive) {
    target_ = ToUtf8(archive).c_str();
    struct stat st;
    // Any lstat failure takes this path. copy_ stays empty, so Commit succeeds at once and the
    // archiver writes the real path.
    if (lstat(target_.c_str(), &st) != 0) {
      path_ = archive;
      absent_ = true;
      return true;
    }
    // A link stays a link: its target is what changes.
    char resolved[PATH_MAX];
    // The copy is taken from the resolved regular file, so the later rename replaces the link's
    // target and leaves the link in place.
    if (realpath(target_.c_str(), resolved) == nullptr || stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) {
      ShowCommandError(L"The archive is not a file that can be changed", archive);
      return false;
    }
    target_ = resolved;
    const size_t slash = target_.rfind('/');
    // Example: "/data/a.zip" gives "/data/.vk-XXXXXX"; mkdtemp replaces the X's with unique
    // characters and creates the directory with mode 0700.
    std::string pattern = target_.substr(0, slash + 1) + ".vk-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
      ShowCommandError(L"Unable to create temporary directory", PathFromBytes(target_.substr(0, slash + 1).c_str()));
      return false;
    }
    directory_ = pattern;
    // substr(slash) keeps the leading "/", so the copy is the directory, "/" and the archive's
    // file name.
    const std::string copy = directory_ + target_.substr(slash);
    // directory_ is already set, so a failed copy's directory is removed by the destructor; the
    // copy gets the archive's permission bits.
    if (!CopyFile(target_, copy, st.st_mode & 07777)) {
      ShowCommandError(L"The archive could not be copied to be changed", archive);
      return false;
    }
    copy_ = copy;
    path_ = PathFromBytes(copy.c_str());
    return true;
  }

  // The path the archiver is given.
  const Westring& Path() const { return path_; }

  // After every run succeeded: the copy takes the archive's place; an
  // archiver that removed the copy (its last member was deleted) removes
  // the archive.
  bool Commit() {
    // Nothing was copied (a new archive, or Begin never ran), so nothing needs replacing.
    if (copy_.empty()) return true;
    struct stat st;
    // The copy is gone because the archiver removed it, so the original is removed too; an
    // original that is already missing counts as success.
    if (lstat(copy_.c_str(), &st) != 0) return unlink(target_.c_str()) == 0 || errno == ENOENT;
    // Both paths lie in the same directory, so rename replaces the archive in one step.
    return rename(copy_.c_str(), target_.c_str()) == 0;
  }

  // After a failed run: a new archive the run began is removed.
  void Discard() {
    // Only a new archive is removed; an existing one was never written, and its copy goes with the
    // directory.
    if (absent_) unlink(target_.c_str());
  }

 private:
  static bool CopyFile(const std::string& from, const std::string& to, mode_t mode) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
      close(in);
      return false;
    }
    // Copies in 1 MiB reads; a short write continues from where it stopped.
    std::vector<char> buffer(1 << 20);
    bool good = true;
    for (;;) {
      const ssize_t got = read(in, buffer.data(), buffer.size());
      // An interrupted read is retried; 0 is end of file, and a negative count is a failure.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) good = false;
      if (got <= 0) break;
      for (ssize_t done = 0; done < got;) {
        const ssize_t n = write(out, buffer.data() + done, size_t(got - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          good = false;
          break;
        }
        done += n;
      }
      if (!good) break;
    }
    // The mode is set after writing because the file was created 0600.
    if (fchmod(out, mode) != 0) good = false;
    if (close(out) != 0) good = false;
    close(in);
    return good;
  }

  std::string target_;   // the archive's file, links resolved
  std::string directory_;
  std::string copy_;
  Westring path_;
  bool absent_ = false;
};

// After any of these words the next word begins a command, so it is a program.
bool IsCommandSeparator(const Westring& word) {
  return word.EqualsExact(L"&&") || word.EqualsExact(L"||") || word.EqualsExact(L"|") || word.EqualsExact(L";") ||
         word.EqualsExact(L"{") || word.EqualsExact(L"(");
}

}  // namespace

Westring MissingArchiverProgram(const Estring& templ) {
  // The template's first word is a program.
  bool programNext = true;
  for (const Westring& word : DirSpecWords(templ)) {
    if (IsCommandSeparator(word)) {
      programNext = true;
      continue;
    }
    // Closing brackets are skipped without changing whether a program comes next.
    if (word.EqualsExact(L"}") || word.EqualsExact(L")")) continue;
    if (!programNext) continue;
    programNext = false;
    // A word starting with "%", such as %a, is a placeholder and is not looked up.
    if (word[0] == L'%') continue;
    // Example: "tar -cf %a %f && gzip x" looks up tar and gzip and returns the first one not
    // found.
    if (FindProgram(word).IsEmpty()) return word;
  }
  return Westring();
}

void ReportArchiverFailure(int status, const wchar_t* message, const Westring& detail) {
  // Status 0 (success) and kArchiverReported (already explained) show nothing.
  if (status != 0 && status != kArchiverReported) ShowCommandError(message, detail);
}

int RunArchiverOn(const Estring& templ, const Westring& archivePath, const Westring& base,
                  const std::vector<TArchiverMember>& members, bool inList, const ArchiverDefinition& definition,
                  ArchiverMode mode, const Westring& directory, std::vector<int>* handled) {
  // handled is cleared first, so after every early return it names no member.
  if (handled) handled->clear();
  if (members.empty() || templ.IsEmpty()) return 0;
  // Without the program the shell would only say so on the terminal,
  // after the screen came back.
  const Westring missing = MissingArchiverProgram(templ);
  if (!missing.IsEmpty()) {
    ShowCommandError(L"The archiver program was not found", missing);
    return kArchiverReported;
  }
  CArchiveWorkCopy work;
  // Extraction never changes the archive, so no copy is made and work.Path() stays empty.
  if (mode != kArchiverExtract && !work.Begin(archivePath)) return kArchiverReported;
  // Also for one member: tar gets a name beginning with "-" through the list.
  const Westring listFile = TemporaryName();
  // After Begin, Path() is the private copy, or the archive itself when it did not exist;
  // extraction passes archivePath.
  const TArchiverPlan plan =
      PlanArchiverCommands(templ, work.Path().IsEmpty() ? archivePath : work.Path(), base, members, inList,
                           definition, mode, listFile);
  // The list file is created only when the plan put names in it.
  const bool wroteList = !plan.listText.IsEmpty();
  if (wroteList && !WriteListFile(listFile, plan.listText)) {
    ShowCommandError(L"Unable to write the list of names", listFile);
    return kArchiverReported;
  }
  int status = 0;
  for (const Westring& command : plan.commands) {
    status = RunArchiverCommand(command, directory);
    // The first failing command stops the ones after it.
    if (status != 0) break;
  }
  // The list file is removed whatever the status, before the archive is replaced or a new one
  // discarded.
  if (wroteList) unlink(ToUtf8(listFile).c_str());
  // A failed run removes a new archive the run began; an existing archive was never touched.
  if (status != 0 && mode != kArchiverExtract) work.Discard();
  if (status == 0 && mode != kArchiverExtract && !work.Commit()) {
    ShowCommandError(L"The changed archive could not take the old one's place", archivePath);
    return kArchiverReported;
  }
  // Reached after a failed run too, in which case handled still receives every name in the plan.
  if (handled) *handled = plan.named;
  return status;
}

TArchiverMember ArchiverMemberOf(const Panel& panel, const entry& e) {
  TArchiverMember m;
  m.name = Westring(e.name);
  m.directory = IsDirectoryEntry(e);
  // Outside an archive there is no stored form to look up, so dotSlash stays false.
  if (!panel.archive) return m;
  const ArchiveEntryStore& store = panel.archive->Store();
  // inner is the directory inside the archive that the panel shows.
  const Westring inner = panel.archive->InnerDirectory(panel.directory);
  const TArchiveEntry* member = nullptr;
  if (!m.directory) {
    member = store.Find(inner, m.name);
  } else {
    // A directory may have no member of its own; its first member tells
    // how the archive writes the path.
    const Westring path = inner.IsEmpty() ? m.name : inner + L"/" + m.name;
    member = store.Find(path, Westring());
    if (!member) {
      // Takes the first stored member at or after the path in the store's order. It counts only if
      // its directory is the path or lies below it, so "doc" does not match "docs".
      member = store.At(store.LowerBound(path.c_str(), L""));
      const Westring directory = member ? Westring(member->directory) : Westring();
      if (!directory.EqualsExact(path) && !directory.Left(path.Length() + 1).EqualsExact(path + L"/"))
        member = nullptr;
    }
  }
  // dotSlash comes from whichever member was found; if none was found it is false.
  m.dotSlash = member && member->leadingDotSlash;
  return m;
}

std::vector<TArchiverMember> PanelArchiverMembers(const Panel& panel, bool& tagged, std::vector<int>& indexes) {
  indexes = CommandEntries(panel);
  // tagged is true only when the panel has tags and the first command entry is itself tagged, so a
  // lone cursor entry gives false.
  tagged = panel.taggedCount > 0 && !indexes.empty() && panel.entries.At(indexes[0])->tagged;
  std::vector<TArchiverMember> members;
  members.reserve(indexes.size());
  for (int index : indexes) members.push_back(ArchiverMemberOf(panel, *panel.entries.At(index)));
  return members;
}

int RunArchiver(const Estring& templ, const Westring& archivePath, const Westring& base, Panel& panel,
                const ArchiverDefinition& definition, ArchiverMode mode, const Westring& directory) {
  bool tagged = false;
  std::vector<int> indexes;
  const std::vector<TArchiverMember> members = PanelArchiverMembers(panel, tagged, indexes);
  if (members.empty()) return 0;
  std::vector<int> handled;
  // tagged is passed as inList, so tagged entries use the list file whenever the mode has a
  // switch.
  const int status = RunArchiverOn(templ, archivePath, base, members, tagged, definition, mode, directory, &handled);
  if (tagged) {
    // RememberSelection is called before any tag is cleared.
    RememberSelection(panel);
    for (int i : handled) {
      // handled holds indexes into members, and indexes maps them back to panel entries.
      const int index = indexes[size_t(i)];
      SetEntryTag(panel, index, false);
      panel.entries.At(index)->tagMark = 1;
    }
  }
  return status;
}

bool SafeToExtract(const ArchiveEntryStore& store, const Westring& base, const std::vector<TArchiverMember>& members) {
  std::unordered_set<std::wstring> roots, links;
  // Roots are the selected full paths: base "a/" with name "b" gives "a/b".
  for (const TArchiverMember& m : members) roots.insert(std::wstring((base + m.name).c_str()));
  for (int i = 0; i < store.Count(); ++i) {
    const TArchiveEntry* e = store.At(i);
    if (e->attributes & kArchiveAttrSymlink) {
      std::wstring path = e->directory;
      // A member's full path is its directory joined to its name with "/"; an empty name gives the
      // directory alone.
      if (e->name[0]) path += (path.empty() ? L"" : L"/") + std::wstring(e->name);
      links.insert(path);
    }
  }
  for (int i = 0; i < store.Count(); ++i) {
    const TArchiveEntry* e = store.At(i);
    std::wstring path = e->directory;
    if (e->name[0]) path += (path.empty() ? L"" : L"/") + std::wstring(e->name);
    bool selected = roots.count(path) > 0, belowLink = false;
    // Each prefix ending just before a "/" is an ancestor, so "a/b/c" checks "a" and "a/b". A
    // member is selected if it or an ancestor is a root, and flagged if an ancestor is a link.
    for (size_t slash = path.find(L'/'); slash != std::wstring::npos; slash = path.find(L'/', slash + 1)) {
      const std::wstring ancestor = path.substr(0, slash);
      if (roots.count(ancestor)) selected = true;
      if (links.count(ancestor)) belowLink = true;
    }
    if (!selected) continue;
    // The first selected member that climbs out, or that lies below a link, ends the check with
    // its message.
    if (e->climbsOut) {
      ShowCommandError(L"A member's stored path leads out of the extraction directory", Westring(path.c_str()));
      return false;
    }
    if (belowLink) {
      ShowCommandError(L"A member lies below a symbolic link of the archive", Westring(path.c_str()));
      return false;
    }
  }
  return true;
}

const wchar_t kNestedUnchangeable[] = L"An archive inside another archive cannot be changed";

// Formats that hold a single compressed file.
bool IsSingleMemberFormat(int format) {
  return format == kArchiveGzip || format == kArchiveBzip2 || format == kArchiveXz || format == kArchiveZstd;
}

const ArchiverDefinition& ArchiverFor(int format) {
  static const ArchiverDefinition kNone;
  // An out-of-range format gets an empty default definition instead of an index into the settings'
  // array.
  if (format < 0 || format >= kArchiveFormatCount) return kNone;
  return g_settings.archivers[format];
}

Westring ArchiveFormatName(int format) {
  // An out-of-range format has an empty name.
  if (format < 0 || format >= kArchiveFormatCount) return Westring();
  return Wide(Estring(kArchiveFormatNames[format]));
}
