#pragma once
// The Options menu's dialogs that edit settings in place: the questions the
// program asks before deleting or quitting, and the screen's colours.

#include <cstdint>

#include "settings/settings.h"

// The names of the colour classes in the order of Settings::colours, as the
// Colours dialog lists them.
const wchar_t* ColourClassName(int index);

// " Confirmations ": one check box per question, ticked while the question
// is asked. OK stores the choice in confirmations (a set bit switches a
// question off) and returns true; Esc or Cancel leaves it unchanged.
bool RunConfirmationsDialog(int& confirmations);

// " Colours ": the colour classes, each line drawn in its colour; Enter
// opens a colour selector for the class under the cursor. OK keeps the
// colours chosen and returns true; Esc or Cancel restores the ones given.
bool RunColoursDialog(uint8_t (&colours)[kColourCount]);
