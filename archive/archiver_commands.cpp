#include "archive/archiver_commands.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "archive/archive_level.h"
#include "console/console.h"
#include "console/pty_child.h"
#include "core/utf8.h"
#include "fileops/panel_command.h"
#include "panels/panel.h"
#include "panels/selection.h"
#include "settings/settings.h"
#include "shell/command_run.h"
#include "shell/program_lookup.h"
#include "shell/shell_quote.h"

namespace {

ArchiverRunner& Runner() {
  static ArchiverRunner runner;
  return runner;
}

// Without a console (a batch caller) the command still runs, its output
// going wherever the program's goes; it reads nothing.
int RunPlain(const Westring& command) {
  const Estring text = ToUtf8(command);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    ResetSignalsForExec();
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    execl("/bin/sh", "sh", "-c", text.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunArchiverOnTerminal(const Westring& command, const Westring& directory) {
  // The caller's working directory comes back: the archiver may run in a
  // temporary directory that is removed afterwards.
  const int saved = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!directory.IsEmpty() && chdir(ToUtf8(directory).c_str()) != 0) {
    if (saved >= 0) close(saved);
    return -1;
  }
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
  return program.FileNamePart().EqualsExact(L"tar");
}

Westring EscapePatternCharacters(const Westring& text) {
  Westring escaped;
  for (int i = 0; i < text.Length(); ++i) {
    const wchar_t c = text[i];
    if (c == L'?' || c == L'*' || c == L'[' || c == L'!' || c == L'\\') escaped.Append(L'\\');
    escaped.Append(c);
  }
  return escaped;
}

// GNU tar reads backslash escapes in member names, on the command line
// and in list files.
Westring DoubleBackslashes(const Westring& text) {
  Westring doubled = text;
  doubled.ReplaceAll(Westring(L"\\"), Westring(L"\\\\"));
  return doubled;
}

// The blank-separated words of a directory pattern (ExtractDirSpec, CompressDirSpec).
std::vector<Westring> DirSpecWords(const Estring& dirSpec) {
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

struct Builder {
  Westring program;  // resolved and quoted
  Westring rest;
  Westring quotedArchive;

  Westring Command(const Westring& fileList) const {
    Westring line = program;
    bool sawArchive = false, sawFiles = false;
    for (int i = 0; i < rest.Length(); ++i) {
      if (rest[i] == L'%' && i + 1 < rest.Length() && (rest[i + 1] == L'a' || rest[i + 1] == L'f')) {
        const bool archive = rest[i + 1] == L'a';
        line += archive ? quotedArchive : fileList;
        (archive ? sawArchive : sawFiles) = true;
        ++i;
        continue;
      }
      line.Append(rest[i]);
    }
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
  if (members.empty() || templ.IsEmpty()) return plan;
  Builder builder;
  Westring word;
  SplitTemplate(Wide(templ), word, builder.rest);
  const Westring found = FindProgram(word);
  builder.program = found.IsEmpty() ? word : ShellQuote(found);
  builder.quotedArchive = ShellQuote(archivePath);

  const bool literal = TakesLiteralNames(definition, word);
  const Estring& dirSpec = mode == kArchiverCompress ? definition.compressDirSpec : definition.extractDirSpec;
  const Estring& listSwitch =
      mode == kArchiverExtract ? definition.extractListfileSwitch : definition.compressListfileSwitch;
  const std::vector<Westring> dirSpecWords = DirSpecWords(dirSpec);

  auto path = [&](const TArchiverMember& m) {
    Westring p = base + m.name;
    if (literal)
      p = DoubleBackslashes(p);
    else if (mode != kArchiverCompress)
      p = EscapePatternCharacters(p);
    if (m.dotSlash) p = Westring(L"./") + p;
    return p;
  };
  auto commandItem = [&](const TArchiverMember& m) {
    const Westring p = path(m);
    if (!m.directory || dirSpecWords.empty()) return ShellQuote(p);
    Westring item;
    for (const Westring& w : dirSpecWords) {
      if (!item.IsEmpty()) item.Append(L' ');
      item += ShellQuote(FillDirSpec(w, p));
    }
    return item;
  };
  auto listItem = [&](const TArchiverMember& m) {
    const Westring p = path(m);
    if (!m.directory || dirSpecWords.empty()) return p;
    Westring item;
    for (const Westring& w : dirSpecWords) {
      if (!item.IsEmpty()) item.Append(L'\n');
      item += FillDirSpec(w, p);
    }
    return item;
  };

  if (!inList) {
    plan.commands.push_back(builder.Command(commandItem(members[0])));
    plan.named.push_back(0);
    return plan;
  }
  if (!listSwitch.IsEmpty()) {
    for (int i = 0; i < int(members.size()); ++i) {
      const Westring whole = base + members[size_t(i)].name;
      if (whole.FindFirst(L'\n') >= 0 || whole.FindFirst(L'\r') >= 0) {
        plan.unlistable.push_back(i);
        continue;
      }
      plan.listText += ToUtf8(listItem(members[size_t(i)]));
      plan.listText += "\n";
      plan.named.push_back(i);
    }
    if (!plan.named.empty()) plan.commands.push_back(builder.Command(Wide(listSwitch) + ShellQuote(listFile)));
    return plan;
  }
  const int fixedLength = templ.Length() + builder.quotedArchive.Length();
  Westring list;
  for (int i = 0; i < int(members.size()); ++i) {
    const Westring item = commandItem(members[size_t(i)]);
    if (!list.IsEmpty() && fixedLength + list.Length() + 1 + item.Length() > kArchiverCommandLimit) {
      plan.commands.push_back(builder.Command(list));
      list.Clear();
    }
    if (!list.IsEmpty()) list.Append(L' ');
    list += item;
    plan.named.push_back(i);
  }
  if (!list.IsEmpty()) plan.commands.push_back(builder.Command(list));
  return plan;
}

ArchiverRunner SetArchiverRunner(ArchiverRunner runner) {
  ArchiverRunner previous = std::move(Runner());
  Runner() = std::move(runner);
  return previous;
}

int RunArchiverCommand(const Westring& command, const Westring& directory) {
  if (Runner()) return Runner()(command, directory);
  return RunArchiverOnTerminal(command, directory);
}

int RunArchiverOn(const Estring& templ, const Westring& archivePath, const Westring& base,
                  const std::vector<TArchiverMember>& members, bool inList, const ArchiverDefinition& definition,
                  ArchiverMode mode, const Westring& directory, std::vector<int>* handled) {
  const Westring listFile = inList ? TemporaryName() : Westring();
  const TArchiverPlan plan =
      PlanArchiverCommands(templ, archivePath, base, members, inList, definition, mode, listFile);
  for (int index : plan.unlistable)
    ShowCommandError(L"A name with a line break cannot go into a list file; it was left out",
                     members[size_t(index)].name);
  bool wroteList = false;
  if (!plan.listText.IsEmpty()) {
    const int fd = open(ToUtf8(listFile).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    wroteList = true;
    const char* data = plan.listText.c_str();
    ssize_t left = plan.listText.Length();
    bool good = true;
    while (left > 0) {
      const ssize_t n = write(fd, data, size_t(left));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        good = false;
        break;
      }
      data += n;
      left -= n;
    }
    if (close(fd) != 0) good = false;
    if (!good) {
      unlink(ToUtf8(listFile).c_str());
      return -1;
    }
  }
  int status = 0;
  for (const Westring& command : plan.commands) {
    status = RunArchiverCommand(command, directory);
    if (status != 0) break;
  }
  if (wroteList) unlink(ToUtf8(listFile).c_str());
  if (handled) *handled = plan.named;
  return status;
}

TArchiverMember ArchiverMemberOf(const Panel& panel, const entry& e) {
  TArchiverMember m;
  m.name = Westring(e.name);
  m.directory = IsDirectoryEntry(e);
  if (!panel.archive) return m;
  const ArchiveEntryStore& store = panel.archive->Store();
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
      member = store.At(store.LowerBound(path.c_str(), L""));
      const Westring directory = member ? Westring(member->directory) : Westring();
      if (!directory.EqualsExact(path) && !directory.Left(path.Length() + 1).EqualsExact(path + L"/"))
        member = nullptr;
    }
  }
  m.dotSlash = member && member->leadingDotSlash;
  return m;
}

std::vector<TArchiverMember> PanelArchiverMembers(const Panel& panel, bool& tagged, std::vector<int>& indexes) {
  indexes = CommandEntries(panel);
  tagged = panel.taggedCount > 0 && !indexes.empty() && panel.entries.At(indexes[0])->tagged;
  std::vector<TArchiverMember> members;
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
  const int status = RunArchiverOn(templ, archivePath, base, members, tagged, definition, mode, directory, &handled);
  if (tagged) {
    RememberSelection(panel);
    for (int i : handled) {
      const int index = indexes[size_t(i)];
      SetEntryTag(panel, index, false);
      panel.entries.At(index)->tagMark = 1;
    }
  }
  return status;
}

const ArchiverDefinition& ArchiverFor(int format) {
  static const ArchiverDefinition kNone;
  if (format < 0 || format >= kArchiveFormatCount) return kNone;
  return g_settings.archivers[format];
}

Westring ArchiveFormatName(int format) {
  if (format < 0 || format >= kArchiveFormatCount) return Westring();
  return Wide(Estring(kArchiveFormatNames[format]));
}
