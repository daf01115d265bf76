#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "core/BlockOps.h"

namespace
{
    constexpr BlockOps::Kernel kernels[] = { BlockOps::Kernel::scalar, BlockOps::Kernel::avx2, BlockOps::Kernel::avx512 };
    constexpr int lengths[] = { 0, 1, 7, 8, 9, 15, 16, 17, 33, 255, 256, 257, 512 };
    constexpr int offsets[] = { 0, 1, 3 };

    std::vector<float> noise (int seed, size_t size)
    {
        juce::Random random (seed);
        std::vector<float> values (size);
        for (auto& x : values)
            x = random.nextFloat() * 4.0f - 2.0f;
        return values;
    }

    // What JUCE's buffer reports, the value every kernel must give.
    float juceMagnitude (const float* samples, int numSamples)
    {
        juce::AudioBuffer<float> view (const_cast<float**> (&samples), 1, numSamples);
        return view.getMagnitude (0, 0, numSamples);
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    // Runs a check for every kernel this processor has, at every length and alignment.
    template <typename Check>
    void forEveryKernelLengthAndOffset (Check check)
    {
        for (auto kernel : kernels)
            if (BlockOps::isSupported (kernel))
                for (int length : lengths)
                    for (int offset : offsets)
                    {
                        SCOPED_TRACE (testing::Message() << "kernel " << (int) kernel << " length " << length << " offset " << offset);
                        check (kernel, length, offset);
                    }
    }
}

// Every kernel gives JUCE's sums and products bit for bit, at every length and alignment, and
// writes nothing past the stretch it was given.
TEST (BlockOps, AddAndMultiplyMatchJuceBitForBit)
{
    forEveryKernelLengthAndOffset ([] (BlockOps::Kernel kernel, int length, int offset)
    {
        const auto source = noise (1, 600);
        auto expected = noise (2, 600), actual = expected;
        juce::FloatVectorOperations::add (expected.data() + offset, source.data() + offset, length);
        BlockOps::add (kernel, actual.data() + offset, source.data() + offset, length);
        EXPECT_TRUE (sameBits (expected, actual)) << "add";

        expected = noise (3, 600);
        actual = expected;
        juce::FloatVectorOperations::multiply (expected.data() + offset, 0.70710677f, length);
        BlockOps::multiply (kernel, actual.data() + offset, 0.70710677f, length);
        EXPECT_TRUE (sameBits (expected, actual)) << "multiply";
    });
}

// The output clip: within the level a sample passes untouched (negative zero too), beyond it
// it is held at the level, and anything that is no finite number becomes silence.
TEST (BlockOps, ClipHoldsTheLevelAndSilencesWhatIsNotFinite)
{
    constexpr float level = 1.5f;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<float, float>> cases { { 0.5f, 0.5f }, { -0.0f, -0.0f }, { 1.5f, 1.5f }, { 1.75f, 1.5f },
                                                       { -9.0f, -1.5f }, { inf, 0.0f }, { -inf, 0.0f }, { nan, 0.0f },
                                                       { std::numeric_limits<float>::max(), 1.5f }, { 1.0e-40f, 1.0e-40f } };
    forEveryKernelLengthAndOffset ([&] (BlockOps::Kernel kernel, int length, int offset)
    {
        auto samples = noise (4, 600);
        auto expected = samples;
        for (int i = 0; i < length; ++i)
        {
            const auto& c = cases[(size_t) i % cases.size()];
            samples[(size_t) (offset + i)] = c.first;
            expected[(size_t) (offset + i)] = c.second;
        }
        BlockOps::clipFinite (kernel, samples.data() + offset, level, length);
        EXPECT_TRUE (sameBits (expected, samples));
    });
}

// Every length a block or its vector tails can have, at every alignment, with the largest
// magnitude (of either sign) placed first, last and in between.
TEST (BlockOps, PeakOfEveryKernelIsTheBuffersMagnitude)
{
    juce::Random random (11);
    std::vector<float> data (600);

    for (auto kernel : kernels)
    {
        if (! BlockOps::isSupported (kernel))
            continue;

        for (int length : { 0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 64, 100, 255, 256, 257, 511 })
            for (int offset : { 0, 1, 5 })
                for (int place : { 0, 1, 2 })
                {
                    SCOPED_TRACE (testing::Message() << "kernel " << (int) kernel << " length " << length
                                                     << " offset " << offset << " place " << place);
                    for (auto& x : data)
                        x = random.nextFloat() * 1.8f - 0.9f;

                    if (length > 0)
                    {
                        const int at = place == 0 ? 0 : place == 1 ? length - 1 : length / 2;
                        data[(size_t) (offset + at)] = (at % 2 == 0) ? -0.95f : 0.97f;
                    }

                    EXPECT_EQ (BlockOps::peak (kernel, data.data() + offset, length), juceMagnitude (data.data() + offset, length));
                }
    }
}

// Silence, negative zeros and values below the normal range: what the silence tests compare
// against the smallest normal float.
TEST (BlockOps, PeakOfSilenceAndTinyValues)
{
    std::vector<float> zeros (256, 0.0f), negativeZeros (256, -0.0f), tiny (256, 0.0f);
    tiny[200] = -1.0e-40f;

    for (auto kernel : kernels)
    {
        if (! BlockOps::isSupported (kernel))
            continue;

        EXPECT_EQ (BlockOps::peak (kernel, zeros.data(), 256), 0.0f);
        EXPECT_EQ (BlockOps::peak (kernel, negativeZeros.data(), 256), 0.0f);
        EXPECT_EQ (BlockOps::peak (kernel, tiny.data(), 256), 1.0e-40f);
    }
}

// Over the channels of a buffer, and 0 for a buffer marked clear.
TEST (BlockOps, PeakOverBufferChannelsAndClearBuffers)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    EXPECT_EQ (BlockOps::peak (buffer, 0, 256), 0.0f);

    buffer.setSample (0, 10, 0.25f);
    buffer.setSample (1, 250, -0.5f);
    EXPECT_EQ (BlockOps::peak (buffer, 0, 0, 256), 0.25f);
    EXPECT_EQ (BlockOps::peak (buffer, 1, 0, 256), 0.5f);
    EXPECT_EQ (BlockOps::peak (buffer, 0, 256), 0.5f);
    EXPECT_EQ (BlockOps::peak (buffer, 0, 200), 0.25f);   // the range only
    EXPECT_EQ (BlockOps::peak (buffer, 0, 200), buffer.getMagnitude (0, 200));
}
