#pragma once
// The clock in the top right corner of the screen, while the Clock option
// is on. Drawn while the engine waits for input.

// Draws the time when it changed since the last call (or when forced).
void UpdateClock(bool force = false);
// Blanks the clock; the caller redraws what it covered.
void EraseClock();
