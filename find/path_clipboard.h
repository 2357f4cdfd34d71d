#pragma once
// The path clipboard: a list of paths put aside (File find's Ctrl+Shift+F,
// Ctrl+Shift+J and Ctrl+Shift+A). Each change also goes to the window's
// clipboard, one path a line, when "Use X clipboard" (PMClip) is on.

#include <vector>

#include "core/westring.h"

void SetPathClipboard(std::vector<Westring> paths);
const std::vector<Westring>& PathClipboard();
