/*
 * Adds, scales, clips and finds the peak of runs of float samples, each in a scalar, an AVX2 and
 * an AVX-512 form. Calls that name no kernel pass the result of best() to the overload that takes
 * one; that overload turns away empty runs and switches to the matching function in the anonymous
 * namespace. A named kernel is not checked against isSupported there, so the caller must have done
 * so: running one the processor lacks is an illegal instruction. The vector forms use unaligned
 * loads and stores, so a run may start at any sample.
 */
#include "BlockOps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Also finishes the AVX2 version's last zero to seven samples, so a count of zero must stay
    // harmless here.
    void scalarAdd (float* destination, const float* source, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            destination[i] += source[i];
    }

    void scalarMultiply (float* samples, float gain, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] *= gain;
    }

    // As juce::jlimit (-level, level, x) for finite samples.
    void scalarClip (float* samples, float level, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            // NaN fails every ordered comparison and infinity exceeds the largest float, so both
            // count as not finite and become 0. With level 1, 1.5 gives 1 and -3 gives -1, but
            // +infinity gives 0, not 1.
            const bool finite = std::abs (x) <= std::numeric_limits<float>::max();
            samples[i] = finite ? (-level > x ? -level : (level < x ? level : x)) : 0.0f;
        }
    }

    float scalarPeak (const float* samples, int numSamples) noexcept
    {
        float peak = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (samples[i]));

        return peak;
    }

   #if RIMBALTO_BLOCK_OPS_X86
    // Two running maxima, so that each step waits for the one two before it, not the one before.
    __attribute__ ((target ("avx2")))
    float avx2Peak (const float* samples, int numSamples) noexcept
    {
        // All bits but the sign: ANDing a float with this gives its absolute value.
        const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        __m256 a = _mm256_setzero_ps(), b = _mm256_setzero_ps();
        int i = 0;

        for (; i + 16 <= numSamples; i += 16)
        {
            a = _mm256_max_ps (a, _mm256_and_ps (_mm256_loadu_ps (samples + i), magnitude));
            b = _mm256_max_ps (b, _mm256_and_ps (_mm256_loadu_ps (samples + i + 8), magnitude));
        }

        // Fewer than 16 samples remain, so at most one more group of eight fits. Of 29 samples the
        // loop takes 16, this step 8 and scalarPeak the last 5.
        if (i + 8 <= numSamples)
        {
            a = _mm256_max_ps (a, _mm256_and_ps (_mm256_loadu_ps (samples + i), magnitude));
            i += 8;
        }

        // With nothing left over scalarPeak returns 0, which cannot beat a maximum of magnitudes.
        return std::max (BlockOps::largestLane (_mm256_max_ps (a, b)), scalarPeak (samples + i, numSamples - i));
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

        // Up to 31 samples remain, done in at most two steps. Of 50 samples the loop above takes
        // 32, then this one takes 16 and finally 2.
        for (; i < numSamples; i += 16)
        {
            const int lanes = std::min (16, numSamples - i);
            // One bit for each lane in use: 2 samples left give (1 << 2) - 1 = 3, the two lowest
            // lanes.
            const auto active = (__mmask16) (lanes == 16 ? 0xffff : (1u << lanes) - 1u);
            // Lanes outside the mask are not read from memory, so the load never runs past the end
            // of the samples. They come back as zero, which leaves the maximum as it was.
            a = _mm512_max_ps (a, _mm512_abs_ps (_mm512_maskz_loadu_ps (active, samples + i)));
        }

        return BlockOps::largestLane (_mm512_max_ps (a, b));
    }

    __attribute__ ((target ("avx2")))
    void avx2Add (float* destination, const float* source, int numSamples) noexcept
    {
        int i = 0;
        for (; i + 8 <= numSamples; i += 8)
            _mm256_storeu_ps (destination + i, _mm256_add_ps (_mm256_loadu_ps (destination + i), _mm256_loadu_ps (source + i)));
        // The remainder after whole groups of eight: 20 samples leave 4 for the scalar loop.
        scalarAdd (destination + i, source + i, numSamples - i);
    }

    __attribute__ ((target ("avx2")))
    void avx2Multiply (float* samples, float gain, int numSamples) noexcept
    {
        const __m256 g = _mm256_set1_ps (gain);
        int i = 0;
        for (; i + 8 <= numSamples; i += 8)
            _mm256_storeu_ps (samples + i, _mm256_mul_ps (_mm256_loadu_ps (samples + i), g));
        scalarMultiply (samples + i, gain, numSamples - i);
    }

    // max (x, -level) then min (.., level) is the clamp above: each returns x whenever x is not
    // beyond its limit (negative zero included), and the non-finite lanes are zeroed after.
    __attribute__ ((target ("avx2")))
    void avx2Clip (float* samples, float level, int numSamples) noexcept
    {
        const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        const __m256 largest = _mm256_set1_ps (std::numeric_limits<float>::max());
        const __m256 low = _mm256_set1_ps (-level), high = _mm256_set1_ps (level);
        int i = 0;
        for (; i + 8 <= numSamples; i += 8)
        {
            const __m256 x = _mm256_loadu_ps (samples + i);
            // The comparison is ordered, so a NaN lane gives false like an infinite one. A true
            // lane is all one bits and a false lane all zero bits.
            const __m256 finite = _mm256_cmp_ps (_mm256_and_ps (x, magnitude), largest, _CMP_LE_OQ);
            const __m256 clipped = _mm256_min_ps (_mm256_max_ps (x, low), high);
            // ANDing with the lane mask keeps a finite result unchanged and turns the others into
            // +0.0, whatever the clamp made of them.
            _mm256_storeu_ps (samples + i, _mm256_and_ps (clipped, finite));
        }
        scalarClip (samples + i, level, numSamples - i);
    }

    __attribute__ ((target ("avx512f")))
    void avx512Add (float* destination, const float* source, int numSamples) noexcept
    {
        // No scalar tail is needed: the last step handles a partial group through its mask. For 20
        // samples the second step has 4 lanes and mask 0xf.
        for (int i = 0; i < numSamples; i += 16)
        {
            const int lanes = numSamples - i < 16 ? numSamples - i : 16;
            const auto active = (__mmask16) (lanes == 16 ? 0xffff : (1u << lanes) - 1u);
            const __m512 sum = _mm512_add_ps (_mm512_maskz_loadu_ps (active, destination + i), _mm512_maskz_loadu_ps (active, source + i));
            // The store is masked too, since a full one would overwrite up to 15 floats after the
            // end of the run.
            _mm512_mask_storeu_ps (destination + i, active, sum);
        }
    }

    __attribute__ ((target ("avx512f")))
    void avx512Multiply (float* samples, float gain, int numSamples) noexcept
    {
        const __m512 g = _mm512_set1_ps (gain);
        for (int i = 0; i < numSamples; i += 16)
        {
            const int lanes = numSamples - i < 16 ? numSamples - i : 16;
            const auto active = (__mmask16) (lanes == 16 ? 0xffff : (1u << lanes) - 1u);
            _mm512_mask_storeu_ps (samples + i, active, _mm512_mul_ps (_mm512_maskz_loadu_ps (active, samples + i), g));
        }
    }

    __attribute__ ((target ("avx512f")))
    void avx512Clip (float* samples, float level, int numSamples) noexcept
    {
        const __m512 largest = _mm512_set1_ps (std::numeric_limits<float>::max());
        const __m512 low = _mm512_set1_ps (-level), high = _mm512_set1_ps (level);
        for (int i = 0; i < numSamples; i += 16)
        {
            const int lanes = numSamples - i < 16 ? numSamples - i : 16;
            const auto active = (__mmask16) (lanes == 16 ? 0xffff : (1u << lanes) - 1u);
            const __m512 x = _mm512_maskz_loadu_ps (active, samples + i);
            const __mmask16 finite = _mm512_cmp_ps_mask (_mm512_abs_ps (x), largest, _CMP_LE_OQ);
            const __m512 clipped = _mm512_min_ps (_mm512_max_ps (x, low), high);
            // The two masks do different work: finite picks between the clamped value and zero,
            // while active decides which lanes are written at all. A non-finite sample inside the
            // run is therefore overwritten with zero, not skipped.
            _mm512_mask_storeu_ps (samples + i, active, _mm512_maskz_mov_ps (finite, clipped));
        }
    }
   #endif
}

// Where the x86 kernels are not built, their cases are absent and they fall to the default, so
// they report false.
bool BlockOps::isSupported (Kernel kernel) noexcept
{
    switch (kernel)
    {
       #if RIMBALTO_BLOCK_OPS_X86
        case Kernel::avx2:
        {
            // A static local, so the processor is asked on the first call and the answer kept.
            static const bool avx2 = __builtin_cpu_supports ("avx2");
            return avx2;
        }
        case Kernel::avx512:
        {
            // The feature asked for must match the target attribute of the AVX-512 functions
            // above; using further extensions in them would need a further test here.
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

// Tries the widest kernel first and keeps the choice for the life of the process. Scalar needs no
// test, as it runs everywhere.
BlockOps::Kernel BlockOps::best() noexcept
{
    static const Kernel chosen = isSupported (Kernel::avx512) ? Kernel::avx512
                               : isSupported (Kernel::avx2)   ? Kernel::avx2
                                                              : Kernel::scalar;
    return chosen;
}

void BlockOps::add (Kernel kernel, float* destination, const float* source, int numSamples) noexcept
{
    // Returns before either pointer is touched, so an empty run may come with null pointers.
    if (numSamples <= 0)
        return;

    switch (kernel)
    {
       #if RIMBALTO_BLOCK_OPS_X86
        case Kernel::avx512: avx512Add (destination, source, numSamples); return;
        case Kernel::avx2:   avx2Add (destination, source, numSamples); return;
       #endif
        // Without the x86 kernels, a request for one of them lands here and still gets its result
        // from the scalar loop.
        case Kernel::scalar:
        default:             scalarAdd (destination, source, numSamples); return;
    }
}

void BlockOps::multiply (Kernel kernel, float* samples, float gain, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    switch (kernel)
    {
       #if RIMBALTO_BLOCK_OPS_X86
        case Kernel::avx512: avx512Multiply (samples, gain, numSamples); return;
        case Kernel::avx2:   avx2Multiply (samples, gain, numSamples); return;
       #endif
        case Kernel::scalar:
        default:             scalarMultiply (samples, gain, numSamples); return;
    }
}

// The level must not be negative. Otherwise the limits cross and the kernels disagree: with level
// -1, a sample of 0 becomes 1 in the scalar version and -1 in the vector ones.
void BlockOps::clipFinite (Kernel kernel, float* samples, float level, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    switch (kernel)
    {
       #if RIMBALTO_BLOCK_OPS_X86
        case Kernel::avx512: avx512Clip (samples, level, numSamples); return;
        case Kernel::avx2:   avx2Clip (samples, level, numSamples); return;
       #endif
        case Kernel::scalar:
        default:             scalarClip (samples, level, numSamples); return;
    }
}

void BlockOps::add (float* destination, const float* source, int numSamples) noexcept   { add (best(), destination, source, numSamples); }
void BlockOps::multiply (float* samples, float gain, int numSamples) noexcept           { multiply (best(), samples, gain, numSamples); }
void BlockOps::clipFinite (float* samples, float level, int numSamples) noexcept        { clipFinite (best(), samples, level, numSamples); }

float BlockOps::peak (Kernel kernel, const float* samples, int numSamples) noexcept
{
    // Unlike the calls that write, this one also accepts a null pointer with a positive count, and
    // reports silence.
    if (samples == nullptr || numSamples <= 0)
        return 0.0f;

    switch (kernel)
    {
       #if RIMBALTO_BLOCK_OPS_X86
        case Kernel::avx512: return avx512Peak (samples, numSamples);
        case Kernel::avx2:   return avx2Peak (samples, numSamples);
       #endif
        case Kernel::scalar:
        default:             return scalarPeak (samples, numSamples);
    }
}

float BlockOps::peak (const float* samples, int numSamples) noexcept
{
    return peak (best(), samples, numSamples);
}

float BlockOps::peak (const juce::AudioBuffer<float>& buffer, int channel, int startSample, int numSamples) noexcept
{
    // JUCE flags a buffer it has cleared as a whole until someone asks for write access, so
    // silence is known without reading a sample.
    if (buffer.hasBeenCleared())
        return 0.0f;

    return peak (buffer.getReadPointer (channel, startSample), numSamples);
}

// The largest peak over all channels for the same range of samples, which must lie inside the
// buffer. A buffer with no channels, or an empty range, gives 0.
float BlockOps::peak (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    float largest = 0.0f;

    if (! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            largest = std::max (largest, peak (buffer.getReadPointer (channel, startSample), numSamples));

    return largest;
}
