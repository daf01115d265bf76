#include <gtest/gtest.h>

#include <vector>

#include "core/BlockPeak.h"

namespace
{
    // What JUCE's buffer reports, the value every kernel must give.
    float juceMagnitude (const float* samples, int numSamples)
    {
        juce::AudioBuffer<float> view (const_cast<float**> (&samples), 1, numSamples);
        return view.getMagnitude (0, 0, numSamples);
    }
}

// Every length a block or its vector tails can have, at every alignment, with the largest
// magnitude (of either sign) placed first, last and in between.
TEST (BlockPeak, EveryKernelGivesTheBuffersMagnitude)
{
    juce::Random random (11);
    std::vector<float> data (600);

    for (auto kernel : { BlockPeak::Kernel::scalar, BlockPeak::Kernel::avx2, BlockPeak::Kernel::avx512 })
    {
        if (! BlockPeak::isSupported (kernel))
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

                    EXPECT_EQ (BlockPeak::of (kernel, data.data() + offset, length), juceMagnitude (data.data() + offset, length));
                }
    }
}

// Silence, negative zeros and values below the normal range: what the silence tests compare
// against the smallest normal float.
TEST (BlockPeak, SilenceAndTinyValues)
{
    std::vector<float> zeros (256, 0.0f), negativeZeros (256, -0.0f), tiny (256, 0.0f);
    tiny[200] = -1.0e-40f;

    for (auto kernel : { BlockPeak::Kernel::scalar, BlockPeak::Kernel::avx2, BlockPeak::Kernel::avx512 })
    {
        if (! BlockPeak::isSupported (kernel))
            continue;

        EXPECT_EQ (BlockPeak::of (kernel, zeros.data(), 256), 0.0f);
        EXPECT_EQ (BlockPeak::of (kernel, negativeZeros.data(), 256), 0.0f);
        EXPECT_EQ (BlockPeak::of (kernel, tiny.data(), 256), 1.0e-40f);
    }
}

// Over the channels of a buffer, and 0 for a buffer marked clear.
TEST (BlockPeak, BufferChannelsAndClearBuffers)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    EXPECT_EQ (BlockPeak::of (buffer, 0, 256), 0.0f);

    buffer.setSample (0, 10, 0.25f);
    buffer.setSample (1, 250, -0.5f);
    EXPECT_EQ (BlockPeak::of (buffer, 0, 0, 256), 0.25f);
    EXPECT_EQ (BlockPeak::of (buffer, 1, 0, 256), 0.5f);
    EXPECT_EQ (BlockPeak::of (buffer, 0, 256), 0.5f);
    EXPECT_EQ (BlockPeak::of (buffer, 0, 200), 0.25f);   // the range only
    EXPECT_EQ (BlockPeak::of (buffer, 0, 200), buffer.getMagnitude (0, 200));
}
