#pragma once
// The help viewer: the program's help text in a scrolling window.

#include "core/westring.h"

// Where the help text is (share/vk/vk.hlp); set at start-up.
void SetHelpFile(const Westring& path);

// Shows the help text; the topic picks where it starts (the text is one
// page, so every topic starts at the top).
void ShowHelpTopic(int topic);
