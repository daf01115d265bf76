#include "SeqStepRules.h"
#include <juce_core/juce_core.h>
#include <cmath>

namespace
{
    // Nearest integer with ties to even, of the single-precision product.
    int nearestPercent (float amount, float scale) noexcept
    {
        return static_cast<int> (std::nearbyint (amount * scale));
    }
}

bool SeqStepRules::fires (const SeqStep& cell, SeqRandomStream& stream, std::int64_t step, int& drawCount) noexcept
{
    if (cell.velocity <= 0)
        return false;

    if (cell.getProbability() >= 100)
        return true;

    return stream.at (drawIndex (step, drawCount++), 100) < cell.getProbability();
}

SeqStepRules::Hit SeqStepRules::shape (const SeqStep& cell, int rowStep, const Feel& feel,
                                       SeqRandomStream& stream, std::int64_t step, int& drawCount) noexcept
{
    Hit hit;

    // A cell's own offset is kept to the documented -50..50 so a stray value cannot push a
    // note more than half a step away.
    const int ownOffset = juce::jlimit (-50, 50, static_cast<int> (cell.offset));
    int timing = ownOffset != 0 ? ownOffset
                                : ((rowStep & 1) != 0 ? nearestPercent (feel.shuffle, 50.0f) : 0);

    const int p = nearestPercent (feel.positionHuman, 100.0f);
    if (p != 0)
    {
        timing = timing - p + stream.at (drawIndex (step, drawCount++), 2 * p + 1);
        timing = juce::jlimit (-50, 50, timing);
    }

    int velocity = cell.velocity;
    const int v = nearestPercent (feel.velocityHuman, 100.0f);
    if (v != 0)
    {
        const int draw = stream.at (drawIndex (step, drawCount++), 2 * v + 1);
        velocity = juce::jlimit (1, 127, velocity + ((draw - v) * 127) / 100);
    }

    hit.timingPercent = timing;
    hit.velocity = velocity;
    return hit;
}
