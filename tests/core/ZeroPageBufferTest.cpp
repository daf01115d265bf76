#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "core/ZeroPageBuffer.h"

namespace
{
    // Resident bytes of a block, page by page, as the kernel reports them.
    size_t residentBytes (const void* start, size_t bytes)
    {
        const auto page = (size_t) sysconf (_SC_PAGESIZE);
        const auto first = reinterpret_cast<uintptr_t> (start) / page * page;
        const auto length = reinterpret_cast<uintptr_t> (start) + bytes - first;
        std::vector<unsigned char> pages ((length + page - 1) / page);
        if (mincore (reinterpret_cast<void*> (first), length, pages.data()) != 0)
            return ~size_t {};
        size_t resident = 0;
        for (auto p : pages)
            resident += (p & 1) != 0 ? page : 0;
        return resident;
    }
}

// The block reads as zeros, costs no resident memory until written, then about what was
// written; clear zeros only its range; a new allocation is zeros again.
TEST (ZeroPageBufferTest, ZerosThatBecomeResidentOnlyWhereWritten)
{
    constexpr size_t count = 2 * 20 * 48000;
    const auto page = (size_t) sysconf (_SC_PAGESIZE);
    ZeroPageBuffer buffer (count);
    ASSERT_NE (buffer.data(), nullptr);
    ASSERT_EQ (buffer.size(), count);
    EXPECT_EQ (residentBytes (buffer.data(), count * sizeof (float)), 0u);
    EXPECT_EQ (buffer.data()[0], 0.0f);
    EXPECT_EQ (buffer.data()[count - 1], 0.0f);

    for (size_t i = 0; i < 48000; ++i)
        buffer.data()[i] = 1.0f;
    const auto resident = residentBytes (buffer.data(), count * sizeof (float));
    EXPECT_GE (resident, 48000 * sizeof (float));
    EXPECT_LE (resident, 48000 * sizeof (float) + 2 * page);

    buffer.clear (100, 200);
    EXPECT_EQ (buffer.data()[99], 1.0f);
    EXPECT_EQ (buffer.data()[100], 0.0f);
    EXPECT_EQ (buffer.data()[299], 0.0f);
    EXPECT_EQ (buffer.data()[300], 1.0f);
    buffer.clear (count - 5, 100);   // a range past the end stops at it
    buffer.clear (count + 5, 100);

    buffer.allocate (1000);
    EXPECT_EQ (buffer.size(), 1000u);
    EXPECT_EQ (buffer.data()[0], 0.0f);
    buffer.allocate (0);
    EXPECT_EQ (buffer.data(), nullptr);
    EXPECT_EQ (buffer.size(), 0u);
}

// Mapping ahead makes every page resident and leaves what was written, and the zeros, alone.
TEST (ZeroPageBufferTest, PopulateMapsEveryPageWithoutChangingTheContents)
{
    constexpr size_t count = 2 * 20 * 48000;
    ZeroPageBuffer buffer (count);
    buffer.data()[12345] = 0.5f;
    ASSERT_TRUE (buffer.populate());
    EXPECT_EQ (residentBytes (buffer.data(), count * sizeof (float)),
               (count * sizeof (float) + (size_t) sysconf (_SC_PAGESIZE) - 1) / (size_t) sysconf (_SC_PAGESIZE)
                   * (size_t) sysconf (_SC_PAGESIZE));
    EXPECT_EQ (buffer.data()[12345], 0.5f);
    EXPECT_EQ (buffer.data()[0], 0.0f);
    EXPECT_EQ (buffer.data()[count - 1], 0.0f);

    ZeroPageBuffer empty;
    EXPECT_TRUE (empty.populate());
}
