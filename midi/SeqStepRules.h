#pragma once

#include "SeqStep.h"
#include "SeqRandomStream.h"
#include <cstdint>

// The rules that turn one pattern cell into a played hit, shared by live playback and the
// MIDI export so the file holds what the pattern plays: probability, swing, position and
// velocity humanisation, each random decision drawn from an indexed stream at
// step × 70 + k (k counts the draws taken for that step). Pure functions; thread-neutral.
class SeqStepRules final
{
public:
    static constexpr int drawsPerStep = 70;

    // Swing and humanisation of one row: the row's own values when its "RowSVPHuman" is on,
    // else the global ones.
    struct Feel
    {
        float shuffle = 0.0f;
        float positionHuman = 0.0f;
        float velocityHuman = 0.0f;
    };

    struct Hit
    {
        int timingPercent = 0; // start offset in percent of a step, -50..50
        int velocity = 0;      // 1..127
    };

    // Whether a cell plays in this step; a probability below 100 takes one draw.
    static bool fires (const SeqStep& cell, SeqRandomStream& stream, std::int64_t step, int& drawCount) noexcept;

    // Timing and velocity of a firing cell: its own offset, or swing on odd row steps; then
    // position humanisation and velocity humanisation, each taking one draw when active.
    static Hit shape (const SeqStep& cell, int rowStep, const Feel& feel,
                      SeqRandomStream& stream, std::int64_t step, int& drawCount) noexcept;

    static std::int64_t drawIndex (std::int64_t step, int drawCount) noexcept
    {
        return step * drawsPerStep + drawCount;
    }
};
