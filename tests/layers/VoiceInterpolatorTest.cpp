// The voice's sample loop: every vector version this processor has renders exactly the scalar
// loop's samples, peaks and end position, for every channel routing, rates below, at and above
// one source sample per output sample, whole and fractional start positions and run lengths
// around the vector widths; a run at exactly one source sample per output sample reads the
// source unchanged.
#include "layers/VoiceInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    using Kernel = VoiceInterpolator::Kernel;

    struct Rendered
    {
        std::vector<float> out0, out1;
        float peaks[2] {};
        double end = 0.0;
    };

    struct Source
    {
        std::vector<float> left, right;
    };

    Source makeSource (int length, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        Source source { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };

        for (int i = 0; i < length; ++i)
        {
            source.left[(size_t) i] = sample (random);
            source.right[(size_t) i] = sample (random);
        }

        return source;
    }

    LayerEnvelopeCursor::Ramp makeRamp()
    {
        LayerEnvelopeCursor::Ramp ramp;
        ramp.a = 0.2;
        ramp.span = 0.7;
        ramp.x = 0.1;
        ramp.dx = 0.003;
        return ramp;
    }

    // Renders into outputs that already hold audio (a voice adds to what other voices wrote).
    Rendered render (Kernel kernel, int routing, const Source& source, int steps, double position, double rate, bool ramped)
    {
        Rendered r { std::vector<float> ((size_t) steps), std::vector<float> ((size_t) steps) };

        for (int i = 0; i < steps; ++i)
        {
            r.out0[(size_t) i] = 0.25f * (float) std::sin (i * 0.1);
            r.out1[(size_t) i] = -0.125f * (float) std::cos (i * 0.07);
        }

        r.peaks[0] = 0.01f;
        auto ramp = makeRamp();
        const bool mono = routing == VoiceInterpolator::monoSource;
        r.end = VoiceInterpolator::run (kernel, routing, r.out0.data(), r.out1.data(), steps, source.left.data(),
                                        mono ? nullptr : source.right.data(), position, rate, 0.8f, -0.6f, r.peaks,
                                        ramped ? &ramp : nullptr, (int) source.left.size());
        return r;
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }
}

TEST (VoiceInterpolator, EveryVectorVersionRendersTheScalarLoopsSamples)
{
    std::vector<Kernel> kernels;

    for (auto k : { Kernel::avx2, Kernel::avx512 })
        if (VoiceInterpolator::isSupported (k))
            kernels.push_back (k);

    if (kernels.empty())
        GTEST_SKIP() << "no vector version on this processor";

    const auto source = makeSource (4000, 7);

    // 44.1 kHz audio at 48 kHz, exactly one sample per sample (the unit case), a hair off it,
    // an octave down and up, and a rate whose lanes reach beyond a window of loaded samples.
    const double rates[] { 44100.0 / 48000.0, 1.0, 1.0 + 1.0e-9, 0.5, 2.0, 1.37 };
    // -d stands for a run that ends d - 1 samples before the last sample it may read: at and
    // near the end the vector versions can no longer load whole windows for every group.
    const double starts[] { 0.0, 17.0, 0.3716, 1000.5, -1.0, -2.0, -8.0, -9.0, -10.0, -17.0, -18.0 };
    const int lengths[] { 1, 7, 8, 15, 16, 17, 63, 64, 100, 256, 1000 };

    for (auto kernel : kernels)
        for (int routing = 0; routing <= VoiceInterpolator::monoSource; ++routing)
            for (double rate : rates)
                for (double first : starts)
                    for (int steps : lengths)
                        for (bool ramped : { false, true })
                        {
                            double start = first;

                            if (start < 0.0)
                                start = std::floor ((double) source.left.size() - 1.0 - rate * (double) steps) + 1.0 + first;

                            const auto expected = render (Kernel::scalar, routing, source, steps, start, rate, ramped);
                            const auto actual = render (kernel, routing, source, steps, start, rate, ramped);
                            const auto what = ::testing::Message() << "kernel " << (int) kernel << " routing " << routing
                                                                   << " rate " << rate << " start " << start
                                                                   << " steps " << steps << " ramped " << ramped;
                            ASSERT_TRUE (sameBits (expected.out0, actual.out0)) << what;
                            ASSERT_TRUE (sameBits (expected.out1, actual.out1)) << what;
                            ASSERT_EQ (expected.peaks[0], actual.peaks[0]) << what;
                            ASSERT_EQ (expected.peaks[1], actual.peaks[1]) << what;
                            ASSERT_EQ (expected.end, actual.end) << what;
                        }
}

TEST (VoiceInterpolator, OneSourceSamplePerOutputSampleReadsTheSourceUnchanged)
{
    const auto source = makeSource (600, 11);

    for (auto kernel : { Kernel::scalar, Kernel::avx2, Kernel::avx512 })
    {
        if (! VoiceInterpolator::isSupported (kernel))
            continue;

        std::vector<float> out0 (300, 0.0f), out1 (300, 0.0f);
        float peaks[2] {};
        const double end = VoiceInterpolator::run (kernel, 0, out0.data(), out1.data(), 300, source.left.data(),
                                                   source.right.data(), 40.0, 1.0, 1.0f, 1.0f, peaks, nullptr, 600);
        EXPECT_EQ (end, 340.0);

        float peak = 0.0f;

        for (int i = 0; i < 300; ++i)
        {
            ASSERT_EQ (out0[(size_t) i], source.left[(size_t) i + 40]) << (int) kernel << " at " << i;
            ASSERT_EQ (out1[(size_t) i], source.right[(size_t) i + 40]) << (int) kernel << " at " << i;
            peak = std::max (peak, std::abs (source.left[(size_t) i + 40]));
        }

        EXPECT_EQ (peaks[0], peak);
    }
}
