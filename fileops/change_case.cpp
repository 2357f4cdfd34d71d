/*
 * ChangeCase takes the panel's command entries, fills CaseSettings from the stored CaseMod letters
 * and flags, and lets CChangeCaseDlg edit them. It stores them back, then passes every entry to
 * one CaseChanger. CaseChanger::Process renames an entry whose converted name differs. For a real
 * directory with Recurse on, Process calls Walk, which lists the children with ListChildren and
 * feeds each one back into Process, so the recursion runs through that pair on the call stack. The
 * first Walk opens CaseProgress's window, and later ones only rewrite its second line. A -1 from
 * any level, including Escape or cancellation, unwinds every level and ends the loop over panel
 * entries.
 */
#include "fileops/change_case.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "console/operation_state.h"
#include "core/case_table.h"
#include "core/utf8.h"
#include "fileops/copy.h"
#include "fileops/file_error.h"
#include "panels/panel.h"
#include "settings/settings.h"
#include "ui/check_box.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/win.h"

namespace {

// A character counts as a letter only when the case table maps it to some other character, so
// digits, symbols and caseless characters are never letters here.
bool IsLetter(wchar_t c) { return CaseToUpper(c) != c || CaseToLower(c) != c; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The two choices hold CaseChoice values 0..3 and are also used as indexes into the dialog's
// button arrays, so they must stay in that range.
struct CaseSettings {
  int nameChoice;
  int extensionChoice;
  bool recurse;
  bool directories;
  bool files;
};

// " Changing file case ", shown while directories are walked.
class CaseProgress {
 public:
  void Show(const Westring& directory) {
    // The window is made on the first Show only, so it appears once per CaseChanger and goes when
    // the changer is destroyed; without recursion it never appears.
    if (!window_) {
      window_ = std::make_unique<Win>(60, 5, Colour(kColourMessages), Westring(L" Changing file case "), kQuarterUp);
      window_->Show();
      window_->WriteCentred(0, Westring(L"Processing files in"));
    }
    // Clearing first keeps the tail of a longer earlier path from staying on screen.
    window_->ClearLine(1);
    window_->WriteCentred(1, ShortenMiddle(directory, window_->ClientWidth() - 2));
  }

 private:
  std::unique_ptr<Win> window_;
};

struct Child {
  Westring name;
  bool directory;  // shown as one: a directory or a link to one
  bool enter;      // a real directory, not a link to one
};

// Returns an empty list when the directory cannot be opened, so an unreadable directory is passed
// over without a message.
std::vector<Child> ListChildren(const Westring& directory) {
  std::vector<Child> children;
  const Estring bytes = ToUtf8(directory);
  DIR* dir = opendir(bytes.c_str());
  if (!dir) return children;
  while (const dirent* d = readdir(dir)) {
    const char* name = d->d_name;
    // Skips "." and ".." so the walk never renames or re-enters the directory itself or its
    // parent.
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    const std::string path = std::string(bytes.c_str()) + "/" + name;
    struct stat st;
    bool real = d->d_type == DT_DIR;
    // With no type from readdir, lstat decides, and a link is never counted as a real directory.
    if (d->d_type == DT_UNKNOWN) real = lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    bool shown = real;
    // Links, and unknown types that are not real directories, are followed with stat: a link to a
    // directory is shown as a directory but not entered, and a dangling link is neither.
    if (!real && (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN))
      shown = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    children.push_back({PathFromBytes(name), shown, real});
  }
  closedir(dir);
  return children;
}

class CaseChanger {
 public:
  explicit CaseChanger(const CaseSettings& settings) : settings_(settings) {}

  // 0 done or skipped, -1 stop; newName is the entry's name afterwards.
  // isDirectory decides by the Change directories and Change files boxes;
  // enter: a real directory, walked with Recurse.
  int Process(const Westring& directory, const Westring& name, bool isDirectory, bool enter, Westring& newName) {
    // newName starts as the old name, so a skipped, unchanged or declined rename leaves the caller
    // pointing at the entry as it still is.
    newName = name;
    const bool take = isDirectory ? settings_.directories : settings_.files;
    if (take) {
      const Westring changed = ChangeNameCase(name, settings_.nameChoice, settings_.extensionChoice);
      // A name already in the wanted form is not renamed.
      if (!changed.EqualsExact(name)) {
        const int outcome = Rename(JoinDirectory(directory, name), JoinDirectory(directory, changed));
        if (outcome < 0) return -1;
        // An outcome of 1 (the error was reported and not retried) keeps the old name, and the
        // walk still goes into the directory under that name.
        if (outcome == 0) newName = changed;
      }
    }
    // The walk enters by the name after the rename, since the old path may no longer exist.
    if (enter && settings_.recurse) return Walk(JoinDirectory(directory, newName));
    return 0;
  }

 private:
  // 0 renamed, 1 left as it was, -1 stop.
  int Rename(const Westring& from, const Westring& to) {
    // Retries as long as ReportFileError returns true; when it declines, a negative error stops
    // everything and a positive one skips only this entry.
    for (;;) {
      int error = RenameEntry(from, to);
      if (error == 0) return 0;
      if (!ReportFileError(error, from, to)) return error < 0 ? -1 : 1;
    }
  }

  int Walk(const Westring& directory) {
    progress_.Show(directory);
    // All children are listed before any is renamed, so renames do not disturb the directory
    // reading.
    for (const Child& child : ListChildren(directory)) {
      // Tested before each child, so a cancel takes effect between renames rather than inside one.
      if (EscapePressed() || OperationCancelled()) return -1;
      // Children's new names are not needed: only top entries set the panel cursor.
      Westring ignored;
      if (Process(directory, child.name, child.directory, child.enter, ignored) < 0) return -1;
    }
    return 0;
  }

  CaseSettings settings_;
  CaseProgress progress_;
};

class CChangeCaseDlg : public Dialog {
 public:
  // Radio buttons and check boxes are bound straight to the caller's settings, so Cancel still
  // leaves them edited; ChangeCase then simply does not use or store them.
  CChangeCaseDlg(const Westring& what, CaseSettings& settings)
      : Dialog(36, 17, Colour(kColourMessages), Westring(L"Change case of"), kQuarterUp), settings_(settings) {
    const Westring shown = ShortenMiddle(what, ClientWidth() - 2);
    Add<StaticText>((ClientWidth() - shown.Length()) / 2, 1, shown);
    static const wchar_t* const kChoices[] = {L"Lower", L"Upper", L"Mixed", L"None"};
    Add<StaticText>(2, 4, Westring(L"Name"));
    Add<StaticText>(15, 4, Westring(L"Extension"));
    // Button indexes are kept so that a choice number finds its button; button 0 of each group is
    // its leader, which Choose compares against.
    for (int i = 0; i < 4; ++i)
      nameButtons_[i] =
          Add<RadioButton>(2, 5 + i, i == 0 ? kNewGroup : kSameGroup, Westring(kChoices[i]), &settings_.nameChoice, i)
              ->Index();
    for (int i = 0; i < 4; ++i)
      extensionButtons_[i] = Add<RadioButton>(15, 5 + i, i == 0 ? kNewGroup : kSameGroup, Westring(kChoices[i]),
                                              &settings_.extensionChoice, i)
                                 ->Index();
    Add<CheckBox>(2, 10, kNewGroup, Westring(L"Recurse into directories"), &settings_.recurse);
    Add<CheckBox>(2, 11, kNewGroup, Westring(L"Change directories"), &settings_.directories);
    Add<CheckBox>(2, 12, kNewGroup, Westring(L"Change files"), &settings_.files);
    static const TButtonDef kButtons[] = {{13, L"_OK"}, {27, L"Cancel"}, {0, nullptr}};
    AddButtons(-1, 14, kNewGroup, kButtons);
    // Each of l, u, m and n, in either case, ends Run with its key code, which Ask turns into a
    // choice.
    for (const wchar_t* letter = L"lumnLUMN"; *letter; ++letter) AddExitKey(KeyCode(*letter));
    SetFocus(nameButtons_[settings_.nameChoice]);
  }

  // Loops until OK (13) or Cancel (27); any other result is one of the exit letters, applied by
  // Choose before the dialog runs again.
  bool Ask() {
    for (;;) {
      const int result = Run();
      if (result == 27) return false;
      if (result == 13) return true;
      Choose(CaseChoiceFromLetter(wchar_t(result)));
    }
  }

 private:
  // A letter chooses in the group that has the focus, else in Name.
  void Choose(int choice) {
    // Focus in the extension group makes the letter apply there; focus anywhere else applies it to
    // Name.
    const bool extension = Element(Focus())->GroupLeader() == extensionButtons_[0];
    const int* buttons = extension ? extensionButtons_ : nameButtons_;
    // With the focus already inside the group, moving the focus is enough; otherwise the bound
    // value is set directly and the dialog redrawn.
    if (Element(Focus())->GroupLeader() == buttons[0]) {
      SetFocus(buttons[choice]);
      return;
    }
    (extension ? settings_.extensionChoice : settings_.nameChoice) = choice;
    // Tab into the group lands on the choice and so keeps it.
    Element(buttons[0])->SetLastFocused(buttons[choice]);
    Redraw();
  }

  CaseSettings& settings_;
  int nameButtons_[4];
  int extensionButtons_[4];
};

}  // namespace

int CaseChoiceFromLetter(wchar_t letter) noexcept {
  // Compared after lower casing, so "L" and "l" both give Lower.
  switch (CaseToLower(letter)) {
    case L'l':
      return kCaseLower;
    case L'u':
      return kCaseUpper;
    case L'm':
      return kCaseMixed;
    default:
      return kCaseNone;
  }
}

wchar_t CaseChoiceLetter(int choice) noexcept {
  static const wchar_t kLetters[] = {L'l', L'u', L'm', L'n'};
  // An out-of-range choice gives "n", so the stored CaseMod only ever holds these four letters.
  return choice >= 0 && choice < 4 ? kLetters[choice] : L'n';
}

Westring MixedCase(const Westring& text) {
  Westring out = text;
  // Each test looks at the original text, not at out, so an earlier change cannot alter the next
  // decision; "hello-world" gives "Hello-World" because "-" starts a new word.
  for (int i = 0; i < out.Length(); ++i) {
    const wchar_t c = out[i];
    if (!IsLetter(c)) continue;
    // Index 0 behaves as if after a space, so a leading letter always starts a word.
    const wchar_t before = i > 0 ? text[i - 1] : L' ';
    const bool startsWord = !IsLetter(before) && !IsDigit(before) && before != L'\'';
    out.SetAt(i, startsWord ? CaseToUpper(c) : CaseToLower(c));
  }
  return out;
}

Westring ConvertCase(const Westring& text, int choice) {
  Westring out = text;
  switch (choice) {
    case kCaseLower:
      return out.ToLower();
    case kCaseUpper:
      return out.ToUpper();
    case kCaseMixed:
      return MixedCase(text);
    // None, and any unknown choice, return the text unchanged.
    default:
      return out;
  }
}

Westring ChangeNameCase(const Westring& name, int nameChoice, int extensionChoice) {
  // Splits only at the last dot: "Archive.Tar.GZ" with Lower for the name and Upper for the
  // extension gives "archive.tar.GZ".
  const int dot = name.FindLast(L'.');
  if (dot <= 0) return ConvertCase(name, nameChoice);
  return ConvertCase(name.Left(dot), nameChoice) + L"." + ConvertCase(name.Mid(dot + 1), extensionChoice);
}

PanelCommandResult ChangeCase(Panel& panel) {
  PanelCommandResult result;
  const std::vector<int> indexes = CommandEntries(panel);
  // Inside an archive, or with no entries, the default result comes back and nothing is asked.
  if (indexes.empty() || panel.archive) return result;

  const Estring& mod = g_settings.caseMod;
  // A missing CaseMod letter defaults to None.
  CaseSettings settings{CaseChoiceFromLetter(mod.Length() > 0 ? wchar_t(mod[0]) : L'n'),
                        CaseChoiceFromLetter(mod.Length() > 1 ? wchar_t(mod[1]) : L'n'), g_settings.caseModRecurse,
                        g_settings.caseModDirs, g_settings.caseModFiles};
  const int count = int(indexes.size());
  // A single untagged entry is shown by name; otherwise a count, so 3 entries give "3 files" and
  // one tagged entry "1 file".
  const Westring what = count == 1 && panel.taggedCount == 0
                            ? Westring(panel.entries.At(indexes[0])->name)
                            : FromUtf8(Estring::Printf("%d file%s", count, count > 1 ? "s" : ""));
  {
    // The braces destroy the dialog before any rename starts.
    CChangeCaseDlg dialog(what, settings);
    if (!dialog.Ask()) return result;
  }
  const wchar_t letters[] = {CaseChoiceLetter(settings.nameChoice), CaseChoiceLetter(settings.extensionChoice), 0};
  // Stored as two letters, e.g. Lower name and Upper extension give "lu".
  g_settings.caseMod = ToUtf8(Westring(letters));
  g_settings.caseModRecurse = settings.recurse;
  g_settings.caseModDirs = settings.directories;
  g_settings.caseModFiles = settings.files;

  result.ran = true;
  OperationScope scope;
  CaseChanger changer(settings);
  for (int index : indexes) {
    const entry& e = *panel.entries.At(index);
    // Links to directories are renamed but never walked into.
    const bool enter = IsDirectoryEntry(e) && !(e.attributes & kAttrSymlink);
    Westring newName;
    const int outcome = changer.Process(panel.directory, Westring(e.name), IsDirectoryEntry(e), enter, newName);
    // For a lone entry the cursor follows its new name, or its old one when the rename did not
    // happen.
    if (count == 1) result.cursorPath = JoinDirectory(panel.directory, newName);
    // Only -1 stops the remaining entries; a skipped or failed entry does not.
    if (outcome < 0) break;
  }
  return result;
}
