#pragma once
// What the engine does while it waits for input.

// Installs the idle hook of the engine. When the environment variable
// VK_SCREEN_DUMP names a file, the screen text is written there each time
// the engine starts waiting, which lets end-to-end tests read the grid.
void InstallIdleWork();
