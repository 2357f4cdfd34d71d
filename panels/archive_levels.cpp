/*
 * Holds the one installed IArchiveLevels, null until SetArchiveLevels stores one.
 */
#include "panels/archive_levels.h"

namespace {

IArchiveLevels* g_archiveLevels = nullptr;

}  // namespace

IArchiveLevels* ArchiveLevels() noexcept { return g_archiveLevels; }

void SetArchiveLevels(IArchiveLevels* levels) noexcept { g_archiveLevels = levels; }
