/*
 * Advances a 64-bit linear congruential state and scrambles each old state into a 32-bit result.
 */
#include "SeqRandom.h"

void SeqRandom::seed (std::uint64_t initState, std::uint64_t initSeq) noexcept
{
    increment = (initSeq << 1u) | 1u;
    state = (initState + increment) * multiplier + increment;
}

std::uint32_t SeqRandom::next() noexcept
{
    const auto old = state;
    state = old * multiplier + increment;
    const auto xorShifted = static_cast<std::uint32_t> (((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t> (old >> 59u);
    // The mask turns a left shift of 32, undefined for a 32-bit value, into 0 when rot is 0.
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

std::uint64_t SeqRandom::advanced (std::uint64_t s, std::uint64_t inc, int steps) noexcept
{
    for (int i = 0; i < steps; ++i)
        s = s * multiplier + inc;

    return s;
}
