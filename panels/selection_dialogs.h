#pragma once
// The small dialogs of the panel commands: the expression for selecting or
// unselecting a group, and a panel's filter.

#include "core/westring.h"

// Asks for the group expression (the last one entered is offered again for
// the whole run). directoriesTakePart comes in as the starting state and
// goes out as Alt+D left it. False when cancelled.
bool AskGroupExpression(bool select, bool& directoriesTakePart, Westring& expression);

// Asks for the filter of the left (side 0) or right panel, starting from
// filter. False when cancelled; an empty filter lets everything through.
bool AskPanelFilter(int side, Westring& filter);
