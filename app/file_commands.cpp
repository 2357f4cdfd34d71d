#include "app/file_commands.h"

#include "app/panel_pair.h"

bool HandleFileCommand(CPanelPair& panels, KeyCode key, const MouseEvent& mouse) { return false; }
