/*
 * Creates symbolic links from a panel's entries into a destination the user edits in a dialog.
 * MakeLinks collects the entries and runs CLinkDlg in a loop, where some exit keys only refill the
 * field and run the dialog again. It then expands and normalises the destination and calls
 * MakeOneLink for each entry. MakeOneLink builds relative content through RelativeLinkText after
 * resolving both parent directories with realpath. It retries symlink for as long as the
 * file-error question asks it to.
 */
#include "shell/symlink.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/utf8.h"
#include "fileops/copy_dialog.h"
#include "fileops/file_error.h"
#include "fileops/panel_command.h"
#include "panels/panel.h"
#include "panels/path_parts.h"
#include "panels/selection.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "ui/check_box.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

constexpr int kWidth = 76;
constexpr int kHeight = 9;
constexpr int kFieldWidth = 72;
constexpr int kMaxDestination = 512;
constexpr int kPromptNameWidth = 45;
constexpr KeyCode kAltBackslash = 0x1002B, kAltD = 0x10020;

// path with its symbolic links resolved when it exists; as it is otherwise.
Westring Resolved(const Westring& path) {
  char buffer[PATH_MAX];
  // realpath fails when the path does not exist, and then the path comes back unresolved rather
  // than empty.
  if (realpath(ToUtf8(path).c_str(), buffer)) return PathFromBytes(buffer);
  return path;
}

bool IsExistingDirectory(const Westring& path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The destination dialog: the field, the check box and the buttons; the
// keys that fill the field are handled by the loop of MakeLinks.
class CLinkDlg : public Dialog {
 public:
  CLinkDlg(const Westring& prompt, Westring* destination, bool* relative)
      : Dialog(kWidth, kHeight, Colour(kColourMessages), Westring(), kQuarterUp) {
    Add<StaticText>(1, 1, prompt);
    field_ = Add<StringField>(1, 2, kNewGroup, destination, kFieldWidth, kMaxDestination);
    Add<CheckBox>(1, 4, kNewGroup, Westring(L"Relative Link"), relative);
    static const TButtonDef kButtons[] = {
        {13, L"_OK"}, {27, L"Cancel"}, {int(KC_F10), L"F10-Tree"}, {int(kAltBackslash), L"Dir Hist"}, {0, nullptr}};
    AddButtons(-1, -1, kNewGroup, kButtons);
    // These keys end Run, so MakeLinks can act on them and reopen the dialog with the field's text
    // kept.
    for (KeyCode key : {KC_F10, kAltBackslash, KC_F5, KC_F6, kAltD}) AddExitKey(key);
    SetFocus(field_->Index());
  }
  StringField* Field() const { return field_; }

 private:
  StringField* field_;
};

}  // namespace

Westring RelativeLinkText(const Westring& linkDirectory, const Westring& target) {
  const CPathParts from(linkDirectory);
  const CPathParts to(target);
  // Example: from /a/b/c to /a/d/f one component is shared, which gives ../../d/f.
  const int common = from.CommonCount(to);
  Westring text;
  for (int i = common; i < from.Count(); ++i) {
    if (!text.IsEmpty()) text += L'/';
    text += L"..";
  }
  for (int i = common; i < to.Count(); ++i) {
    if (!text.IsEmpty()) text += L'/';
    text += *to.At(i);
  }
  // Equal paths leave nothing to add, so the link names its own directory.
  return text.IsEmpty() ? Westring(L".") : text;
}

bool MakeOneLink(const Westring& linkName, const Westring& target, bool relative) {
  Westring content = target;
  if (relative) {
    const Westring linkDirectory = Resolved(ParentDirectory(linkName));
    // The target itself may be a link, which the new link is to name as
    // it is: only its directory is resolved.
    const Westring targetPath = JoinDirectory(Resolved(ParentDirectory(target)), LastComponent(target));
    content = RelativeLinkText(linkDirectory, targetPath);
  }
  const Estring contentBytes = ToUtf8(content);
  const Estring linkBytes = ToUtf8(linkName);
  // On failure only the answer to ReportFileError decides between another try and returning false.
  for (;;) {
    if (symlink(contentBytes.c_str(), linkBytes.c_str()) == 0) return true;
    // errno is copied at once, before the error question can change it.
    int code = errno;
    if (!ReportFileError(code, linkName)) return false;
  }
}

Westring LinkPrompt(int count, const Westring& name) {
  if (count == 1) return Westring(L"Make symbolic link to \"") + ShortenMiddle(name, kPromptNameWidth) + L"\" as";
  const char* plural = count > 1 ? "s" : "";
  return FromUtf8(Estring::Printf("Make symbolic link%s to %d file%s in", plural, count, plural));
}

bool MakeLinks(Panel& panel, const Westring& otherDirectory) {
  // Members of an archive are no files to point at.
  if (panel.archive) return false;
  const std::vector<int> indexes = CommandEntries(panel);
  // No entries to link means no dialog at all.
  if (indexes.empty()) return false;
  const int count = int(indexes.size());
  const Westring firstName(panel.entries.At(indexes[0])->name);

  // One file starts from a full link name in the other directory; several start from the directory
  // alone.
  Westring destination = count == 1 ? JoinDirectory(otherDirectory, firstName) : otherDirectory;
  bool relative = g_settings.relativeLinks;
  CLinkDlg dialog(LinkPrompt(count, firstName), &destination, &relative);
  StringField& field = *dialog.Field();
  Westring linkTarget;
  for (;;) {
    const int result = dialog.Run();
    // Cancel and a result of 0 both leave without saving the check box or making links.
    if (result == 27 || result == 0) return false;
    if (result == int(KC_F5) || result == int(KC_F6) || result == int(kAltD)) {
      // These keys only rewrite the field's form and run the dialog again.
      field.SetText(SwitchDestinationForm(field.Text(), otherDirectory));
      dialog.SetFocus(field.Index());
      continue;
    }
    if (result == int(KC_F10) || result == int(kAltBackslash)) {
      const auto& choose =
          result == int(KC_F10) ? g_copyDialogChoosers.chooseFromTree : g_copyDialogChoosers.chooseFromHistory;
      Westring directory;
      // A chosen directory is where the links go: the trailing '/' says so
      // for one file too.
      if (choose && choose(directory)) field.SetText(JoinDirectory(directory, Westring()));
      dialog.SetFocus(field.Index());
      continue;
    }
    // Stores the field and the check box into destination and relative before they are read below.
    dialog.CommitAll();
    // Expansion comes before NormalisePath, so a relative result is then taken from the panel's
    // directory.
    const Westring text = PathFromBytes(ExpandPath(ToUtf8(destination), ProcessEnvironment()));
    linkTarget = NormalisePath(panel.directory, text);
    if (count > 1 && !IsExistingDirectory(linkTarget)) {
      MessageBox(Westring(L"Error"), Westring(L"Destination must be a valid directory"), text, kAnswersOk,
                 kMessageError);
      dialog.SetFocus(field.Index());
      continue;
    }
    // The trailing '/' is checked on the expanded text rather than on linkTarget: with "links/"
    // and file x, the link becomes links/x.
    if (count == 1 && !text.IsEmpty() && text[text.Length() - 1] == L'/')
      linkTarget = JoinDirectory(linkTarget, firstName);
    break;
  }
  // Saved only once the dialog is accepted.
  g_settings.relativeLinks = relative;
  dialog.Hide();

  if (count == 1) {
    MakeOneLink(linkTarget, JoinDirectory(panel.directory, firstName), relative);
    return true;
  }
  for (int index : indexes) {
    const Westring name(panel.entries.At(index)->name);
    // Stops at the first failure the user does not retry; earlier entries lose their tags and
    // later ones keep them.
    if (!MakeOneLink(JoinDirectory(linkTarget, name), JoinDirectory(panel.directory, name), relative)) break;
    SetEntryTag(panel, index, false);
  }
  return true;
}
