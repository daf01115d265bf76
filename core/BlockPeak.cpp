/*
 * Measures the largest magnitude in a run of float samples with whichever of three kernels the
 * processor runs. The overloads that take a buffer or no kernel end in the one that takes a kernel
 * and a pointer, which turns null or empty input into 0 and picks the loop. The default kernel is
 * the widest one supported, chosen on first use and kept for the process. The two vector loops
 * treat leftover samples differently: AVX2 hands them to the scalar loop, AVX-512 masks its last
 * load.
 */
#include "BlockPeak.h"

#include <algorithm>
#include <cmath>

#if (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__))
 #include <immintrin.h>
 #define RIMBALTO_BLOCK_PEAK_X86 1
#endif

namespace
{
    float scalarPeak (const float* samples, int numSamples) noexcept
    {
        float peak = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (samples[i]));

        return peak;
    }

   #if RIMBALTO_BLOCK_PEAK_X86
    // Two running maxima, so that each step waits for the one two before it, not the one before.
    __attribute__ ((target ("avx2")))
    float avx2Peak (const float* samples, int numSamples) noexcept
    {
        // Clears the sign bit, which gives a float's absolute value: -0.5f is 0xbf000000 and
        // becomes 0x3f000000, 0.5f.
        const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        __m256 a = _mm256_setzero_ps(), b = _mm256_setzero_ps();
        int i = 0;

        for (; i + 16 <= numSamples; i += 16)
        {
            a = _mm256_max_ps (a, _mm256_and_ps (_mm256_loadu_ps (samples + i), magnitude));
            b = _mm256_max_ps (b, _mm256_and_ps (_mm256_loadu_ps (samples + i + 8), magnitude));
        }

        // Fewer than 16 samples remain, so at most one group of eight fits: of 29 samples the loop
        // takes 16, this step 8 and the scalar tail the last 5.
        if (i + 8 <= numSamples)
        {
            a = _mm256_max_ps (a, _mm256_and_ps (_mm256_loadu_ps (samples + i), magnitude));
            i += 8;
        }

        a = _mm256_max_ps (a, b);
        __m128 m = _mm_max_ps (_mm256_castps256_ps128 (a), _mm256_extractf128_ps (a, 1));
        m = _mm_max_ps (m, _mm_movehl_ps (m, m));
        m = _mm_max_ss (m, _mm_movehdup_ps (m));
        return std::max (_mm_cvtss_f32 (m), scalarPeak (samples + i, numSamples - i));
    }

    __attribute__ ((target ("avx512f")))
    float avx512Peak (const float* samples, int numSamples) noexcept
    {
        __m512 a = _mm512_setzero_ps(), b = _mm512_setzero_ps();
        int i = 0;

        for (; i + 32 <= numSamples; i += 32)
        {
            a = _mm512_max_ps (a, _mm512_abs_ps (_mm512_loadu_ps (samples + i)));
            b = _mm512_max_ps (b, _mm512_abs_ps (_mm512_loadu_ps (samples + i + 16)));
        }

        for (; i < numSamples; i += 16)
        {
            const int lanes = std::min (16, numSamples - i);
            // One bit per lane still inside the block: with 40 samples the loop above takes 32,
            // then lanes is 8 and active is 0xff. Masked lanes are not read and come in as 0,
            // which cannot raise a maximum of magnitudes.
            const auto active = (__mmask16) (lanes == 16 ? 0xffff : (1u << lanes) - 1u);
            a = _mm512_max_ps (a, _mm512_abs_ps (_mm512_maskz_loadu_ps (active, samples + i)));
        }

        return _mm512_reduce_max_ps (_mm512_max_ps (a, b));
    }
   #endif
}

bool BlockPeak::isSupported (Kernel kernel) noexcept
{
    switch (kernel)
    {
       #if RIMBALTO_BLOCK_PEAK_X86
        case Kernel::avx2:
        {
            static const bool avx2 = __builtin_cpu_supports ("avx2");
            return avx2;
        }
        case Kernel::avx512:
        {
            static const bool avx512 = __builtin_cpu_supports ("avx512f");
            return avx512;
        }
       #endif
        case Kernel::scalar:
            return true;
        default:
            return false;
    }
}

BlockPeak::Kernel BlockPeak::best() noexcept
{
    static const Kernel chosen = isSupported (Kernel::avx512) ? Kernel::avx512
                               : isSupported (Kernel::avx2)   ? Kernel::avx2
                                                              : Kernel::scalar;
    return chosen;
}

// The kernel is not checked against isSupported() here, so a caller that names one must have asked
// first: a processor faults on instructions it lacks. A build without the vector kernels uses the
// scalar loop for every value.
float BlockPeak::of (Kernel kernel, const float* samples, int numSamples) noexcept
{
    if (samples == nullptr || numSamples <= 0)
        return 0.0f;

    switch (kernel)
    {
       #if RIMBALTO_BLOCK_PEAK_X86
        case Kernel::avx512: return avx512Peak (samples, numSamples);
        case Kernel::avx2:   return avx2Peak (samples, numSamples);
       #endif
        default:             return scalarPeak (samples, numSamples);
    }
}

float BlockPeak::of (const float* samples, int numSamples) noexcept
{
    return of (best(), samples, numSamples);
}

float BlockPeak::of (const juce::AudioBuffer<float>& buffer, int channel, int startSample, int numSamples) noexcept
{
    if (buffer.hasBeenCleared())
        return 0.0f;

    return of (buffer.getReadPointer (channel, startSample), numSamples);
}

float BlockPeak::of (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    float peak = 0.0f;

    if (! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            peak = std::max (peak, of (buffer.getReadPointer (channel, startSample), numSamples));

    return peak;
}
