// The process's resident memory as the kernel counts it, for tests that check what a buffer or
// an effect keeps in memory. Test thread only.
#pragma once

#include <cstddef>

// Resident bytes of the whole process (0 where /proc cannot be read).
std::size_t residentProcessBytes();
