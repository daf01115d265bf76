/*
 * Keeps a ring of samples per channel, both in one block of memory, and reads it back at a
 * fractional delay. Writing and reading step down through the ring together, so older samples lie
 * at higher indices and each push needs exactly one pop on its channel. One delay, set by
 * setDelay, serves both channels. A new maximum must be followed by prepare before other use,
 * since it moves the second channel's start.
 */
#include "mixer/SendDelayLine.h"

#include <cmath>

void SendDelayLine::setMaximumDelayInSamples (int maximumDelay)
{
    // Interpolation reads four neighbouring cells, hence the minimum of 4; the extra cell holds
    // the newest sample beside the longest delay.
    totalSize = juce::jmax (4, maximumDelay + 1);
}

void SendDelayLine::prepare()
{
    const std::lock_guard<std::mutex> replacingLine (replacing);
    buffer.allocate ((size_t) totalSize * (size_t) numChannels);
    writePos = {};
    readPos = {};
    written = {};
}

bool SendDelayLine::populate() noexcept
{
    const std::unique_lock<std::mutex> notReplaced (replacing, std::try_to_lock);
    return notReplaced.owns_lock() && buffer.populate();
}

void SendDelayLine::reset() noexcept
{
    writePos = {};
    readPos = {};

    if (buffer.data() == nullptr)
        return;

    // Writes go to index 0 first, then down from the end: what was written is index 0 and
    // the last written - 1 samples.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto count = (size_t) written[(size_t) channel];
        const auto start = (size_t) channel * (size_t) totalSize;

        if (count > 0)
        {
            buffer.clear (start, 1);
            // With totalSize 10 and 3 samples written, these lie at 0, 9 and 8: index 0 is cleared
            // above, the 2 cells from 8 on here.
            buffer.clear (start + (size_t) totalSize - (count - 1), count - 1);
        }

        written[(size_t) channel] = 0;
    }
}

void SendDelayLine::setDelay (float delayInSamples) noexcept
{
    delay = juce::jlimit (0.0f, (float) getMaximumDelayInSamples(), delayInSamples);
    delayInt = static_cast<int> (std::floor (delay));
    delayFrac = delay - (float) delayInt;

    // Lagrange interpolation is best with the fraction between 1 and 2.
    if (delayInt >= 1)
    {
        // 5.25 becomes 4 and 1.25: popSample then reads the samples 4 to 7 old and interpolates
        // between 5 and 6.
        delayFrac++;
        delayInt--;
    }
}

void SendDelayLine::pushSample (int channel, float sample) noexcept
{
    auto& position = writePos[(size_t) channel];
    channelData (channel)[position] = sample;
    position = (position + totalSize - 1) % totalSize;

    if (auto& count = written[(size_t) channel]; count < totalSize)
        ++count;
}

float SendDelayLine::popSample (int channel) noexcept
{
    auto& position = readPos[(size_t) channel];
    auto index1 = position + delayInt;
    auto index2 = index1 + 1;
    auto index3 = index2 + 1;
    auto index4 = index3 + 1;

    if (index4 >= totalSize)
    {
        index1 %= totalSize;
        index2 %= totalSize;
        index3 %= totalSize;
        index4 %= totalSize;
    }

    const auto* samples = channelData (channel);
    const auto value1 = samples[index1];
    const auto value2 = samples[index2];
    const auto value3 = samples[index3];
    const auto value4 = samples[index4];

    const auto d1 = delayFrac - 1.f;
    const auto d2 = delayFrac - 2.f;
    const auto d3 = delayFrac - 3.f;

    // A delay of exactly 5 gives delayFrac 1: only c2 is nonzero, at 1, so value2 passes
    // unchanged.
    const auto c1 = -d1 * d2 * d3 / 6.f;
    const auto c2 = d2 * d3 * 0.5f;
    const auto c3 = -d1 * d3 * 0.5f;
    const auto c4 = d1 * d2 / 6.f;

    position = (position + totalSize - 1) % totalSize;
    return value1 * c1 + delayFrac * (value2 * c2 + value3 * c3 + value4 * c4);
}

void SendDelayLine::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = juce::jmin ((int) block.getNumChannels(), numChannels);
    const auto numSamples = block.getNumSamples();

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = block.getChannelPointer ((size_t) channel);

        for (size_t i = 0; i < numSamples; ++i)
        {
            // Pushing first lets a delay of 0 return the sample itself.
            pushSample (channel, samples[i]);
            samples[i] = popSample (channel);
        }
    }
}
