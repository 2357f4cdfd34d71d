/*
 * Defines the one global set of test faults, all off by default.
 */
#include "fileops/fault_injection.h"

FileOpsFaults g_fileOpsFaults;
