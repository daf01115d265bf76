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
        const auto stepD = (double) step;

        // x - fmod (x, step): fmod keeps the sign of x, so values move towards zero onto a
        // multiple of the step. In double precision the quotient's integer part is exact for
        // any quotient below 2^20 and n x step is exact, so this gives fmod's result bit for
        // bit without its cost; anything larger (or not finite) takes fmod itself.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto steps = std::trunc ((double) data[i] / stepD);

            if (std::abs (steps) < 1048576.0)
                data[i] = (float) (steps * stepD);
            else
                data[i] -= std::fmod (data[i], step);
        }
    }

    if (holdLength >= 2)
    {
        for (int i = 0; i < numSamples; ++i)
            data[i] = data[i - (i % holdLength)];
    }
}
