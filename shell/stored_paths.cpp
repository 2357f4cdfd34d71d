/*
 * Keeps ten directory bookmarks in the settings and shows them in a list dialog. StoredPath and
 * SetStoredPath check the slot range around g_settings.bookmarks. StoredPathLine formats one slot,
 * and the list box calls it for each item. RunStoredPathsDialog loops on the dialog's result:
 * Delete and Insert edit the cursor's slot, refresh the list and run the dialog again. Choosing a
 * stored path expands it and hands it to the caller's DirectoryChanger.
 */
#include "shell/stored_paths.h"

#include <algorithm>

#include "core/utf8.h"
#include "settings/environment.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/message_box.h"

namespace {

constexpr int kMaxShownPath = 70;
// "Empty" must fit a line too, when every slot is empty or short.
constexpr int kEmptyWordLength = 5;
constexpr int kDialogRows = 12;

// The ten lines; a digit chooses its line and acts as Enter.
class CStoredPathList : public ListBoxBase {
 public:
  CStoredPathList(Dialog* dialog, int width, int* selected, int pathWidth)
      : ListBoxBase(dialog, 1, 0, kNewGroup, width, kStoredPathCount, kStoredPathCount, selected,
                    kListBoxEnterToDialog),
        pathWidth_(pathWidth) {}

  Westring GetItemText(int index) const override { return StoredPathLine(index, pathWidth_); }

  bool HandleEvent(UIEvent& event) override {
    if (event.kind == UIEvent::kKey && event.code >= '0' && event.code <= '9') {
      // A digit moves the cursor to its slot and ends the dialog with the Enter result, so
      // RunStoredPathsDialog handles both alike.
      SetCursorItem(int(event.code - '0'));
      dialog_->SetResult(dialog_->EnterResult());
      return true;
    }
    return ListBoxBase::HandleEvent(event);
  }

  // After a slot changed.
  void Changed() { SetItemCount(kStoredPathCount); }

 private:
  int pathWidth_;
};

void ShowInvalidDirectory(const wchar_t* message, const Westring& path) {
  MessageBox(Westring(L"Error"), Westring(message), path, kAnswersOk, kMessageError);
}

}  // namespace

const Westring& StoredPath(int slot) {
  static const Westring kNone;
  // Out-of-range slots get a static empty string, so the returned reference stays valid for any
  // slot number.
  return slot >= 0 && slot < kStoredPathCount ? g_settings.bookmarks[slot] : kNone;
}

void SetStoredPath(int slot, const Westring& path) {
  if (slot >= 0 && slot < kStoredPathCount) g_settings.bookmarks[slot] = path;
}

Westring ExpandStoredPath(const Westring& path) {
  return PathFromBytes(ExpandPath(ToUtf8(path), ProcessEnvironment()));
}

Westring StoredPathLine(int slot, int pathWidth) {
  const Westring& path = StoredPath(slot);
  Westring line = FromUtf8(Estring::Printf("%d - ", slot));
  // pathWidth is raised to at least 1 before shortening.
  line += path.IsEmpty() ? Westring(L"Empty") : ShortenMiddle(path, std::max(1, pathWidth));
  return line;
}

bool RunStoredPathsDialog(const Westring& current, const DirectoryChanger& change) {
  int longest = kEmptyWordLength;
  for (int slot = 0; slot < kStoredPathCount; ++slot)
    longest = std::max(longest, std::min(StoredPath(slot).Length(), kMaxShownPath));
  // Rounds up to even: a longest of 37 becomes 38, which makes width 44, the list 42 and the path
  // column 38.
  longest += longest & 1;
  const int width = longest + 6;
  Dialog dialog(width + 2, kDialogRows, Colour(kColourMessages), Westring(L" Stored Paths "));
  int selected = 0;
  auto* list = dialog.Add<CStoredPathList>(width - 2, &selected, width - 6);
  dialog.AddExitKey(KC_DELETE);
  dialog.AddExitKey(KC_INSERT);
  dialog.SetFocus(list->Index());
  for (;;) {
    const int result = dialog.Run();
    // Read after every run, because Delete and Insert act on whichever slot the cursor was on.
    const int slot = list->CursorItem();
    switch (result) {
      case KC_DELETE:
        SetStoredPath(slot, Westring());
        list->Changed();
        continue;
      case KC_INSERT:
        SetStoredPath(slot, current);
        list->Changed();
        continue;
      case 13: {
        // An empty slot keeps the dialog open.
        if (StoredPath(slot).IsEmpty()) continue;
        const Westring path = ExpandStoredPath(StoredPath(slot));
        if (!change(path)) ShowInvalidDirectory(L"Invalid directory", path);
        // True even after a failed change, once the error has been shown.
        return true;
      }
      default:
        // Any other result, Esc among them, leaves without changing directory.
        return false;
    }
  }
}

bool GoToStoredPath(int slot, const DirectoryChanger& change) {
  if (StoredPath(slot).IsEmpty()) return false;
  const Westring path = ExpandStoredPath(StoredPath(slot));
  if (!change(path)) ShowInvalidDirectory(L"Invalid Directory", path);
  return true;
}
