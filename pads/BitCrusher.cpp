#include "pads/BitCrusher.h"

#include <juce_core/juce_core.h>

#include <cmath>

void BitCrusher::setParameters (float bits, float rate) noexcept
{
    crusherBits = bits;
    holdLength = juce::roundToInt ((1.0f - rate) * 50.0f);   // single precision on purpose
}

void BitCrusher::processChannel (float* data, int numSamples) const noexcept
{
    if (crusherBits < 16.0f)
    {
        const auto step = 1.0f / std::exp2 (crusherBits);

        // fmod keeps the sign of x, so values move towards zero onto a multiple of the step.
        for (int i = 0; i < numSamples; ++i)
            data[i] -= std::fmod (data[i], step);
    }

    if (holdLength >= 2)
    {
        for (int i = 0; i < numSamples; ++i)
            data[i] = data[i - (i % holdLength)];
    }
}
