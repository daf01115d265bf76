#pragma once

#include <cstdint>

// PCG32 (64-bit state, XSH-RR output): the generator behind every random decision of the
// step sequencer's playback and MIDI export. Plain value type, no locking; each owner
// uses its own instance on its own thread.
class SeqRandom final
{
public:
    static constexpr std::uint64_t multiplier = 6364136223846793005ULL;

    // The published PCG32 seeding: increment = 2 × initSeq + 1, one step from initState.
    void seed (std::uint64_t initState, std::uint64_t initSeq) noexcept;

    std::uint32_t next() noexcept;
    std::uint32_t nextBounded (std::uint32_t bound) noexcept { return next() % bound; }

    // Advances the generator without producing output (used to walk to a checkpoint).
    void skip (int steps) noexcept { state = advanced (state, increment, steps); }

    std::uint64_t state = 0;
    std::uint64_t increment = 1;

private:
    static std::uint64_t advanced (std::uint64_t s, std::uint64_t inc, int steps) noexcept;
};
