// A block of floats that starts as zeros and costs resident memory only where it has been
// written: the pages come straight from the operating system, which maps each one when it is
// first written. A long delay line or a lookup table that a pad may never use then costs
// nothing until it is used. The block never moves once allocated.
// Threads: allocate, release, populate and mapForReading off the audio thread (they map memory),
// on the message thread or a host's thread that prepares; populate may run while another thread
// reads or writes the block, but never while allocate or release replaces it: an owner that calls
// them from different threads orders them itself. data and clear on the thread that uses the
// block (no allocation, no system call).
#pragma once

#include <cstddef>

class ZeroPageBuffer final
{
public:
    ZeroPageBuffer() noexcept = default;
    explicit ZeroPageBuffer (size_t numFloats) { allocate (numFloats); }
    ~ZeroPageBuffer() { release(); }

    ZeroPageBuffer (const ZeroPageBuffer&) = delete;
    ZeroPageBuffer& operator= (const ZeroPageBuffer&) = delete;

    // [not audio] A fresh block of numFloats zeros in place of the old one (none for 0).
    void allocate (size_t numFloats);
    void release() noexcept;   // [not audio]

    float* data() noexcept               { return floats; }
    const float* data() const noexcept   { return floats; }
    size_t size() const noexcept         { return numFloatsAllocated; }

    // Zeros numFloats floats from start on; only those pages are written.
    void clear (size_t start, size_t numFloats) noexcept;

    // [not audio] Maps every page now, without touching what is in them, so the thread that
    // writes the block later takes no page fault. Safe while another thread reads or writes the
    // block, not while one allocates or releases it. False where the system cannot (the pages
    // then map on first write).
    bool populate() noexcept;

    // [not audio] Maps every page not yet written to the system's one shared page of
    // zeros, which costs no memory: a thread that only reads the block later takes no page
    // fault, and the first write to a page still gives it a page of its own.
    void mapForReading() const noexcept;

private:
    float* floats = nullptr;
    size_t numFloatsAllocated = 0;
    size_t bytesMapped = 0;
};
