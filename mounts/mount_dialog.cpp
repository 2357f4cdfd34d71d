/*
 * Builds and runs the mount point dialog and the eject it offers. The mount list is read into a
 * CMountPointList, whose entries the list box shows through MountLineText. The column widths and
 * the list's item count are fixed when a dialog is made. So any new reading of the table ends the
 * current dialog, and the outer loop makes another one, keeping the selection by its mount point.
 */
#include "mounts/mount_dialog.h"

#include <algorithm>
#include <memory>

#include "console/console.h"
#include "mounts/eject.h"
#include "mounts/mount_list.h"
#include "panels/column_text.h"
#include "panels/panel.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/win.h"

namespace {

constexpr int kSizeWidth = 7;
// The three columns and the dialog's other cells: the size columns, the
// blanks between columns and the frame.
constexpr int kFixedWidth = 22;
constexpr int kRefreshMs = 1000;
// Passed to AddExitKey, so these keys end Run and come back as its result.
constexpr KeyCode kAltE = 0x10012, kCtrlR = 0x12;

// Starts from the defaults 10, 20 and 11 and widens each to its longest text, e.g. a device
// "/dev/nvme0n1p2" makes the device column 14.
TMountColumns ColumnsFor(const CMountPointList& list) {
  TMountColumns columns;
  for (int i = 0; i < list.Count(); ++i) {
    const TMountPoint* m = list.At(i);
    columns.device = std::max(columns.device, m->device.Length());
    columns.mountPoint = std::max(columns.mountPoint, m->mountPoint.Length());
    columns.type = std::max(columns.type, m->type.Length());
  }
  return columns;
}

Westring Padded(const Westring& text, int width) {
  Westring padded = text;
  padded.JustifyLeft(width);
  return padded;
}

// Whether path is directory or lies inside it, by whole components.
bool LiesOn(const Westring& path, const Westring& directory) {
  // The root holds every path. Otherwise the character after the prefix must be a slash, so
  // "/mnt/usbx" does not lie on "/mnt/usb".
  if (directory.EqualsExact(L"/")) return true;
  const int n = directory.Length();
  if (path.Length() < n || !path.Left(n).EqualsExact(directory)) return false;
  return path.Length() == n || path[n] == L'/';
}

Westring ParentOf(const Westring& path) {
  const int slash = path.FindLast(L'/');
  // "/mnt/usb" gives "/mnt". A slash only at index 0, or no slash at all, gives "/".
  return slash > 0 ? path.Left(slash) : Westring(L"/");
}

class CMountList : public ListBoxBase {
 public:
  CMountList(Dialog* dialog, int width, int rows, CMountPointList& mounts, const TMountColumns& columns,
             int* selected)
      : ListBoxBase(dialog, 1, 1, kNewGroup, width, rows, mounts.Count(), selected, kListBoxEnterToDialog),
        mounts_(mounts),
        columns_(columns) {}
  Westring GetItemText(int index) const override {
    const TMountPoint* mount = mounts_.At(index);
    return mount ? MountLineText(*mount, columns_) : Westring();
  }

 private:
  CMountPointList& mounts_;
  TMountColumns columns_;
};

// The dialog of one reading of the table; made again when the list changes.
class CMountDialog : public Dialog {
 public:
  CMountDialog(int width, int height, CMountPointList& mounts, int selected)
      : Dialog(width, height, Colour(kColourMenu), Westring(L" Mount Points ")),
        columns_(ColumnsFor(mounts)),
        selected_(selected) {
    SetColour(1, Colour(kColourMenuHighlight));
    SetColour(2, Colour(kColourMenuHighlight));
    list_ = Add<CMountList>(std::max(1, ClientWidth() - 2), std::max(1, ClientHeight() - 2), mounts, columns_,
                            &selected_);
    for (KeyCode key : {kAltE, kCtrlR}) AddExitKey(key);
    SetFocus(list_->Index());
  }
  void Draw() override {
    Dialog::Draw();
    Westring heading = MountHeadingText(columns_);
    // Cut to the inside width so a wide heading does not run past the frame.
    WriteText(0, 0, heading.Left(ClientWidth()));
    const Westring hint(L" Alt-E=Eject ");
    WriteText(std::max(0, (ClientWidth() - hint.Length()) / 2), ClientHeight(), hint);
  }
  // The list's cursor, not selected_, which only gave the starting item.
  int Selected() const { return list_->CursorItem(); }

 private:
  TMountColumns columns_;
  int selected_;
  CMountList* list_;
};

}  // namespace

Westring MountHeadingText(const TMountColumns& columns) {
  // The leading blank lines the heading up with the list, which starts at column 1. Each title
  // gets its column's width plus the blank that follows it.
  Westring text(L" ");
  text += Padded(Westring(L"Device"), columns.device + 1);
  text += Padded(Westring(L"Mount Point"), columns.mountPoint + 1);
  text += Padded(Westring(L"File System"), columns.type + 1);
  text += L"   Size    Free";
  return text;
}

Westring MountLineText(const TMountPoint& mount, const TMountColumns& columns) {
  Westring text = Padded(mount.device, columns.device) + L" ";
  text += Padded(mount.mountPoint, columns.mountPoint) + L" ";
  text += Padded(mount.type, columns.type) + L" ";
  text += SizeText(mount.total, kSizeWidth, g_settings.thousandSep) + L" ";
  text += SizeText(mount.free, kSizeWidth, g_settings.thousandSep);
  return text;
}

bool EjectWithMessages(Panel& panel, const TMountPoint& mount, const MountDirectoryChanger& change) {
  // A panel showing the medium would hold it busy.
  if (LiesOn(panel.directory, mount.mountPoint)) change(ParentOf(mount.mountPoint));
  TEjectResult result;
  {
    // The box lives only in this scope, so it is gone before any message box opens.
    Win box(15, 5, Colour(kColourMessages), Westring());
    box.Show();
    box.WriteCentred(1, Westring(L"Ejecting..."));
    result = EjectMountPoint(mount.mountPoint);
  }
  switch (result.outcome) {
    case kEjected:
      return true;
    case kEjectTimedOut:
      // A timeout brings no message, so only the fixed text is shown.
      MessageBox(Westring(L"Error"), Westring(L"eject failed"), mount.mountPoint, kAnswersOk, kMessageError);
      return false;
    default:
      MessageBox(Westring(L"Error"), Westring(L"Error ejecting\n") + result.message, mount.mountPoint, kAnswersOk,
                 kMessageError);
      return false;
  }
}

bool RunMountPointDialog(Panel& panel, const MountDirectoryChanger& change) {
  CMountPointList mounts;
  if (!mounts.Read(false)) return false;
  int selected = mounts.IndexHolding(panel.directory);
  for (;;) {
    const TMountColumns columns = ColumnsFor(mounts);
    int columnsOnScreen = 80, linesOnScreen = 25;
    // Without a console an 80 by 25 screen is assumed.
    if (g_console) g_console->GetSize(columnsOnScreen, linesOnScreen);
    // E.g. with the default widths: 10 + 20 + 11 + 22 = 63, kept within 77 on an 80-column screen.
    // Three mounts give a height of 7, never below 4.
    const int width =
        std::min(columns.device + columns.mountPoint + columns.type + kFixedWidth, columnsOnScreen - 3);
    const int height = std::min(mounts.Count() + 4, linesOnScreen - 5);
    // IndexHolding gives -1 when no mount holds the directory, so the cursor then starts on the
    // first item.
    CMountDialog dialog(width, std::max(4, height), mounts, std::max(0, selected));
    bool rebuild = false;
    while (!rebuild) {
      const int result = dialog.Run(kRefreshMs);
      const TMountPoint* mount = mounts.At(dialog.Selected());
      // The selection is kept by its mount point across a new reading.
      const Westring point = mount ? mount->mountPoint : Westring();
      switch (result) {
        // 0 comes back after each kRefreshMs wait. The dialog goes on unless the table changed.
        case 0:
          if (!mounts.TableChanged()) break;
          mounts.Read(false);
          rebuild = true;
          break;
        case 27:
          return false;
        case 13:
          // When the panel cannot enter the mount point, the dialog stays open.
          if (mount && change(mount->mountPoint)) return true;
          break;
        case int(kAltE):
          if (!mount || !EjectWithMessages(panel, *mount, change)) break;
          mounts.Read(false);
          rebuild = true;
          break;
        case int(kCtrlR):
          mounts.Read(false);
          rebuild = true;
          break;
        default:
          break;
      }
      if (rebuild) {
        // IndexOf returns the last entry with that mount point. A mount that has gone leaves the
        // cursor on the first item.
        selected = mounts.IndexOf(point);
        if (selected < 0) selected = 0;
      }
    }
  }
}
