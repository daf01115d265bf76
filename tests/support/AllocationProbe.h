// Measures the largest single allocation that code on this thread asks for while a probe
// lives: operator new, malloc, calloc and realloc all count (the test executables replace
// them; sanitizer builds report them through the sanitizer's allocation hook). Use it around
// a file read to show that no header claim reaches the allocator. Test thread only.
#pragma once

#include <cstddef>

class AllocationProbe
{
public:
    AllocationProbe() noexcept;
    ~AllocationProbe();

    std::size_t largest() const noexcept;   // bytes of the largest request so far (0 for none)

    // Called by the allocation functions for every request.
    static void noteAllocation (std::size_t bytes) noexcept;

private:
    std::size_t largestBefore;
};
