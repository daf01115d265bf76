#pragma once

// The plain per-sample steps of every block (sum into a bus, scale by a constant gain, the
// output's safety clip) with AVX-512 or AVX2 where the processor has them. Each gives exactly
// what the scalar loop (and JUCE's FloatVectorOperations) gives: one rounding per operation,
// the same operations in the same order, so a render sounds the same on every processor.
// Threads: any (the audio thread's blocks above all); nothing here allocates or waits.
class BlockOps
{
public:
    enum class Kernel { scalar, avx2, avx512 };

    static Kernel best() noexcept;
    static bool isSupported (Kernel) noexcept;

    // destination[i] += source[i]
    static void add (float* destination, const float* source, int numSamples) noexcept;
    static void add (Kernel, float* destination, const float* source, int numSamples) noexcept;

    // samples[i] *= gain
    static void multiply (float* samples, float gain, int numSamples) noexcept;
    static void multiply (Kernel, float* samples, float gain, int numSamples) noexcept;

    // Limits every sample to +-level; a sample that is no finite number becomes 0 (clipping
    // alone would turn a filter that blew up into a full-scale constant).
    static void clipFinite (float* samples, float level, int numSamples) noexcept;
    static void clipFinite (Kernel, float* samples, float level, int numSamples) noexcept;
};
