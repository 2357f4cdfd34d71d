#include "panels/panel.h"

#include "panels/link_target_cache.h"
#include "panels/position_stack.h"

Panel::Panel() : positions(new CPosStack), linkTargets(new CLinkTargetCache) {}

Panel::~Panel() = default;
