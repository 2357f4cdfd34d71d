// Time-outs of the thread primitives, in milliseconds.
#pragma once

#include <cstdint>

// Wait or lock without a time limit.
constexpr uint32_t kWaitForever = 0xFFFFFFFF;
