/*
 * Holds the state that viewers and the editor share for the whole run: search options, the last
 * search string, and the Alt+T translation position and code page. AskCodePageList converts the
 * UTF-8 list to wide text for the dialog and back again.
 */
#include "editor/viewer_shared.h"

#include "core/utf8.h"
#include "settings/settings.h"
#include "ui/dialog.h"
#include "ui/static_text.h"
#include "ui/string_field.h"

ViewerSearchOptions g_viewerSearchOptions;
Westring g_viewerSearchString;
int g_translationIndex = 0;
int g_translationCodePage = 0;

bool AskCodePageList(Estring& list) {
  Westring text = FromUtf8(list);
  Dialog dialog(32, 5, Colour(kColourMessages), Westring(L" Code Page Translation "));
  dialog.Add<StaticText>(1, 1, Westring(L"Code Page List:"));
  auto* field = dialog.Add<StringField>(17, 1, kNewGroup, &text, 12, 255);
  dialog.SetFocus(field->Index());
  // For any result other than 13, list is left as it was.
  if (dialog.Run() != 13) return false;
  dialog.CommitAll();
  list = ToUtf8(text);
  return true;
}
