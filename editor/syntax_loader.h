#pragma once
// Where the viewer and the editor find syntax.ini, and loading it for a
// file with its damage reported to the user.

#include "core/westring.h"
#include "editor/syntax.h"

// syntax.ini in the user's directory (~/.vkl) when the user has one, else
// the default one of the shared data directory (share/vk).
Westring SyntaxDefinitionFile();
// Names the definition file to use instead of that search (tests, a
// start-up option); an empty path returns to the search.
void SetSyntaxDefinitionFile(const Westring& path);

// Loads the definition for fileName into context; true when highlighting
// is on. Damage is shown in a message box with the file and line, once per
// run for each version of a definition file, so that viewing many files
// does not repeat it.
bool LoadSyntaxForFile(CSyntaxContext& context, const Westring& fileName);
