/*
 * Multiplies a signal by a sine carrier read from a table and blends the product with the input.
 * The constructor binds the shared table, filling it if no instance has yet, and setParameters()
 * only stores values. process() turns the frequency into a table step at the start of each block,
 * so a new frequency needs no call to prepare().
 */
#include "pads/RingModulator.h"

#include <cmath>

namespace
{
    const std::array<float, RingModulator::tableSize>& sineCycle()
    {
        static const auto cycle = []
        {
            std::array<float, RingModulator::tableSize> values {};
            for (int i = 0; i < RingModulator::tableSize; ++i)
                values[(size_t) i] = std::sin ((float) i * 6.2831855f / (float) RingModulator::tableSize);
            return values;
        }();
        return cycle;
    }
}

RingModulator::RingModulator() : table (sineCycle()) {}

void RingModulator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    phase = 0.0f;
    increment = 0.0f;
}

void RingModulator::setParameters (float frequencyHz, float newDepth) noexcept
{
    frequency = frequencyHz;
    depth = newDepth;
}

void RingModulator::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed || sampleRate <= 0.0)
        return;

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();

    // At 44100 Hz a 1000 Hz carrier moves 1024 * 1000 / 44100 = about 23.22 positions per sample.
    increment = (float) tableSize * (frequency / (float) sampleRate);

    const auto startPhase = phase;
    // Stays at the start phase if the block has no channels.
    auto endPhase = startPhase;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        auto p = startPhase;

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto index = (int) p;
            // The read takes the nearest lower entry. A sum just below 1024 can round up to
            // 1024.0f when narrowed to float, so the index is checked first.
            const auto carrier = (index >= 0 && index < tableSize) ? table[(size_t) index] : 0.0f;
            // fmod in double precision; it only has work to do when the phase wraps.
            const auto next = (double) p + (double) increment;
            p = (next >= 0.0 && next < (double) tableSize) ? (float) next
                                                           : (float) std::fmod (next, (double) tableSize);

            const auto x = data[i];
            data[i] = (1.0f - depth) * x + depth * x * carrier;
        }

        endPhase = p;
    }

    phase = endPhase;
}
