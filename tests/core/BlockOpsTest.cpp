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

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }
}

// Every kernel gives JUCE's sums and products bit for bit, at every length and alignment, and
// writes nothing past the stretch it was given.
TEST (BlockOps, AddAndMultiplyMatchJuceBitForBit)
{
    for (auto kernel : kernels)
    {
        if (! BlockOps::isSupported (kernel))
            continue;

        for (int length : lengths)
            for (int offset : offsets)
            {
                SCOPED_TRACE (testing::Message() << "kernel " << (int) kernel << " length " << length << " offset " << offset);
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
            }
    }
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
    for (auto kernel : kernels)
    {
        if (! BlockOps::isSupported (kernel))
            continue;

        for (int length : lengths)
            for (int offset : offsets)
            {
                SCOPED_TRACE (testing::Message() << "kernel " << (int) kernel << " length " << length << " offset " << offset);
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
            }
    }
}
