/*
 * Adds ms to the current real-time clock, carrying whole seconds out of the nanoseconds.
 */
#include "core/deadline.h"

timespec DeadlineAfter(uint32_t ms) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec += static_cast<time_t>(ms / 1000);
  now.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (now.tv_nsec >= 1000000000L) {
    now.tv_nsec -= 1000000000L;
    ++now.tv_sec;
  }
  return now;
}
