// Absolute CLOCK_REALTIME deadlines for the timed pthread waits.
#pragma once

#include <cstdint>
#include <ctime>

// Now plus ms milliseconds on the real-time clock.
timespec DeadlineAfter(uint32_t ms);
