#include "ui/help.h"

#include "core/std_file.h"
#include "core/string_store.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/message_box.h"

namespace {

Westring& HelpFile() {
  static Westring path;
  return path;
}

}  // namespace

void SetHelpFile(const Westring& path) { HelpFile() = path; }

void ShowHelpTopic(int topic) {
  (void)topic;
  StdFile file;
  if (HelpFile().IsEmpty() || file.Open(HelpFile(), StdFile::kRead) != 0) {
    MessageBox(Westring(L"Help"), Westring(L"The help text is not installed"));
    return;
  }
  EstringStore lines;
  Estring line;
  while (file.ReadLine(line) == 0) lines.Append(line);
  const int width = 76, height = 20;
  Dialog dialog(width, height, Colour(kColourMessages), Westring(L" Help "));
  int selected = 0;
  dialog.Add<ListBoxEstring>(0, 0, kNewGroup, width - 2, height - 2, &lines, &selected, kListBoxPlain);
  dialog.Run();
}
