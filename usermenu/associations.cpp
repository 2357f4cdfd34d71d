/*
 * Chooses the first association whose pattern expression evaluates to 1 for an entry and runs its
 * command through the placeholder expander and RunExpandedCommand. One variant takes the active
 * panel's cursor entry, the other a given entry and path, and both give false only when nothing
 * ran because nothing matched.
 */
#include "usermenu/associations.h"

#include "archive/member_extract_command.h"
#include "panels/expression.h"
#include "panels/panel.h"
#include "panels/panel_pair.h"
#include "shell/command_execution.h"
#include "shell/placeholders.h"
#include "usermenu/command_runner.h"

namespace {

bool Run(IPanelPair& panels, AssociationSection section, const Association& association, const Westring* file,
         const Westring& prompt) {
  Westring command = association.value;
  TPlaceholderReport report;
  const int expanded = ExpandPlaceholders(command, file, panels.Left(), panels.Right(), panels.ActiveSide(),
                                          kPlaceholderAppendFile, &report);
  // A cancelled prompt still counts as handled, so the caller does not fall back to its own viewer
  // or editor.
  if (expanded == kPlaceholdersCancelled) return true;
  RunExpandedCommand(panels, command, prompt, kExecuteBlankLineAfter);
  // Only editor associations write extracted archive members back, each of them, and then both
  // panels are re-read; the command's exit status is never looked at.
  if (section == kEditorAssociations && !report.extracted.empty()) {
    for (TExtractedMember& member : report.extracted) UpdateArchiveMember(member);
    panels.ReReadBoth();
  }
  return true;
}

}  // namespace

const Association* FindAssociation(const AssociationSet& set, const entry& file) {
  for (const Association& association : set)
    if (EvaluateExpression(association.pattern, file) == 1) return &association;
  return nullptr;
}

const Association* FindAssociation(AssociationSection section, const entry& file) {
  if (section < 0 || section >= kAssociationSectionCount) return nullptr;
  return FindAssociation(g_settings.associations[section], file);
}

bool RunAssociation(IPanelPair& panels, AssociationSection section, const Westring& prompt) {
  const Panel& active = panels.Active();
  const entry* current = active.Current();
  // A directory, no cursor entry or a panel showing anything other than files gives false before
  // any lookup.
  if (!current || (current->attributes & kAttrDirectory) || active.content != kPanelShowsFiles) return false;
  const Association* association = FindAssociation(section, *current);
  if (!association) return false;
  return Run(panels, section, *association, nullptr, prompt);
}

bool RunAssociation(IPanelPair& panels, AssociationSection section, const entry& record, const Westring& path,
                    const Westring& prompt) {
  const Association* association = FindAssociation(section, record);
  if (!association) return false;
  return Run(panels, section, *association, &path, prompt);
}
