#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "mixer/SendDelayLine.h"
#include "support/RealtimeGuard.h"
#include "support/ResidentMemory.h"

// The send's line must sound exactly like JUCE's third-order Lagrange line it stands for:
// every sample equal, through delay changes, wrap-arounds of the ring and resets.
TEST (SendDelayLineTest, EverySampleEqualsJuceLagrangeLine)
{
    for (const int maximum : { 10, 1000 })
    {
        SCOPED_TRACE (maximum);
        SendDelayLine line;
        line.setMaximumDelayInSamples (maximum);
        line.prepare();
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> reference (maximum);
        reference.prepare ({ 48000.0, 64, 2 });

        juce::Random random (7);
        int differences = 0;
        for (int block = 0; block < 200; ++block)
        {
            if (block == 120)
            {
                line.reset();
                reference.reset();
            }

            // Delays from 0 past the maximum (both limit it), fractional, changing per sample.
            const float delay = random.nextFloat() * (float) maximum * 1.1f;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 64; ++i)
                {
                    const float input = random.nextFloat() * 2.0f - 1.0f;
                    const float sampleDelay = delay + 0.37f * (float) i;
                    line.pushSample (channel, input);
                    reference.pushSample (channel, input);
                    line.setDelay (sampleDelay);
                    reference.setDelay (juce::jmin (sampleDelay, (float) reference.getMaximumDelayInSamples()));
                    differences += line.popSample (channel) != reference.popSample (channel) ? 1 : 0;
                }

            // The block form, as the reverb's pre-delay uses it.
            juce::AudioBuffer<float> ours (2, 32), theirs (2, 32);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 32; ++i)
                    ours.setSample (channel, i, random.nextFloat() - 0.5f);
            theirs.makeCopyOf (ours);
            juce::dsp::AudioBlock<float> ourBlock (ours), theirBlock (theirs);
            line.process (ourBlock);
            reference.process (juce::dsp::ProcessContextReplacing<float> (theirBlock));
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 32; ++i)
                    differences += ours.getSample (channel, i) != theirs.getSample (channel, i) ? 1 : 0;
        }
        EXPECT_EQ (differences, 0);
    }
}

// A send holds 20 s per channel for its longest echo: an idle one must not keep that memory,
// and one in use keeps about what it has written.
TEST (SendDelayLineTest, MemoryBecomesResidentOnlyAsItIsWritten)
{
    constexpr int maximum = 20 * 48000;
    const auto before = residentProcessBytes();
    SendDelayLine line;
    line.setMaximumDelayInSamples (maximum);
    line.prepare();
    line.reset();
    EXPECT_LT (residentProcessBytes(), before + 1024 * 1024);   // the line holds 7.7 MB

    line.setDelay (100.0f);
    for (int i = 0; i < maximum + 10; ++i)
        for (int channel = 0; channel < 2; ++channel)
        {
            line.pushSample (channel, 0.25f);
            line.popSample (channel);
        }
    EXPECT_GT (residentProcessBytes(), before + 7 * 1024 * 1024);
}

// An echo written before a reset is gone after it, and the reset allocates nothing.
TEST (SendDelayLineTest, ResetSilencesWhatWasWritten)
{
    for (const int written : { 1, 3000, 20000 })
    {
        SCOPED_TRACE (written);
        constexpr int maximum = 10000;
        SendDelayLine line;
        line.setMaximumDelayInSamples (maximum);
        line.prepare();
        line.setDelay (1000.0f);
        for (int i = 0; i < written; ++i)
        {
            line.pushSample (1, 1.0f);
            line.popSample (1);
        }
        {
            RealtimeGuard guard;
            line.reset();
            EXPECT_EQ (guard.allocations(), 0);
        }
        float heard = 0.0f;
        for (int i = 0; i < maximum + 10; ++i)
        {
            line.pushSample (1, 0.0f);
            line.setDelay ((float) (i % maximum));
            heard = juce::jmax (heard, std::abs (line.popSample (1)));
        }
        EXPECT_EQ (heard, 0.0f);
    }
}
