#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The largest magnitude in a stretch of samples: the value juce::AudioBuffer::getMagnitude gives
// (for every sample that is not NaN), measured with AVX-512 or AVX2 where the processor has them.
// Pads, layers and buses measure each of their blocks, some twice; JUCE's own version finds the
// minimum and the maximum four samples at a time, each in one chain of dependent steps.
// Threads: any (the audio thread's blocks above all); nothing here allocates or waits.
class BlockPeak
{
public:
    enum class Kernel { scalar, avx2, avx512 };

    static Kernel best() noexcept;
    static bool isSupported (Kernel) noexcept;

    // The largest |x| of the samples (0 for none). kernel picks the code path (tests compare them).
    static float of (const float* samples, int numSamples) noexcept;
    static float of (Kernel kernel, const float* samples, int numSamples) noexcept;

    // As the buffer's getMagnitude: 0 for a buffer marked clear; the second over every channel.
    static float of (const juce::AudioBuffer<float>& buffer, int channel, int startSample, int numSamples) noexcept;
    static float of (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
};
