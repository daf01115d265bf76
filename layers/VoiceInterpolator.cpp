#include "VoiceInterpolator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined (__SSE2__) || defined (_M_X64)
 #include <immintrin.h>
#endif

#if defined (__GNUC__) || defined (__clang__)
 #define RIMBALTO_VOICE_NOINLINE __attribute__ ((noinline))
#else
 #define RIMBALTO_VOICE_NOINLINE __declspec (noinline)
#endif

// Built with -ffp-contract=off (CMakeLists.txt): the vector loops must round every product and
// sum on its own, as the scalar loop does, or fused multiply-adds would change the samples.

namespace
{
    // The interpolation loop of a steady run, one variant per channel routing. The position
    // runs in 32.32 fixed point here: integer additions do not wait for each other the way a
    // chain of double additions does, and 2^-32 of a sample per step is far below hearing.
    // The run goes in chunks: the interpolation writes a small local buffer, which is then
    // added to the output and measured for its peak in plain vector loops, so no sample waits
    // for the previous one's peak and the output adds need no per-sample bookkeeping.
    constexpr int chunkSize = 64;

    // Adds a chunk to the output and raises the peaks to its largest magnitudes (exactly the
    // max of std::abs over the chunk). The chunk buffers are 16-byte aligned.
    void addChunk (float* work0, float* work1, const float* out0, const float* out1, int n, float* peaks) noexcept
    {
        int k = 0;
        float peak0 = peaks[0], peak1 = peaks[1];

       #if defined (__SSE2__) || defined (_M_X64)
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 max0 = _mm_setzero_ps(), max1 = _mm_setzero_ps();

        for (; k + 4 <= n; k += 4)
        {
            const __m128 a = _mm_load_ps (out0 + k), b = _mm_load_ps (out1 + k);
            _mm_storeu_ps (work0 + k, _mm_add_ps (_mm_loadu_ps (work0 + k), a));
            _mm_storeu_ps (work1 + k, _mm_add_ps (_mm_loadu_ps (work1 + k), b));
            max0 = _mm_max_ps (max0, _mm_and_ps (a, magnitude));
            max1 = _mm_max_ps (max1, _mm_and_ps (b, magnitude));
        }

        alignas (16) float lanes0[4], lanes1[4];
        _mm_store_ps (lanes0, max0);
        _mm_store_ps (lanes1, max1);

        for (int lane = 0; lane < 4; ++lane)
        {
            peak0 = std::max (peak0, lanes0[lane]);
            peak1 = std::max (peak1, lanes1[lane]);
        }
       #endif

        for (; k < n; ++k)
        {
            work0[k] += out0[k];
            work1[k] += out1[k];
            peak0 = std::max (peak0, std::abs (out0[k]));
            peak1 = std::max (peak1, std::abs (out1[k]));
        }

        peaks[0] = peak0;
        peaks[1] = peak1;
    }

    // Asks for the audio the next chunk reads while this one is computed: many voices read
    // many places of many sounds at once, more streams than the processor follows by itself.
    void prefetchAhead (const float* left, const float* right, std::uint64_t fixed, std::uint64_t step, int available) noexcept
    {
       #if defined (__SSE2__) || defined (_M_X64)
        constexpr std::int64_t lineFloats = 16;
        const auto from = (std::int64_t) ((fixed + step * (std::uint64_t) chunkSize) >> 32);
        const auto to = std::min ((std::int64_t) ((fixed + step * (std::uint64_t) (2 * chunkSize)) >> 32) + 1,
                                  (std::int64_t) available - 1);

        for (std::int64_t i = from; i <= to; i += lineFloats)
        {
            _mm_prefetch (reinterpret_cast<const char*> (left + i), _MM_HINT_T0);

            if (right != nullptr)
                _mm_prefetch (reinterpret_cast<const char*> (right + i), _MM_HINT_T0);
        }
       #else
        (void) left; (void) right; (void) fixed; (void) step; (void) available;
       #endif
    }

    template <int routing, bool ramped>
    void interpolateChunk (float* out0, float* out1, int n, const float* left, const float* right,
                           std::uint64_t& fixed, std::uint64_t step, float left0Gain, float right1Gain,
                           LayerEnvelopeCursor::Ramp* ramp) noexcept
    {
        constexpr float fractionScale = 1.0f / 4294967296.0f;
        std::uint64_t p = fixed;

        for (int k = 0; k < n; ++k)
        {
            const int i = (int) (p >> 32);
            const float f = (float) (std::uint32_t) p * fractionScale;
            float l = left[i] * (1.0f - f) + left[i + 1] * f;
            float r = l;

            if constexpr (routing != 4)
            {
                r = right[i] * (1.0f - f) + right[i + 1] * f;

                if constexpr (routing == 1)  l = r = (l + r) * 0.5f;
                if constexpr (routing == 2)  r = l;
                if constexpr (routing == 3)  l = r;
            }

            if constexpr (ramped)
            {
                const float level = ramp->next();
                out0[k] = l * left0Gain * level;
                out1[k] = r * right1Gain * level;
            }
            else
            {
                out0[k] = l * left0Gain;
                out1[k] = r * right1Gain;
            }

            p += step;
        }

        fixed = p;
    }

   #if (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__))
    #define RIMBALTO_VOICE_AVX2 1

    // The same interpolation eight samples at a time with AVX2, for the runs at a constant
    // level, adding straight into the output and raising the peaks as addChunk does. Every lane
    // does exactly the scalar loop's arithmetic in the same order, so both give the same
    // samples. n is a multiple of 8; the audio of the next chunk is asked for every chunk. A
    // unit run (one source sample per output sample from a whole position) reads in order
    // with every fraction 0, as in the AVX-512 version below.
    template <int routing, bool unit>
    __attribute__ ((target ("avx2")))
    void interpolateAddAvx2 (float* work0, float* work1, int n, const float* left, const float* right,
                             std::uint64_t fixed, std::uint64_t step, float left0Gain, float right1Gain,
                             float* peaks, int available) noexcept
    {
        const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        __m256 max0 = _mm256_setzero_ps(), max1 = _mm256_setzero_ps();

        const __m256i laneSteps = _mm256_set_epi64x ((long long) (3 * step), (long long) (2 * step), (long long) step, 0);
        const __m256i fourSteps = _mm256_set1_epi64x ((long long) (4 * step));
        const __m256i eightSteps = _mm256_set1_epi64x ((long long) (8 * step));
        __m256i p0 = _mm256_add_epi64 (_mm256_set1_epi64x ((long long) fixed), laneSteps);
        __m256i p1 = _mm256_add_epi64 (p0, fourSteps);

        // 32-bit halves of four 64-bit lanes: the high (whole) halves below, the low above.
        const __m256i split = _mm256_set_epi32 (6, 4, 2, 0, 7, 5, 3, 1);
        const __m256i low16 = _mm256_set1_epi32 (0xffff);
        const __m256 twoTo16 = _mm256_set1_ps (65536.0f);
        const __m256 fractionScale = _mm256_set1_ps (1.0f / 4294967296.0f);
        const __m256i inOrder = _mm256_set_epi32 (7, 6, 5, 4, 3, 2, 1, 0);
        const __m256 one = _mm256_set1_ps (1.0f), half = _mm256_set1_ps (0.5f);
        const __m256 gain0 = _mm256_set1_ps (left0Gain), gain1 = _mm256_set1_ps (right1Gain);

        // At rates up to 1 no group of eight spans more than nine samples, and the positions
        // only grow: when the last group's window lies inside the buffer, every group's does,
        // and the per-group test below is skipped.
        const bool allWindowed = n >= 8 && (unit || step <= (std::uint64_t (1) << 32))
                                 && (std::int64_t) ((fixed + step * (std::uint64_t) (n - 8)) >> 32) + 9 <= (std::int64_t) available;

        for (int k = 0; k < n; k += 8)
        {
            if ((k & (chunkSize - 1)) == 0)
                prefetchAhead (left, right, fixed + step * (std::uint64_t) k, step, available);

            const std::uint64_t first = fixed + step * (std::uint64_t) k;
            const auto base = (std::int64_t) (first >> 32);
            __m256i index;
            __m256 f, g;

            if constexpr (unit)
            {
                index = _mm256_add_epi32 (_mm256_set1_epi32 ((int) base), inOrder);
                f = _mm256_setzero_ps();
                g = one;
            }
            else
            {
                const __m256i a = _mm256_permutevar8x32_epi32 (p0, split);
                const __m256i b = _mm256_permutevar8x32_epi32 (p1, split);
                index = _mm256_permute2x128_si256 (a, b, 0x20);
                const __m256i fraction = _mm256_permute2x128_si256 (a, b, 0x31);

                // The unsigned 32-bit fraction to float, rounded once as a scalar conversion
                // is: both 16-bit halves convert exactly and only the final addition rounds.
                const __m256 upper = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_srli_epi32 (fraction, 16)), twoTo16);
                const __m256 lower = _mm256_cvtepi32_ps (_mm256_and_si256 (fraction, low16));
                f = _mm256_mul_ps (_mm256_add_ps (upper, lower), fractionScale);
                g = _mm256_sub_ps (one, f);
            }

            // At rates up to about 1 the eight lanes read at most nine neighbouring samples:
            // two overlapping loads and a permutation fetch them faster than gathers.
            const bool windowed = allWindowed
                                  || (base + 9 <= (std::int64_t) available
                                      && (unit || (std::int64_t) ((first + 7 * step) >> 32) - base <= 7));
            __m256 l, r, l0, l1, r0, r1;

            if (windowed && unit)
            {
                l0 = _mm256_loadu_ps (left + base);
                l1 = _mm256_loadu_ps (left + base + 1);

                if constexpr (routing != 4)
                {
                    r0 = _mm256_loadu_ps (right + base);
                    r1 = _mm256_loadu_ps (right + base + 1);
                }
            }
            else if (windowed)
            {
                const __m256i offset = _mm256_sub_epi32 (index, _mm256_set1_epi32 ((int) base));
                l0 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (left + base), offset);
                l1 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (left + base + 1), offset);

                if constexpr (routing != 4)
                {
                    r0 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (right + base), offset);
                    r1 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (right + base + 1), offset);
                }
            }
            else
            {
                l0 = _mm256_i32gather_ps (left, index, 4);
                l1 = _mm256_i32gather_ps (left + 1, index, 4);

                if constexpr (routing != 4)
                {
                    r0 = _mm256_i32gather_ps (right, index, 4);
                    r1 = _mm256_i32gather_ps (right + 1, index, 4);
                }
            }

            l = _mm256_add_ps (_mm256_mul_ps (l0, g), _mm256_mul_ps (l1, f));
            r = l;

            if constexpr (routing != 4)
            {
                r = _mm256_add_ps (_mm256_mul_ps (r0, g), _mm256_mul_ps (r1, f));

                if constexpr (routing == 1)  l = r = _mm256_mul_ps (_mm256_add_ps (l, r), half);
                if constexpr (routing == 2)  r = l;
                if constexpr (routing == 3)  l = r;
            }

            const __m256 out0 = _mm256_mul_ps (l, gain0), out1 = _mm256_mul_ps (r, gain1);
            _mm256_storeu_ps (work0 + k, _mm256_add_ps (_mm256_loadu_ps (work0 + k), out0));
            _mm256_storeu_ps (work1 + k, _mm256_add_ps (_mm256_loadu_ps (work1 + k), out1));
            max0 = _mm256_max_ps (max0, _mm256_and_ps (out0, magnitude));
            max1 = _mm256_max_ps (max1, _mm256_and_ps (out1, magnitude));
            p0 = _mm256_add_epi64 (p0, eightSteps);
            p1 = _mm256_add_epi64 (p1, eightSteps);
        }

        peaks[0] = std::max (peaks[0], BlockOps::largestLane (max0));
        peaks[1] = std::max (peaks[1], BlockOps::largestLane (max1));
    }
   #endif

   #if RIMBALTO_VOICE_AVX2

    // The same once more sixteen samples at a time with AVX-512, and with masks for the run's
    // last samples, so no run ends in the scalar loop. A run that advances exactly one source
    // sample per output sample from a whole position (unit) reads its lanes in order: every
    // fraction is then 0, and the lanes do the same arithmetic on the same operands, with no
    // index or fraction to work out.
    #define RIMBALTO_VOICE_AVX512 1

    template <int routing, bool unit>
    __attribute__ ((target ("avx512f")))
    void interpolateAddAvx512 (float* work0, float* work1, int n, const float* left, const float* right,
                               std::uint64_t fixed, std::uint64_t step, float left0Gain, float right1Gain,
                               float* peaks, int available) noexcept
    {
        __m512 max0 = _mm512_setzero_ps(), max1 = _mm512_setzero_ps();

        const auto s = (long long) step;
        const __m512i laneSteps = _mm512_set_epi64 (7 * s, 6 * s, 5 * s, 4 * s, 3 * s, 2 * s, s, 0);
        const __m512i eightSteps = _mm512_set1_epi64 (8 * s);
        const __m512i sixteenSteps = _mm512_set1_epi64 (16 * s);
        __m512i p0 = _mm512_add_epi64 (_mm512_set1_epi64 ((long long) fixed), laneSteps);
        __m512i p1 = _mm512_add_epi64 (p0, eightSteps);

        // The whole (odd) and fraction (even) 32-bit halves of sixteen 64-bit positions.
        const __m512i wholeHalves = _mm512_set_epi32 (31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
        const __m512i fractionHalves = _mm512_set_epi32 (30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
        const __m512i inOrder = _mm512_set_epi32 (15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        const __m512 fractionScale = _mm512_set1_ps (1.0f / 4294967296.0f);
        const __m512 one = _mm512_set1_ps (1.0f), half = _mm512_set1_ps (0.5f);
        const __m512 gain0 = _mm512_set1_ps (left0Gain), gain1 = _mm512_set1_ps (right1Gain);

        // As in the AVX2 version: at rates up to 1, when the last whole group's window lies
        // inside the buffer, every whole group's does.
        const int wholeGroups = n / 16;
        const bool allWindowed = wholeGroups > 0 && (unit || step <= (std::uint64_t (1) << 32))
                                 && (std::int64_t) ((fixed + step * (std::uint64_t) ((wholeGroups - 1) * 16)) >> 32) + 17
                                        <= (std::int64_t) available;

        for (int k = 0; k < n; k += 16)
        {
            if ((k & (chunkSize - 1)) == 0)
                prefetchAhead (left, right, fixed + step * (std::uint64_t) k, step, available);

            const int lanes = std::min (16, n - k);
            const auto active = (__mmask16) (lanes == 16 ? 0xffff : (1u << lanes) - 1u);
            const std::uint64_t first = fixed + step * (std::uint64_t) k;
            const auto base = (std::int64_t) (first >> 32);
            __m512i index;
            __m512 f, g;

            if constexpr (unit)
            {
                index = _mm512_add_epi32 (_mm512_set1_epi32 ((int) base), inOrder);
                f = _mm512_setzero_ps();
                g = one;
            }
            else
            {
                index = _mm512_permutex2var_epi32 (p0, wholeHalves, p1);
                f = _mm512_mul_ps (_mm512_cvtepu32_ps (_mm512_permutex2var_epi32 (p0, fractionHalves, p1)), fractionScale);
                g = _mm512_sub_ps (one, f);
            }

            // At rates up to about 1 the sixteen lanes read at most seventeen neighbouring
            // samples: two loads and a permutation each. Otherwise, and for a masked last
            // stretch, the lanes are gathered.
            const bool windowed = lanes == 16
                                  && (allWindowed
                                      || (base + 17 <= (std::int64_t) available
                                          && (unit || (std::int64_t) ((first + 15 * step) >> 32) - base <= 15)));
            __m512 l0, l1, r0, r1;

            if (windowed)
            {
                if constexpr (unit)
                {
                    l0 = _mm512_loadu_ps (left + base);
                    l1 = _mm512_loadu_ps (left + base + 1);

                    if constexpr (routing != 4)
                    {
                        r0 = _mm512_loadu_ps (right + base);
                        r1 = _mm512_loadu_ps (right + base + 1);
                    }
                }
                else
                {
                    const __m512i offset = _mm512_sub_epi32 (index, _mm512_set1_epi32 ((int) base));
                    l0 = _mm512_permutexvar_ps (offset, _mm512_loadu_ps (left + base));
                    l1 = _mm512_permutexvar_ps (offset, _mm512_loadu_ps (left + base + 1));

                    if constexpr (routing != 4)
                    {
                        r0 = _mm512_permutexvar_ps (offset, _mm512_loadu_ps (right + base));
                        r1 = _mm512_permutexvar_ps (offset, _mm512_loadu_ps (right + base + 1));
                    }
                }
            }
            else
            {
                const __m512 zero = _mm512_setzero_ps();
                l0 = _mm512_mask_i32gather_ps (zero, active, index, left, 4);
                l1 = _mm512_mask_i32gather_ps (zero, active, index, left + 1, 4);

                if constexpr (routing != 4)
                {
                    r0 = _mm512_mask_i32gather_ps (zero, active, index, right, 4);
                    r1 = _mm512_mask_i32gather_ps (zero, active, index, right + 1, 4);
                }
            }

            __m512 l = _mm512_add_ps (_mm512_mul_ps (l0, g), _mm512_mul_ps (l1, f));
            __m512 r = l;

            if constexpr (routing != 4)
            {
                r = _mm512_add_ps (_mm512_mul_ps (r0, g), _mm512_mul_ps (r1, f));

                if constexpr (routing == 1)  l = r = _mm512_mul_ps (_mm512_add_ps (l, r), half);
                if constexpr (routing == 2)  r = l;
                if constexpr (routing == 3)  l = r;
            }

            const __m512 out0 = _mm512_mul_ps (l, gain0), out1 = _mm512_mul_ps (r, gain1);

            if (lanes == 16)
            {
                _mm512_storeu_ps (work0 + k, _mm512_add_ps (_mm512_loadu_ps (work0 + k), out0));
                _mm512_storeu_ps (work1 + k, _mm512_add_ps (_mm512_loadu_ps (work1 + k), out1));
                max0 = _mm512_max_ps (max0, _mm512_abs_ps (out0));
                max1 = _mm512_max_ps (max1, _mm512_abs_ps (out1));
            }
            else
            {
                _mm512_mask_storeu_ps (work0 + k, active, _mm512_add_ps (_mm512_maskz_loadu_ps (active, work0 + k), out0));
                _mm512_mask_storeu_ps (work1 + k, active, _mm512_add_ps (_mm512_maskz_loadu_ps (active, work1 + k), out1));
                max0 = _mm512_mask_max_ps (max0, active, max0, _mm512_abs_ps (out0));
                max1 = _mm512_mask_max_ps (max1, active, max1, _mm512_abs_ps (out1));
            }

            p0 = _mm512_add_epi64 (p0, sixteenSteps);
            p1 = _mm512_add_epi64 (p1, sixteenSteps);
        }

        // The lanes' largest value by halving in registers: a chain of sixteen scalar maxima
        // through memory cost more than the rest of a short run.
        peaks[0] = std::max (peaks[0], BlockOps::largestLane (max0));
        peaks[1] = std::max (peaks[1], BlockOps::largestLane (max1));
    }
   #endif

    // The runs the vector loops leave (all of a ramped run, the last few samples of one at a
    // constant level without AVX-512), in chunks through the scalar loop. Kept out of line so
    // that the common run, all vector, sets up no chunk buffers.
    template <int routing, bool ramped>
    RIMBALTO_VOICE_NOINLINE
    void interpolateChunks (float* work0, float* work1, int steps, const float* left, const float* right,
                            std::uint64_t fixed, std::uint64_t step, float left0Gain, float right1Gain,
                            float* peaks, LayerEnvelopeCursor::Ramp* ramp, int available) noexcept
    {
        alignas (32) float out0[chunkSize], out1[chunkSize];

        for (int done = 0; done < steps; done += chunkSize)
        {
            const int n = std::min (chunkSize, steps - done);
            prefetchAhead (left, right, fixed, step, available);
            interpolateChunk<routing, ramped> (out0, out1, n, left, right, fixed, step, left0Gain, right1Gain, ramp);
            addChunk (work0 + done, work1 + done, out0, out1, n, peaks);
        }
    }

    template <int routing>
    void interpolateRun (VoiceInterpolator::Kernel kernel, float* work0, float* work1, int steps,
                         const float* left, const float* right, std::uint64_t fixed, std::uint64_t step,
                         float left0Gain, float right1Gain, float* peaks,
                         LayerEnvelopeCursor::Ramp* ramp, int available) noexcept
    {
        if (ramp != nullptr)
        {
            interpolateChunks<routing, true> (work0, work1, steps, left, right, fixed, step, left0Gain, right1Gain, peaks, ramp, available);
            return;
        }

        const bool unit = step == (std::uint64_t (1) << 32) && (std::uint32_t) fixed == 0;
        int done = 0;

       #if RIMBALTO_VOICE_AVX512
        if (kernel == VoiceInterpolator::Kernel::avx512)
        {
            if (unit)
                interpolateAddAvx512<routing, true> (work0, work1, steps, left, right, fixed, step, left0Gain, right1Gain, peaks, available);
            else
                interpolateAddAvx512<routing, false> (work0, work1, steps, left, right, fixed, step, left0Gain, right1Gain, peaks, available);

            return;
        }
       #endif

       #if RIMBALTO_VOICE_AVX2
        if (kernel == VoiceInterpolator::Kernel::avx2 && steps >= 8)
        {
            done = steps & ~7;

            if (unit)
                interpolateAddAvx2<routing, true> (work0, work1, done, left, right, fixed, step, left0Gain, right1Gain, peaks, available);
            else
                interpolateAddAvx2<routing, false> (work0, work1, done, left, right, fixed, step, left0Gain, right1Gain, peaks, available);

            if (done == steps)
                return;
        }
       #endif

        (void) kernel; (void) unit;
        interpolateChunks<routing, false> (work0 + done, work1 + done, steps - done, left, right,
                                           fixed + step * (std::uint64_t) done, step, left0Gain, right1Gain, peaks, nullptr, available);
    }
}

double VoiceInterpolator::run (Kernel kernel, int routing, float* out0, float* out1, int steps,
                               const float* left, const float* right, double position, double rate,
                               float leftGain, float rightGain, float* peaks,
                               LayerEnvelopeCursor::Ramp* ramp, int available) noexcept
{
    // A run starts inside the buffer (position >= 0) at a positive rate below 2^31, where
    // truncation is the floor and the signed conversions give what unsigned ones would, in one
    // instruction each. Every path advances by step per sample, so the run ends where the
    // fixed point position says.
    constexpr double scale = 4294967296.0;
    const auto whole = (std::int64_t) position;
    const std::uint64_t fixed = ((std::uint64_t) whole << 32) + (std::uint64_t) (std::int64_t) ((position - (double) whole) * scale);
    const auto step = (std::uint64_t) (std::int64_t) (rate * scale);

    switch (routing)
    {
        case 1:  interpolateRun<1> (kernel, out0, out1, steps, left, right, fixed, step, leftGain, rightGain, peaks, ramp, available); break;
        case 2:  interpolateRun<2> (kernel, out0, out1, steps, left, right, fixed, step, leftGain, rightGain, peaks, ramp, available); break;
        case 3:  interpolateRun<3> (kernel, out0, out1, steps, left, right, fixed, step, leftGain, rightGain, peaks, ramp, available); break;
        case monoSource:
                 interpolateRun<monoSource> (kernel, out0, out1, steps, left, right, fixed, step, leftGain, rightGain, peaks, ramp, available); break;
        default: interpolateRun<0> (kernel, out0, out1, steps, left, right, fixed, step, leftGain, rightGain, peaks, ramp, available); break;
    }

    const std::uint64_t end = fixed + step * (std::uint64_t) std::max (steps, 0);
    return (double) (std::int64_t) (end >> 32) + (double) (std::uint32_t) end / scale;
}
