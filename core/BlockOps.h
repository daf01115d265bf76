#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__))
 #include <immintrin.h>
 #define RIMBALTO_BLOCK_OPS_X86 1
#endif

// The plain per-sample steps of every block (sum into a bus, scale by a constant gain, the
// output's safety clip, the peak that pads, layers and buses measure) with AVX-512 or AVX2
// where the processor has them. Each gives exactly what the scalar loop (and JUCE's
// FloatVectorOperations and getMagnitude) gives: one rounding per operation, the same
// operations in the same order, so a render sounds the same on every processor. Which vector
// kernels the processor runs is decided here once, for the voices' interpolation too.
// Threads: any (the audio thread's blocks above all); nothing here allocates or waits.
class BlockOps
{
public:
    enum class Kernel { scalar, avx2, avx512 };

    static Kernel best() noexcept;
    static bool isSupported (Kernel) noexcept;

    // The largest |x| of the samples (0 for none): juce::AudioBuffer::getMagnitude's value for
    // every sample that is not NaN. JUCE's version finds the minimum and the maximum four
    // samples at a time, each in one chain of dependent steps.
    static float peak (const float* samples, int numSamples) noexcept;
    static float peak (Kernel, const float* samples, int numSamples) noexcept;

    // As the buffer's getMagnitude: 0 for a buffer marked clear; the second over every channel.
    static float peak (const juce::AudioBuffer<float>& buffer, int channel, int startSample, int numSamples) noexcept;
    static float peak (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

   #if RIMBALTO_BLOCK_OPS_X86
    // The largest lane of a register of magnitudes, by halving in registers (a max neither
    // rounds nor depends on the order; the lanes hold no NaN and no negative zero).
    __attribute__ ((target ("avx2")))
    static float largestLane (__m256 v) noexcept
    {
        __m128 m = _mm_max_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
        m = _mm_max_ps (m, _mm_movehl_ps (m, m));
        m = _mm_max_ss (m, _mm_movehdup_ps (m));
        return _mm_cvtss_f32 (m);
    }

    __attribute__ ((target ("avx512f")))
    static float largestLane (__m512 v) noexcept
    {
        const __m256 high = _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (v), 1));
        return largestLane (_mm256_max_ps (_mm512_castps512_ps256 (v), high));
    }
   #endif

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
