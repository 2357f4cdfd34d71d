/*
 * Chooses the syntax definition file and loads it for one file, showing the problems of the load
 * in a single message box. A set for the whole run remembers each problem already shown, keyed by
 * file, modification time, size, line and message, so the same damage is not shown again until the
 * file changes. Only problems not seen before reach the box; the first is shown in full, with a
 * count of the others.
 */
#include "editor/syntax_loader.h"

#include <sys/stat.h>

#include <set>
#include <string>
#include <tuple>

#include "core/error_text.h"
#include "core/utf8.h"
#include "settings/app_paths.h"
#include "ui/message_box.h"

namespace {

// An empty path means the search in SyntaxDefinitionFile is used.
Westring& ChosenFile() {
  static Westring path;
  return path;
}

// The problems shown already, by the version of the file they are in.
using ProblemKey = std::tuple<std::string, int64_t, int64_t, int, std::string>;
std::set<ProblemKey>& Reported() {
  static std::set<ProblemKey> reported;
  return reported;
}

bool Exists(const Westring& path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0;
}

// When stat fails, the time and size in the key stay 0. insert returns false for a key that is
// already present.
bool FirstReport(const TSyntaxProblem& problem) {
  struct stat st;
  ProblemKey key(ToUtf8(problem.file).c_str(), 0, 0, problem.line, ToUtf8(problem.message).c_str());
  if (stat(std::get<0>(key).c_str(), &st) == 0) {
    std::get<1>(key) = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    std::get<2>(key) = int64_t(st.st_size);
  }
  return Reported().insert(key).second;
}

void Show(const std::vector<TSyntaxProblem>& problems) {
  const TSyntaxProblem& first = problems.front();
  if (first.line == 0) {
    ErrorBox(first.error, first.file);
    return;
  }
  Westring message = first.message;
  if (first.error != 0) message = message + L": " + FromUtf8(ErrorText(first.error));
  if (problems.size() > 1) message = message + Westring(Estring::Printf("\n(and %d more)", int(problems.size() - 1)));
  const Westring detail = first.file + Westring(Estring::Printf(", line %d", first.line));
  MessageBox(Westring(L"Syntax Highlighting"), message, detail, kAnswersOk, kMessageError);
}

}  // namespace

void SetSyntaxDefinitionFile(const Westring& path) { ChosenFile() = path; }

Westring SyntaxDefinitionFile() {
  if (!ChosenFile().IsEmpty()) return ChosenFile();
  Westring user = UserDataDirectory() + L"/syntax.ini";
  if (Exists(user)) return user;
  const Westring shared = SharedDataDirectory(AbsoluteProgramPath(nullptr));
  // Without a shared directory the user path is returned even if it does not exist; Load treats a
  // missing file as no highlighting.
  if (shared.IsEmpty()) return user;
  return shared + L"/syntax.ini";
}

bool LoadSyntaxForFile(CSyntaxContext& context, const Westring& fileName) {
  const Westring definition = SyntaxDefinitionFile();
  std::vector<TSyntaxProblem> problems;
  const bool on = context.Load(definition, fileName, &problems);
  std::vector<TSyntaxProblem> fresh;
  for (const TSyntaxProblem& problem : problems)
    if (FirstReport(problem)) fresh.push_back(problem);
  if (!fresh.empty()) Show(fresh);
  return on;
}
