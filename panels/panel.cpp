#include "panels/panel.h"

#include "archive/archive_level.h"
#include "panels/link_target_cache.h"
#include "panels/position_stack.h"
#include "panels/tree_panel.h"

Panel::Panel() : positions(new CPosStack), linkTargets(new CLinkTargetCache) {}

Panel::~Panel() {
  CloseArchiveLevels(*this);
  ReleaseTreeData(*this);
}
