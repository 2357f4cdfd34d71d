#include "app/desktop_launch.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/pty_child.h"
#include "core/error_text.h"
#include "core/utf8.h"
#include "settings/environment.h"
#include "shell/program_lookup.h"
#include "ui/message_box.h"

namespace {

void Report(const wchar_t* message, const Westring& detail) {
  MessageBox(Westring(L"Error"), Westring(message), detail, kAnswersOk, kMessageError);
}

bool Exists(const Estring& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A string value of a desktop entry: the format's own escapes for the
// backslash and the control characters a line cannot hold.
void AppendEscaped(Estring& out, const Estring& value) {
  for (int i = 0; i < value.Length(); ++i) {
    const char c = value.c_str()[i];
    switch (c) {
      case '\\': out.Append("\\\\"); break;
      case '\n': out.Append("\\n"); break;
      case '\r': out.Append("\\r"); break;
      case '\t': out.Append("\\t"); break;
      default: out.Append(c); break;
    }
  }
}

// One argument of an Exec line: in double quotes, with the characters the
// format reserves inside quotes escaped by a backslash, and "%" doubled
// since it starts a field code.
Estring QuotedExecArgument(const Estring& argument) {
  Estring quoted("\"");
  for (int i = 0; i < argument.Length(); ++i) {
    const char c = argument.c_str()[i];
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.Append('\\');
    if (c == '%') quoted.Append('%');
    quoted.Append(c);
  }
  quoted.Append('"');
  return quoted;
}

}  // namespace

bool StartDetached(const Westring& program, const std::vector<Westring>& arguments) {
  std::vector<Estring> words{ToUtf8(program)};
  for (const Westring& argument : arguments) words.push_back(ToUtf8(argument));
  const ChildArguments child(words, ProcessEnvironment().Block());
  // A grandchild: the program outlives nothing of ours and leaves no
  // zombie, whoever reaps children here.
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ResetSignalsForExec();
    if (fork() != 0) _exit(0);
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    child.Exec(false);
    _exit(127);
  }
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return true;
}

void OpenManual(const Westring& address) {
  static const wchar_t* const kBrowsers[] = {L"x-www-browser", L"mozilla-firefox", L"epiphany"};
  for (const wchar_t* name : kBrowsers) {
    const Westring browser = FindProgram(Westring(name));
    if (browser.IsEmpty()) continue;
    if (!StartDetached(browser, {address}))
      Report(L"Cannot start the web browser", browser + L": " + FromUtf8(ErrorText(errno)));
    return;
  }
  Report(L"No web browser found to show the manual", Westring(L"x-www-browser, mozilla-firefox, epiphany"));
}

void OpenInFileManager(const Westring& directory) {
  const Westring opener = FindProgram(Westring(L"xdg-open"));
  if (opener.IsEmpty()) {
    Report(L"No desktop file manager: xdg-open is not installed", directory);
    return;
  }
  if (!StartDetached(opener, {directory}))
    Report(L"Cannot start xdg-open", FromUtf8(ErrorText(errno)));
}

Westring DesktopDirectory() {
  const char* home = getenv("HOME");
  const Estring homeDir(home && *home ? home : "/");
  const char* configHome = getenv("XDG_CONFIG_HOME");
  const Estring config = configHome && *configHome ? Estring(configHome) : homeDir + "/.config";
  if (FILE* f = fopen((config + "/user-dirs.dirs").c_str(), "r")) {
    char line[4096];
    Estring found;
    while (fgets(line, sizeof line, f)) {
      // XDG_DESKTOP_DIR="$HOME/Desktop": a quoted path, "$HOME/" first or
      // absolute.
      Estring text(line);
      text.Trim();
      const char prefix[] = "XDG_DESKTOP_DIR=\"";
      if (text.Left(int(sizeof prefix - 1)).CompareExact(prefix) != 0 || text.Length() < int(sizeof prefix)) continue;
      Estring value = text.Mid(int(sizeof prefix - 1), text.Length() - int(sizeof prefix));
      if (value.Left(6).CompareExact("$HOME/") == 0) value = homeDir + value.Mid(5, value.Length() - 5);
      if (value.Length() > 0 && value.c_str()[0] == '/') found = value;
    }
    fclose(f);
    if (!found.IsEmpty()) return PathFromBytes(found);
  }
  return PathFromBytes(homeDir + (homeDir.Right(1).CompareExact("/") == 0 ? "Desktop" : "/Desktop"));
}

Estring DesktopLauncherText(const Westring& name, const Westring& path) {
  Estring text("[Desktop Entry]\nType=Application\nVersion=1.0\nName=");
  AppendEscaped(text, ToUtf8(name));
  text.Append("\nExec=");
  AppendEscaped(text, QuotedExecArgument(ToUtf8(path)));
  text.Append("\nPath=");
  AppendEscaped(text, ToUtf8(path.DirectoryPart()));
  text.Append("\nTerminal=false\n");
  return text;
}

int WriteDesktopLaunchers(const Westring& directory, const std::vector<Westring>& programs) {
  const Estring dir = ToUtf8(directory);
  mkdir(dir.c_str(), 0755);
  int written = 0;
  for (const Westring& program : programs) {
    Westring name = program.FileNamePart();
    // A name cannot hold "/"; a line end in it would make another file name
    // than the one the user sees.
    const Estring target = dir + "/" + ToUtf8(name) + ".desktop";
    if (Exists(target)) {
      Report(L"A launcher of that name exists already", PathFromBytes(target));
      continue;
    }
    // The process's own temporary name, made anew: another program's file
    // of that name is never opened.
    const Estring temporary = dir + Estring::Printf("/.vk-launcher-%d.tmp", int(getpid()));
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    const Estring text = DesktopLauncherText(name, program);
    bool ok = fd >= 0;
    if (ok) ok = write(fd, text.c_str(), size_t(text.Length())) == text.Length();
    int error = errno;
    if (fd >= 0 && close(fd) != 0 && ok) {
      ok = false;
      error = errno;
    }
    // link() refuses an existing name, so a launcher made meanwhile stays.
    if (ok && link(temporary.c_str(), target.c_str()) != 0) {
      ok = false;
      error = errno;
    }
    if (fd >= 0) unlink(temporary.c_str());
    if (!ok) {
      Report(L"Cannot write the launcher", PathFromBytes(target) + L": " + FromUtf8(ErrorText(error)));
      break;
    }
    ++written;
  }
  return written;
}
