// The whole chain: exact bypass, silent blocks, section order and the realtime rule.
#include "pads/EffectChain.h"
#include "support/RealtimeGuard.h"
#include "EffectTestSignals.h"

#include <gtest/gtest.h>

using effect_test::bitIdentical;
using effect_test::everySectionOn;

// Runs whole chains on noise, ramps and constants and compares the output bit by bit, or with
// hand-computed values. Several tests process two copies of one input, or keep the original, so a
// section that should be idle cannot hide a tiny change. Since a chain carries ring phase and
// filter state from block to block, tests that compare chains prepare them alike and feed them the
// same audio in the same order. The last test moves the parameters on each block while counting
// allocations.
TEST (EffectChainTest, SectionsThatAreOffPassTheSignalBitIdentical)
{
    // Every section off, with settings that would change the sound if any ran.
    auto settings = everySectionOn();
    settings.distortionOn = settings.filterOn = settings.compOn = settings.transientOn = false;

    for (auto owner : { EffectChain::Owner::pad, EffectChain::Owner::bus })
    {
        EffectChain chain (owner);
        chain.prepare (effect_test::spec (44100.0, 256), 1);

        PadFilterModulation modulation;
        modulation.filterEnvOn = true;
        modulation.filterEnvAmount = 1.0f;

        juce::AudioBuffer<float> buffer (2, 256);
        for (int block = 0; block < 4; ++block)
        {
            effect_test::fillNoise (buffer, 1.5f, block + 1);
            juce::AudioBuffer<float> original (buffer);
            // Only a pad gets the modulation. Its envelope is on at full amount, so it would be
            // heard if the switched-off filter still ran.
            chain.process (buffer, false, false, settings, owner == EffectChain::Owner::pad ? &modulation : nullptr);
            ASSERT_TRUE (bitIdentical (buffer, original)) << block;
        }
    }
}

TEST (EffectChainTest, DistortionWithItsDefaultsPassesTheSignalBitIdentical)
{
    EffectChain chain;
    chain.prepare (effect_test::spec (44100.0, 256), 0);

    EffectChainSettings settings;
    settings.distortionOn = true;   // bits 16, rate 1, no shaping, ring depth 0

    juce::AudioBuffer<float> buffer (2, 256);
    // Noise of this kind does not fall on 16-bit steps, so even rounding to the default 16 bits
    // would break the bit comparison.
    effect_test::fillNoise (buffer, 1.0f);
    juce::AudioBuffer<float> original (buffer);
    chain.process (buffer, false, false, settings);
    EXPECT_TRUE (bitIdentical (buffer, original));
}

TEST (EffectChainTest, SilentBlocksChangeNothingAndAdvanceNothing)
{
    EffectChain chain;
    chain.prepare (effect_test::spec (44100.0, 128), 0);
    const auto settings = everySectionOn();

    juce::AudioBuffer<float> buffer (2, 128);
    effect_test::fillNoise (buffer, 0.5f);
    // One audible block moves the ring phase off its starting value, so that the later check can
    // tell a frozen phase from a reset one.
    chain.process (buffer, false, false, settings);
    const auto phase = chain.getRingModulator().getPhase();

    // The caller flags the block silent; whatever is in it stays as it is.
    effect_test::fillNoise (buffer, 0.5f, 7);
    juce::AudioBuffer<float> original (buffer);
    chain.process (buffer, true, false, settings);
    EXPECT_TRUE (bitIdentical (buffer, original));
    EXPECT_EQ (chain.getRingModulator().getPhase(), phase);
}

TEST (EffectChainTest, SilentBlocksDoNotMoveTheFilterState)
{
    // Two chains see the same audio; one gets silent blocks in between. Afterwards both
    // must produce exactly the same output.
    EffectChain a, b;
    // Both chains are prepared with the mode used in the settings, so no mode switch disturbs the
    // comparison.
    for (auto* c : { &a, &b })
        c->prepare (effect_test::spec (44100.0, 128), 8);

    EffectChainSettings settings;
    settings.filterOn = true;
    settings.filterMode = 8;
    settings.filterCut = 800.0f;

    juce::AudioBuffer<float> bufferA (2, 128), bufferB (2, 128), silence (2, 128);
    for (int block = 0; block < 6; ++block)
    {
        effect_test::fillNoise (bufferA, 0.5f, block + 10);
        bufferB.makeCopyOf (bufferA);
        a.process (bufferA, false, false, settings);

        silence.clear();
        // The extra silent block is the only difference between the chains. If it let the filter
        // state decay, the next block from b would no longer match a.
        b.process (silence, true, false, settings);
        b.process (bufferB, false, false, settings);
        ASSERT_TRUE (bitIdentical (bufferA, bufferB)) << block;
    }
}

TEST (EffectChainTest, RingPhaseRunsOnAcrossChainBlocks)
{
    EffectChainSettings settings;
    settings.distortionOn = true;
    settings.ringFreq = 313.0f;
    settings.ringDepth = 1.0f;

    EffectChain whole, split;
    whole.prepare (effect_test::spec (48000.0, 256), 0);
    split.prepare (effect_test::spec (48000.0, 256), 0);

    juce::AudioBuffer<float> input (2, 256);
    effect_test::fillNoise (input, 0.7f);
    juce::AudioBuffer<float> one (input);
    whole.process (one, false, false, settings);

    juce::AudioBuffer<float> first (2, 100), second (2, 156);
    for (int ch = 0; ch < 2; ++ch)
    {
        first.copyFrom (ch, 0, input, ch, 0, 100);
        second.copyFrom (ch, 0, input, ch, 100, 156);
    }
    split.process (first, false, false, settings);
    split.process (second, false, false, settings);

    // Only the second part can reveal a restarted phase. At 313 Hz a cycle lasts about 153.4
    // samples, so at sample 100 the ring is about 0.65 of a cycle in, and starting again from zero
    // would give other values. The sample-hold rate stays at its default of 1, so no runs of held
    // samples blur the seam.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 156; ++i)
            ASSERT_EQ (second.getSample (ch, i), one.getSample (ch, 100 + i)) << ch << " " << i;
}

TEST (EffectChainTest, SampleHoldRunsRestartAtBlockStarts)
{
    EffectChainSettings settings;
    settings.distortionOn = true;
    settings.bitCrusherRate = 0.9f;   // runs of 5

    EffectChain chain (EffectChain::Owner::bus);
    chain.prepare (effect_test::spec (48000.0, 64), 0);

    juce::AudioBuffer<float> buffer (2, 12);
    // On a ramp each held value tells which sample it came from: 0.05 at index 7 was taken at
    // index 5. Twelve samples make two full runs and a third cut off after two.
    for (int i = 0; i < 12; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, (float) i * 0.01f);

    chain.process (buffer, false, false, settings);
    const float expected[] = { 0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 10, 10 };
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ (buffer.getSample (1, i), expected[i] * 0.01f) << i;
}

TEST (EffectChainTest, StagesRunInTheirFixedOrder)
{
    // Crusher before the compressor's make-up: a quantised value then gets +6 dB exactly, so
    // the result is a multiple of the crusher step times the make-up gain.
    EffectChainSettings settings;
    settings.distortionOn = true;
    settings.bitCrusherBits = 4.0f;
    settings.compOn = true;
    settings.compThreshold = 0.0f;
    // Ratio 1 turns the compressor into a plain make-up gain, so nothing else touches the
    // quantised value.
    settings.compRatio = 1.0f;
    settings.compMakeup = 6.0f;

    EffectChain chain;
    chain.prepare (effect_test::spec (48000.0, 64), 0);
    juce::AudioBuffer<float> buffer (2, 4);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            buffer.setSample (ch, i, 0.3f);

    chain.process (buffer, false, false, settings);
    // Crushing first turns 0.3 into 0.25, and the make-up raises that to about 0.4988. In the
    // other order 0.3 would become about 0.599 and then be quantised, leaving a value on the
    // crusher's grid, which 0.4988 is not.
    EXPECT_NEAR (buffer.getSample (0, 3), 0.25f * std::pow (10.0f, 6.0f / 20.0f), 1.0e-5f);
}

TEST (EffectChainTest, NothingIsAllocatedWithEverySectionOnAndParametersMoving)
{
    for (auto owner : { EffectChain::Owner::pad, EffectChain::Owner::bus })
    {
        EffectChain chain (owner);
        chain.prepare (effect_test::spec (44100.0, 256), 0);

        // The modulation holds pointers to these flags and to the step values, so they have to
        // live as long as the blocks that use it.
        std::atomic<bool> noteOn { false }, noteOff { false };
        PadStepValues step;
        PadFilterModulation modulation;
        modulation.filterEnvOn = true;
        modulation.filterEnvAmount = 0.6f;
        modulation.filterAttack = 0.01f;
        modulation.filterHold = 0.02f;
        modulation.filterDecay = 0.2f;
        modulation.playMode = true;
        modulation.velToFilterCut = 0.5f;
        modulation.noteVelocity = 0.7f;
        modulation.noteOnSignal = &noteOn;
        modulation.noteOffSignal = &noteOff;
        modulation.stepValues = &step;

        juce::AudioBuffer<float> buffer (2, 256);
        auto settings = everySectionOn();

        // Counting starts here, after the chain, buffer and settings are built. An allocation
        // between this line and the check fails the test, including one made by the loop's own
        // code.
        RealtimeGuard guard;
        for (int block = 0; block < 240; ++block)
        {
            settings.filterMode = block % 12;
            settings.waveShaperType = block % 5;
            settings.transientClipperType = block % 3;
            settings.bitCrusherBits = 4.0f + (float) (block % 12);
            settings.compRatio = 1.0f + (float) (block % 7);
            settings.compAttack = 0.001f * (float) (1 + block % 5);
            settings.compRelease = 0.05f * (float) (1 + block % 4);
            settings.transientAttack = -1.0f + 0.01f * (float) block;
            settings.transientSustain = 0.5f - 0.005f * (float) block;
            settings.filterCut = 100.0f + 50.0f * (float) block;
            settings.ringFreq = 20.0f + 60.0f * (float) block;
            modulation.filterEnvOn = (block / 30) % 2 == 0;
            // Each cycle of 16 blocks starts a note at block 0 and ends it at block 8, while the
            // envelope switch flips every 30 blocks, so the two meet in changing combinations.
            noteOn = (block % 16) == 0;
            noteOff = (block % 16) == 8;
            if (block % 10 == 0)
            {
                // Step values run from -100 to 90 in tens, covering both directions.
                step.setPending (0, 0, 0, (block % 200) - 100);
                step.publishPending();
            }

            effect_test::fillNoise (buffer, 0.8f, block);
            const bool silent = block % 9 == 4;
            if (silent)
                buffer.clear();

            chain.process (buffer, silent, block % 13 == 0, settings,
                           owner == EffectChain::Owner::pad ? &modulation : nullptr);
        }

        EXPECT_EQ (guard.allocations(), 0);

        // The last block is number 239, and 239 % 9 is 5, so it was not silent: these samples are
        // processed audio and not cleared zeros.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
}
