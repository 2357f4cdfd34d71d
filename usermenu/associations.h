#pragma once
// Associations: the pattern lists of the settings file that choose the
// command that runs ([Associations], Enter), views ([Viewer
// Associations], F3) or edits ([Editor Associations], F4) a file.
//
// For F3 and F4 (panels and File find):
//   if (RunAssociation(panels, kViewerAssociations, prompt)) return;  // ran
//   ...fall back to the Viewer setting or the internal viewer...
// or, to decide without running, FindAssociation(kViewerAssociations, e).

#include "core/westring.h"
#include "settings/settings.h"

class IPanelPair;
struct entry;

// The first item of set, in file order, whose pattern holds for file (the
// expression evaluated against the entry); null when none does. A later,
// more specific pattern never wins over an earlier match.
const Association* FindAssociation(const AssociationSet& set, const entry& file);
// The same in the settings' list for section.
const Association* FindAssociation(AssociationSection section, const entry& file);

// Runs the section's command for the active panel's entry under the cursor
// (a file, not a directory): the value's placeholders are expanded for it
// (a value without a marker gets the file appended) and the command runs
// as one typed on the command line, prompt being what the command line's
// prompt shows before it. Inside an archive the member is extracted
// first; after an editor association a changed member is written back.
// False when no pattern matched: nothing ran and the caller goes on with
// its own handling. True also when the user cancelled a prompt.
bool RunAssociation(IPanelPair& panels, AssociationSection section, const Westring& prompt);

// The same for a file that need not be in a panel (a found file of File
// find): record describes it for the patterns, path is its full path.
bool RunAssociation(IPanelPair& panels, AssociationSection section, const entry& record, const Westring& path,
                    const Westring& prompt);
