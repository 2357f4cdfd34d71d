// Writing a whole buffer to a descriptor: write() may take only part of it,
// or be interrupted by a signal before it takes any.
#pragma once

#include <cstddef>

// 0, or the errno of the write that failed.
int WriteAll(int fd, const char* data, size_t size);
