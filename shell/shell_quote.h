#pragma once
// Quoting text for the shell, so that a file name stays one argument and
// nothing in it (blanks, quotes, $, backquotes, semicolons) changes what the
// command does.

#include "core/westring.h"

// 'text' with every single quote written as '\'' — the shell takes all of it
// literally.
Westring ShellQuote(const Westring& text);
