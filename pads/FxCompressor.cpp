/*
 * Derives one gain per sample from the louder of two channels and applies it to both. Each chunk
 * takes two passes: the first turns level into a smoothed gain change in dB, the second adds
 * make-up and converts to linear gain. The smoothed value carries over between chunks and blocks,
 * so the gain stays continuous.
 */
#include "pads/FxCompressor.h"

#include <cmath>

namespace
{
    // 10^(dB / 20) = exp (dB x ln 10 / 20)
    constexpr float decibelsToNepers = 0.11512925464970229f;

    double coefficientFor (double seconds, double sampleRate) noexcept
    {
        const auto samples = seconds * sampleRate;
        // At 44.1 kHz, 0.01 s is 441 samples and gives about 0.9977. A time of 0 gives 0, so the
        // gain jumps straight to its target.
        return samples > 0.0 ? std::exp (-1.0 / samples) : 0.0;
    }
}

void FxCompressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    attackCoefficient = coefficientFor (attackTime, sampleRate);
    releaseCoefficient = coefficientFor (releaseTime, sampleRate);
    smoothed = 0.0;
    gainBuffer.assign (juce::jmax ((size_t) 1, (size_t) spec.maximumBlockSize), 0.0f);
}

void FxCompressor::setRatio (float newRatio) noexcept
{
    // Above 23.9 the compressor limits: an infinite ratio, slope -1.
    ratio = newRatio > 23.9f ? -std::numeric_limits<float>::infinity() : newRatio;
    // Ratio 2 gives -0.5; the infinite ratio gives -1, holding the output at the threshold.
    slope = 1.0f / ratio - 1.0f;
}

void FxCompressor::setAttack (double seconds) noexcept
{
    attackTime = seconds;
    attackCoefficient = coefficientFor (seconds, sampleRate);
}

void FxCompressor::setRelease (double seconds) noexcept
{
    releaseTime = seconds;
    releaseCoefficient = coefficientFor (seconds, sampleRate);
}

float FxCompressor::computeGainChange (float levelDb) const noexcept
{
    const auto x = levelDb - threshold;
    constexpr auto halfKnee = kneeWidth * 0.5f;

    if (x <= -halfKnee)
        return 0.0f;

    // The parabola joins both straight parts: at x = 1.5 it equals 1.5 x slope. At the threshold
    // with ratio 2 it gives -0.19 dB.
    if (x <= halfKnee)
        return (x + halfKnee) * (x + halfKnee) * (slope * 0.5f) / kneeWidth;

    return x * slope;
}

void FxCompressor::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();

    if (context.isBypassed || block.getNumChannels() != 2 || gainBuffer.empty())
        return;

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const auto numSamples = block.getNumSamples();

    // Cleared once per call, not per chunk, so the minimum covers the whole block.
    blockMinimum = 0.0f;

    // Blocks longer than prepared go through the gain buffer in pieces.
    for (size_t start = 0; start < numSamples; start += gainBuffer.size())
        processChunk (left + start, right + start, juce::jmin (gainBuffer.size(), numSamples - start));
}

void FxCompressor::processChunk (float* left, float* right, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto side = juce::jmax (std::abs (left[i]), std::abs (right[i]));
        // The inner floor keeps log10 away from 0.
        const auto level = juce::jmax (-100.0f, 20.0f * std::log10 (juce::jmax (side, 0.000001f)));
        const auto gainChange = (double) computeGainChange (level);

        // Gain changes are negative, so a smoothed value above the target means more reduction is
        // needed: that is the attack.
        const auto c = smoothed > gainChange ? attackCoefficient : releaseCoefficient;
        smoothed = c * smoothed + (1.0 - c) * gainChange;

        gainBuffer[i] = (float) smoothed;
        blockMinimum = juce::jmin (blockMinimum, (float) smoothed);
    }

    for (size_t i = 0; i < numSamples; ++i)
    {
        // Make-up is added after the minimum was taken, so the reported reduction excludes it.
        const auto totalDb = gainBuffer[i] + makeup;
        gainBuffer[i] = totalDb <= -100.0f ? 0.0f : std::exp (totalDb * decibelsToNepers);
    }

    juce::FloatVectorOperations::multiply (left, gainBuffer.data(), (int) numSamples);
    juce::FloatVectorOperations::multiply (right, gainBuffer.data(), (int) numSamples);
}
