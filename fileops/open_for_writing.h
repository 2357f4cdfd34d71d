#pragma once
// Whether another process has a file open for writing, so that a copy of it
// may catch it half written.

// fd: a regular file opened read-only by the caller. True only when some
// descriptor open for writing was seen; false for anything that cannot be
// told (no right to ask, leases switched off).
bool IsOpenForWriting(int fd) noexcept;
