#include "core/ZeroPageBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined (__unix__) || defined (__APPLE__)
 #include <sys/mman.h>
 #define RIMBALTO_ZERO_PAGES_MAPPED 1
#endif

void ZeroPageBuffer::allocate (size_t numFloats)
{
    release();

    if (numFloats == 0)
        return;

    const size_t bytes = numFloats * sizeof (float);
   #if RIMBALTO_ZERO_PAGES_MAPPED
    // An anonymous private mapping is zeros the kernel supplies page by page on first write;
    // malloc could hand back heap that calloc must zero by writing, making all of it resident.
    void* mapped = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    floats = static_cast<float*> (mapped);
    bytesMapped = bytes;
   #else
    floats = static_cast<float*> (std::calloc (numFloats, sizeof (float)));
    if (floats == nullptr)
        throw std::bad_alloc();
   #endif
    numFloatsAllocated = numFloats;
}

void ZeroPageBuffer::release() noexcept
{
    if (floats == nullptr)
        return;

   #if RIMBALTO_ZERO_PAGES_MAPPED
    munmap (floats, bytesMapped);
   #else
    std::free (floats);
   #endif
    floats = nullptr;
    numFloatsAllocated = 0;
    bytesMapped = 0;
}

bool ZeroPageBuffer::populate() noexcept
{
    if (floats == nullptr)
        return true;

   #if RIMBALTO_ZERO_PAGES_MAPPED && defined (__linux__)
    // MADV_POPULATE_WRITE (Linux 5.14) faults the pages in as a write would, but writes nothing.
   #ifdef MADV_POPULATE_WRITE
    constexpr int populateWrite = MADV_POPULATE_WRITE;
   #else
    constexpr int populateWrite = 23;
   #endif
    return madvise (floats, bytesMapped, populateWrite) == 0;
   #else
    return false;
   #endif
}

void ZeroPageBuffer::mapForReading() const noexcept
{
    // A read of each page is what maps it; the volatile read cannot be left out.
    const auto* bytes = reinterpret_cast<const volatile char*> (floats);
    constexpr size_t pageBytes = 4096;   // the smallest page size in use: touches each page at least once
    for (size_t offset = 0; offset < numFloatsAllocated * sizeof (float); offset += pageBytes)
        (void) bytes[offset];
}

void ZeroPageBuffer::clear (size_t start, size_t numFloats) noexcept
{
    if (start >= numFloatsAllocated)
        return;

    numFloats = numFloats < numFloatsAllocated - start ? numFloats : numFloatsAllocated - start;
    std::memset (floats + start, 0, numFloats * sizeof (float));
}
