#pragma once
// Delete (F8) in a panel that shows an archive: the tagged members, or the
// one under the cursor, go through the format's Delete template. The
// caller re-reads the panel afterwards; an archive that the archiver
// removed (its last member went) is left for the directory that held it.

#include "fileops/panel_command.h"

struct Panel;

// "Deleting from %s not supported" when the format has no Delete
// template. The confirmations are the Delete command's, asked before.
PanelCommandResult DeleteFromArchive(Panel& panel);
