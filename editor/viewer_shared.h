#pragma once
// What all viewers share for the whole run, and the editor with them: the
// search options and the last search string, where Alt+T is in the list
// of translation code pages, and the dialog that edits that list.

#include "core/estring.h"
#include "core/westring.h"

struct ViewerSearchOptions {
  bool caseSensitive = false;
  bool reverse = false;
  bool wholeWord = false;
};

extern ViewerSearchOptions g_viewerSearchOptions;
extern Westring g_viewerSearchString;

// Where the next Alt+T takes its code page from in the TranslateCP setting.
extern int g_translationIndex;
// The code page Alt+T chose last; 0 for the default code page. New viewers
// and editors start with it.
extern int g_translationCodePage;

// " Code Page Translation ": the list of code pages (the TranslateCP
// setting), for Alt+T. False when Esc cancelled it.
bool AskCodePageList(Estring& list);
