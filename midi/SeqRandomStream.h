#pragma once

#include "SeqRandom.h"
#include <array>
#include <cstddef>
#include <cstdint>

// An indexed random stream: draw i is a pure function of the seed and i, whatever was drawn
// before, so the sequencer's probability and humanisation decisions of a step depend only on
// the step number. Checkpoints every 1000 draws keep far jumps cheap; the table is a fixed
// member, so draws never allocate. One stream is used by one thread only (the sequencer keeps
// one for the audio thread and one for the MIDI export on the message thread).
class SeqRandomStream final
{
public:
    static constexpr std::uint64_t streamSelector = 999999613ULL;
    static constexpr int drawsPerCheckpoint = 1000;
    static constexpr int numCheckpoints = 6007;
    static constexpr std::int64_t indexPeriod = static_cast<std::int64_t> (drawsPerCheckpoint) * numCheckpoints;

    SeqRandomStream() noexcept;

    // Prepares the stream for a new seed; earlier checkpoints are forgotten.
    void rebuild (std::uint64_t seed) noexcept;

    // The draw with this index (taken modulo 6,007,000) reduced modulo bound (bound > 0).
    int at (std::int64_t drawIndex, int bound) noexcept;

    bool isBuilt() const noexcept { return built; }
    int getValidCheckpointCount() const noexcept { return validCount; }

private:
    std::array<std::uint64_t, numCheckpoints + 1> checkpoints {};
    std::uint64_t increment = streamSelector;
    int validCount = 0;
    std::uint64_t lastState = 0;
    int lastOffset = -1;
    int lastBlock = -1;
    bool built = false;
};
