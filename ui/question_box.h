#pragma once
// A small framed question in the middle of the screen that waits for one
// key. It saves and restores what it covers.

#include "console/key_codes.h"
#include "core/westring.h"

// Shows text with title in the Messages colour and returns the key pressed
// (KC_TERMINATE when the window closes).
KeyCode AskQuestion(const Westring& title, const Westring& text);
