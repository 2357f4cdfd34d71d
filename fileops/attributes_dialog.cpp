/*
 * Shows a grid of permission boxes and owner and group fields for the panel's command entries,
 * then applies them with chown and chmod. With one entry the boxes are two-state and start from
 * that file's mode, taken from stat or from the panel's entry when stat fails. With tagged entries
 * they are three-state and start unchanged, so each box touches only its own bit. Apply runs the
 * dialog in a loop: grid keys come back as exit keys for HandleGridKey, OK goes through
 * ResolveOwner and then ChangeEntries, and ChangeAttributes reports whether anything changed.
 */
#include "fileops/attributes_dialog.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/error_text.h"
#include "core/utf8.h"
#include "fileops/prompts.h"
#include "panels/panel.h"
#include "settings/settings.h"
#include "ui/check_box.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

namespace {

constexpr int kHelpTopic = 8;
constexpr int kBoxColumn[kGridColumns] = {8, 12, 16, 20};
const wchar_t* const kRowNames[kGridRows] = {L"User", L"Group", L"Other"};
constexpr wchar_t kColumnLetters[kGridColumns] = {L'r', L'w', L'x', L's'};

Westring UserName(uid_t uid) {
  if (const passwd* pw = getpwuid(uid)) return FromUtf8(Estring(pw->pw_name));
  return FromUtf8(Estring::Printf("%u", unsigned(uid)));
}

Westring GroupName(gid_t gid) {
  if (const group* gr = getgrgid(gid)) return FromUtf8(Estring(gr->gr_name));
  return FromUtf8(Estring::Printf("%u", unsigned(gid)));
}

}  // namespace

// Column 3 takes the special bit of the row; the others shift the user read bit. Example: row 1,
// column 1 gives 0400 >> 1 = 0200, then >> 3 = 020, the group write bit.
mode_t PermissionBit(int row, int column) noexcept {
  if (column == 3) {
    static const mode_t kSpecial[kGridRows] = {S_ISUID, S_ISGID, S_ISVTX};
    return kSpecial[row];
  }
  return mode_t(S_IRUSR >> column) >> (3 * row);
}

mode_t ApplyPermissionGrid(mode_t old, const uint8_t (&boxes)[kGridRows][kGridColumns]) noexcept {
  mode_t mode = old;
  for (int row = 0; row < kGridRows; ++row)
    for (int column = 0; column < kGridColumns; ++column) {
      const mode_t bit = PermissionBit(row, column);
      // An unchanged box matches neither test, so its bit keeps the value it has in old.
      if (boxes[row][column] == kBoxOn) mode |= bit;
      if (boxes[row][column] == kBoxOff) mode &= ~bit;
    }
  return mode;
}

CFileAttributeDialog::CFileAttributeDialog(Panel& panel)
    : Dialog(45, 10, Colour(kColourMessages), Westring(L" File  Attributes "), kQuarterUp),
      panel_(panel),
      indexes_(CommandEntries(panel)),
      threeState_(panel.taggedCount > 0) {
  // The panel's mode and ids are the fallback when stat fails.
  if (!threeState_ && !indexes_.empty()) {
    const entry& e = *panel.entries.At(indexes_[0]);
    struct stat st;
    mode_t mode = e.mode;
    initialUid_ = e.uid;
    initialGid_ = e.gid;
    if (stat(ToUtf8(EntryPath(panel, e)).c_str(), &st) == 0) {
      mode = st.st_mode;
      initialUid_ = st.st_uid;
      initialGid_ = st.st_gid;
    }
    for (int row = 0; row < kGridRows; ++row)
      for (int column = 0; column < kGridColumns; ++column) on_[row][column] = (mode & PermissionBit(row, column)) != 0;
    initialOwner_ = owner_ = UserName(initialUid_);
    initialGroup_ = group_ = GroupName(initialGid_);
    // Shortened to the client width less 2 and centred on row 0.
    const Westring name = ShortenMiddle(Westring(e.name), ClientWidth() - 2);
    Add<StaticText>((ClientWidth() - name.Length()) / 2, 0, name);
  } else {
    for (auto& row : states_)
      for (uint8_t& box : row) box = kBoxUnchanged;
  }
  Add<StaticText>(8, 2, Westring(L" R   W   X   S"));
  for (int row = 0; row < kGridRows; ++row) {
    Add<StaticText>(1, 3 + row, Westring(kRowNames[row]));
    for (int column = 0; column < kGridColumns; ++column) {
      // The column 0 box of each row starts a new group, so each row's four boxes form one group.
      const int group = column == 0 ? kNewGroup : kSameGroup;
      DialogElement* box;
      if (threeState_)
        box = Add<CheckBox3S>(kBoxColumn[column], 3 + row, group, Westring(), &states_[row][column]);
      else
        box = Add<CheckBox>(kBoxColumn[column], 3 + row, group, Westring(), &on_[row][column]);
      boxIndex_[row][column] = box->Index();
    }
  }
  Add<StaticText>(28, 3, Westring(L"Owner"));
  ownerField_ = Add<StringField>(34, 3, kNewGroup, &owner_, 8, 20);
  Add<StaticText>(28, 4, Westring(L"Group"));
  groupField_ = Add<StringField>(34, 4, kNewGroup, &group_, 8, 20);
  static const TButtonDef kButtons[] = {{13, L"_OK"}, {27, L"Cancel"}, {int(KC_F1), L"Help"}, {0, nullptr}};
  AddButtons(-1, -1, kNewGroup, kButtons);
  // Digits and both cases of the column letters end Run, so Apply can pass them to HandleGridKey.
  for (wchar_t digit = L'0'; digit <= L'7'; ++digit) AddExitKey(KeyCode(digit));
  for (wchar_t letter : kColumnLetters) {
    AddExitKey(KeyCode(letter));
    AddExitKey(KeyCode(letter - L'a' + L'A'));
  }
  AddExitKey(KC_F1);
  SetFocus(boxIndex_[0][0]);
}

uint8_t CFileAttributeDialog::Box(int row, int column) const noexcept {
  if (threeState_) return states_[row][column];
  return on_[row][column] ? kBoxOn : kBoxOff;
}

bool CFileAttributeDialog::FocusedBox(int& row, int& column) const noexcept {
  for (row = 0; row < kGridRows; ++row)
    for (column = 0; column < kGridColumns; ++column)
      if (boxIndex_[row][column] == Focus()) return true;
  return false;
}

void CFileAttributeDialog::Step(int row, int column) {
  if (threeState_)
    states_[row][column] = uint8_t((states_[row][column] + 1) % 3);
  else
    on_[row][column] = !on_[row][column];
}

void CFileAttributeDialog::SetBox(int row, int column, bool on) {
  if (threeState_)
    states_[row][column] = on ? kBoxOn : kBoxOff;
  else
    on_[row][column] = on;
}

bool CFileAttributeDialog::HandleGridKey(KeyCode key) {
  int row, column;
  if (!FocusedBox(row, column)) return false;
  // An octal digit sets R, W and X of the focused row and leaves S alone. Example: '5' is 101, so
  // R and X go on and W goes off. Focus then moves down one row, or leaves the grid after the
  // Other row.
  if (key >= L'0' && key <= L'7') {
    const int bits = int(key - L'0');
    for (int c = 0; c < 3; ++c) SetBox(row, c, (bits & (4 >> c)) != 0);
    if (row + 1 < kGridRows)
      SetFocus(boxIndex_[row + 1][column]);
    else
      MoveToGroup(1);
  } else {
    for (int c = 0; c < kGridColumns; ++c) {
      if (key == KeyCode(kColumnLetters[c])) {
        Step(row, c);
      } else if (key == KeyCode(kColumnLetters[c] - L'a' + L'A')) {
        Step(row, c);
        const uint8_t value = threeState_ ? states_[row][c] : uint8_t(on_[row][c]);
        for (int r = 0; r < kGridRows; ++r) {
          if (threeState_)
            states_[r][c] = value;
          else
            on_[r][c] = value != 0;
        }
      }
    }
  }
  Redraw();
  return true;
}

bool CFileAttributeDialog::ResolveOwner(uid_t& uid, gid_t& gid) {
  // An id of -1 tells chown to leave that id as it is. With empty fields, as for tagged entries,
  // both ids stay -1.
  uid = uid_t(-1);
  gid = gid_t(-1);
  Westring owner = owner_, group = group_;
  owner.Trim();
  group.Trim();
  // An unchanged field names the present owner, which may have no name.
  if (!owner.IsEmpty() && !owner.EqualsExact(initialOwner_)) {
    const passwd* pw = getpwnam(ToUtf8(owner).c_str());
    if (!pw) {
      AskFileOps(Westring(L"Invalid user"), owner, kAnswersOk, true);
      return false;
    }
    uid = pw->pw_uid;
  }
  if (!group.IsEmpty() && !group.EqualsExact(initialGroup_)) {
    const struct group* gr = getgrnam(ToUtf8(group).c_str());
    if (!gr) {
      AskFileOps(Westring(L"Invalid group"), group, kAnswersOk, true);
      return false;
    }
    gid = gr->gr_gid;
  }
  return true;
}

bool CFileAttributeDialog::ChangeEntries(uid_t uid, gid_t gid) {
  uint8_t boxes[kGridRows][kGridColumns];
  for (int row = 0; row < kGridRows; ++row)
    for (int column = 0; column < kGridColumns; ++column) boxes[row][column] = Box(row, column);
  for (int index : indexes_) {
    const Westring path = EntryPath(panel_, *panel_.entries.At(index));
    const Estring bytes = ToUtf8(path);
    for (;;) {
      struct stat st;
      // The calls short-circuit in order. stat supplies the current mode. chown runs only when an
      // id changes. chmod gets the permission bits (07777) with the grid applied. errno comes from
      // the call that failed.
      const bool failed = stat(bytes.c_str(), &st) != 0 ||
                          ((uid != uid_t(-1) || gid != gid_t(-1)) && chown(bytes.c_str(), uid, gid) != 0) ||
                          chmod(bytes.c_str(), ApplyPermissionGrid(st.st_mode & 07777, boxes)) != 0;
      const int error = failed ? errno : 0;
      if (error == 0) {
        changed_ = true;
        break;
      }
      // Retry repeats the whole stat, chown, chmod sequence for the same entry, and Skip moves on
      // to the next entry. Cancel returns false, but entries already changed stay changed and
      // changed_ is already set.
      const int answer = AskFileOps(FromUtf8(ErrorText(error)), path, kAnswersRetrySkipCancel, true);
      if (answer == kAnswerRetry) continue;
      if (answer == kAnswerSkip) break;
      return false;
    }
  }
  return true;
}

bool CFileAttributeDialog::Apply() {
  // With no entries the dialog is never shown.
  if (indexes_.empty()) return false;
  for (;;) {
    const int result = Run();
    if (result == 27) return false;
    if (result == int(KC_F1)) {
      ShowHelpTopic(kHelpTopic);
      continue;
    }
    // Any other result is a grid exit key; the dialog then runs again with the new box values.
    if (result != 13) {
      HandleGridKey(KeyCode(result));
      continue;
    }
    // CommitAll runs before ResolveOwner, which reads owner_ and group_.
    CommitAll();
    uid_t uid;
    gid_t gid;
    // After an invalid name, the dialog reopens with every value kept.
    if (!ResolveOwner(uid, gid)) continue;
    if (ChangeEntries(uid, gid)) return true;
  }
}

PanelCommandResult ChangeAttributes(Panel& panel) {
  PanelCommandResult result;
  // Nothing can be changed inside an archive.
  if (panel.archive || CommandEntries(panel).empty()) return result;
  CFileAttributeDialog dialog(panel);
  dialog.Apply();
  // A cancel part-way may leave some entries changed.
  result.ran = dialog.Changed();
  return result;
}
