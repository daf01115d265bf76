/*
 * Reads the second field of /proc/self/statm, the count of resident pages, and multiplies it by
 * the page size.
 */
#include "ResidentMemory.h"

#include <cstdio>
#include <unistd.h>

std::size_t residentProcessBytes()
{
    long pages = 0, resident = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (statm);
    }
    return (std::size_t) resident * (std::size_t) sysconf (_SC_PAGESIZE);
}
