/*
 * Creates a panel with its owned helpers, and on destruction closes its archive levels before
 * releasing tree data.
 */
#include "panels/panel.h"

#include "panels/archive_levels.h"
#include "panels/link_target_cache.h"
#include "panels/position_stack.h"
#include "panels/tree_panel.h"

Panel::Panel() : positions(new CPosStack), linkTargets(new CLinkTargetCache) {}

Panel::~Panel() {
  if (IArchiveLevels* levels = ArchiveLevels()) levels->CloseAll(*this);
  ReleaseTreeData(*this);
}
