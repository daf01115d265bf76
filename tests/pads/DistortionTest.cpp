// Bit crusher, sample-rate reducer, wave shaper and ring modulator on synthetic buffers.
#include "pads/BitCrusher.h"
#include "pads/RingModulator.h"
#include "pads/WaveShaper.h"
#include "pads/EffectChain.h"
#include "EffectTestSignals.h"

#include <gtest/gtest.h>

using effect_test::bitIdentical;

// Quantising removes the remainder of the sample against a step of 2^-bits, keeping the sign.
TEST (BitCrusherTest, QuantisesTowardsZeroOntoSteps)
{
    struct Case { float bits, in, out; };
    // At 8 bits the step is 1/256: 0.3 * 256 = 76.8 is cut to 76, and 76 / 256 = 0.296875. At 1
    // bit, -0.7 must become -0.5; rounding down would give -1.0. At 16 bits 0.3 returns unchanged,
    // although cutting it to 1/65536 steps would alter it, so the full depth does not quantise.
    for (auto c : { Case { 8.0f, 0.3f, 0.296875f }, Case { 8.0f, -0.3f, -0.296875f },
                    Case { 1.0f, 0.7f, 0.5f }, Case { 1.0f, -0.7f, -0.5f },
                    Case { 2.0f, 0.99f, 0.75f }, Case { 16.0f, 0.3f, 0.3f }, Case { 8.0f, 0.0f, 0.0f } })
    {
        SCOPED_TRACE (juce::String (c.bits) + " bits on " + juce::String (c.in));
        BitCrusher crusher;
        // A rate of 1 gives a hold length of 0, which leaves the quantiser as the only effect.
        crusher.setParameters (c.bits, 1.0f);
        float sample = c.in;
        crusher.processChannel (&sample, 1);
        EXPECT_EQ (sample, c.out);
    }
}

TEST (BitCrusherTest, FractionalDepthUsesItsOwnStep)
{
    BitCrusher crusher;
    crusher.setParameters (2.5f, 1.0f);
    float sample = 0.3f;
    crusher.processChannel (&sample, 1);
    // The step for 2.5 bits is about 0.1768. 0.3 holds one whole step, so the result is 0.1768; a
    // depth cut to 2 or raised to 3 bits would give 0.25.
    const auto step = 1.0f / std::exp2 (2.5f);
    EXPECT_FLOAT_EQ (sample, std::floor (0.3f / step) * step);
}

TEST (BitCrusherTest, MatchesTheFmodRuleBitForBitAtAnyDepth)
{
    // The fixed seed repeats the same depths and samples in every run.
    juce::Random random (5);
    for (int round = 0; round < 200; ++round)
    {
        const auto bits = 1.0f + random.nextFloat() * 15.0f;
        SCOPED_TRACE (bits);
        BitCrusher crusher;
        crusher.setParameters (bits, 1.0f);
        const auto step = 1.0f / std::exp2 (bits);

        std::vector<float> samples;
        // 60 samples reach up to 4 in size and the last four up to 1e7. Near 16 bits those can
        // span about 6.6e11 steps, more than a 32-bit integer can count, so a quotient cast to int
        // would fail here.
        for (int i = 0; i < 64; ++i)
            samples.push_back ((random.nextFloat() * 2.0f - 1.0f) * (i < 60 ? 4.0f : 1.0e7f));
        // Exact multiples of the step have no remainder and must stay as they are; a quotient
        // rounded slightly low would lose a whole step.
        samples.push_back (step * 3.0f);
        samples.push_back (-step);

        auto crushed = samples;
        crusher.processChannel (crushed.data(), (int) crushed.size());

        // Compared exactly, so a faster way of computing the result has to agree with fmod in
        // every bit.
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ (crushed[i], samples[i] - std::fmod (samples[i], step)) << samples[i];
    }
}

TEST (BitCrusherTest, HoldLengthFromRate)
{
    struct Case { float rate; int hold; };
    // The values fit 50 * (1 - rate) rounded to the nearest integer with halves going to the even
    // one: 37.5 becomes 38, but 12.5 becomes 12. For 0.97 the float product falls just under 1.5
    // and gives 1.
    for (auto c : { Case { 0.0f, 50 }, Case { 0.25f, 38 }, Case { 0.75f, 12 }, Case { 0.97f, 1 },
                    Case { 0.9f, 5 }, Case { 1.0f, 0 } })
    {
        SCOPED_TRACE (c.rate);
        BitCrusher crusher;
        crusher.setParameters (16.0f, c.rate);
        EXPECT_EQ (crusher.getHoldLength(), c.hold);
    }
}

TEST (BitCrusherTest, HoldRunsRestartAtEveryBlock)
{
    BitCrusher crusher;
    crusher.setParameters (16.0f, 0.0f);   // hold 50

    std::vector<float> block (64);
    // Whole numbers counting up from 1 tell which input sample each output was held from.
    for (int i = 0; i < 64; ++i)
        block[(size_t) i] = (float) (i + 1);

    crusher.processChannel (block.data(), 64);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (block[(size_t) i], 1.0f) << i;
    // The second run starts at index 50, whose value is 51, and is cut off by the block end after
    // 14 of its 50 samples.
    for (int i = 50; i < 64; ++i)
        EXPECT_EQ (block[(size_t) i], 51.0f) << i;

    // The next block starts its own run at its first sample.
    std::vector<float> next (8);
    for (int i = 0; i < 8; ++i)
        next[(size_t) i] = (float) (100 + i);
    // Had the run carried on, 36 more samples would be held at 51, and all 8 here would show it.
    crusher.processChannel (next.data(), 8);
    for (auto v : next)
        EXPECT_EQ (v, 100.0f);
}

TEST (BitCrusherTest, HoldBelowTwoLeavesTheSignal)
{
    BitCrusher crusher;
    // Rate 0.97 gives a hold length of 1, where each sample stands for itself alone.
    crusher.setParameters (16.0f, 0.97f);
    std::vector<float> block { 0.1f, 0.2f, 0.3f, 0.4f };
    const auto copy = block;
    crusher.processChannel (block.data(), 4);
    EXPECT_EQ (block, copy);
}

//==============================================================================
namespace
{
    // Runs the shaper over a stereo block built from the values; returns the left channel.
    std::vector<float> shape (tavi::WaveShaper& shaper, const std::vector<float>& values)
    {
        // Both channels get the same values, so reading back the left one is enough. The block
        // refers to the buffer's memory, and the shaper writes its result there.
        juce::AudioBuffer<float> buffer (2, (int) values.size());
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < values.size(); ++i)
                buffer.setSample (ch, (int) i, values[i]);

        juce::dsp::AudioBlock<float> block (buffer);
        shaper.process (juce::dsp::ProcessContextReplacing<float> (block));
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + values.size() };
    }
}

TEST (WaveShaperTest, GainAndDriveAtDriveZero)
{
    tavi::WaveShaper shaper;
    shaper.prepare (effect_test::spec());
    shaper.setDrive (0.0f);
    // The gain follows drive^-2.642 * 0.6103 + 0.3903; for a drive of 1 that is 0.6103 + 0.3903 =
    // 1.0006.
    EXPECT_NEAR (shaper.getGain(), 1.0006f, 1.0e-4f);
    // The 0 to 1 setting maps onto a drive of 1 to 5, so 0 means a factor of 1 and not silence.
    EXPECT_FLOAT_EQ (shaper.getDrive(), 1.0f);

    shaper.setType (tavi::WaveShaper::soft);
    const std::vector<float> in { -0.9f, -0.5f, 0.0f, 0.25f, 0.5f, 1.0f };
    const auto out = shape (shaper, in);

    // The soft type has no dry share at drive 0: even there the output is tanh of the input times
    // the gain.
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR (out[i], std::tanh (in[i]) * 1.0006f, 1.0e-3f) << in[i];
}

TEST (WaveShaperTest, DirtUsesAtanWithItsOwnDriveAndGain)
{
    tavi::WaveShaper shaper;
    shaper.prepare (effect_test::spec());
    shaper.setDrive (0.5f);   // drive 3, atan drive 9
    shaper.setType (tavi::WaveShaper::dirt);

    // With drive 3 the gain is about 0.424, and the atan gain is (0.18 + 0.4) * 0.424, about
    // 0.246.
    const auto gain = std::pow (3.0f, -2.642f) * 0.6103f + 0.3903f;
    const auto atanGain = (9.0f * 0.02f + 0.4f) * gain;
    const std::vector<float> in { -0.3f, 0.05f, 0.2f };
    const auto out = shape (shaper, in);

    // The largest argument is 9 * -0.3 = -2.7, so these inputs stay inside the limit of 5.
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR (out[i], std::atan (juce::jlimit (-5.0f, 5.0f, 9.0f * in[i])) * atanGain, 3.0e-3f) << in[i];
}

TEST (WaveShaperTest, MixedTypesAtDriveZeroAndTypesOutOfRangeLeaveTheSignal)
{
    // The soft type cannot be in this list, as it shapes the signal at drive 0 too. The values -1
    // and 42 lie outside the types and must pass the input through.
    for (int type : { 0, 3, 4, 5, -1, 42 })
    {
        SCOPED_TRACE (type);
        tavi::WaveShaper shaper;
        shaper.prepare (effect_test::spec());
        shaper.setType (type);
        shaper.setDrive (0.0f);

        juce::AudioBuffer<float> buffer (2, 256);
        effect_test::fillNoise (buffer, 0.9f);
        juce::AudioBuffer<float> original (buffer);

        juce::dsp::AudioBlock<float> block (buffer);
        shaper.process (juce::dsp::ProcessContextReplacing<float> (block));
        // Bit equality rules out a wet share that is merely very small, as well as a gain of
        // 1.0006.
        EXPECT_TRUE (bitIdentical (buffer, original));
    }
}

TEST (WaveShaperTest, CompTypeClampsAtFullDrive)
{
    tavi::WaveShaper shaper;
    shaper.prepare (effect_test::spec (48000.0, 512));
    shaper.setType (tavi::WaveShaper::comp);
    shaper.setDrive (1.0f);   // drive 5, fully wet once the mix has moved (50 ms)

    juce::AudioBuffer<float> buffer (2, 512);
    // Ten blocks of 512 samples at 48 kHz last about 107 ms, twice the 50 ms the mix needs to
    // move.
    for (int block = 0; block < 10; ++block)
    {
        // Processing overwrites the buffer, so the full-scale input is written anew for every
        // block.
        for (int i = 0; i < 512; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, (i % 2) == 0 ? 1.0f : -1.0f);

        juce::dsp::AudioBlock<float> audioBlock (buffer);
        shaper.process (juce::dsp::ProcessContextReplacing<float> (audioBlock));
    }

    // Only the last block is read. Even samples went in at +1 and odd ones at -1, so the pair
    // checks both clamp limits and both channels.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.7f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 1), -0.7f);
}

TEST (WaveShaperTest, BlocksLongerThanPreparedAreShapedWhole)
{
    tavi::WaveShaper shaper;
    // Announces 64 samples per block, while the buffer below holds 300: four times 64 and a rest
    // of 44.
    shaper.prepare (effect_test::spec (48000.0, 64));
    shaper.setType (tavi::WaveShaper::rect);
    shaper.setDrive (0.0f);

    juce::AudioBuffer<float> buffer (2, 300);
    effect_test::fillNoise (buffer, 0.5f);
    juce::AudioBuffer<float> original (buffer);
    juce::dsp::AudioBlock<float> block (buffer);
    shaper.process (juce::dsp::ProcessContextReplacing<float> (block));
    // The rect type leaves the signal alone at drive 0, so a sample lost or changed at an inner
    // block border shows up as a difference.
    EXPECT_TRUE (bitIdentical (buffer, original));
}

//==============================================================================
namespace
{
    // Modulates the buffer in place and moves the ring's phase on by the buffer's length, so the
    // order of calls on one ring matters.
    void ringModulate (RingModulator& ring, juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        ring.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

TEST (RingModulatorTest, DepthZeroIsIdentity)
{
    RingModulator ring;
    ring.prepare (44100.0);
    ring.setParameters (1234.0f, 0.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    effect_test::fillNoise (buffer, 1.0f);
    juce::AudioBuffer<float> original (buffer);
    ringModulate (ring, buffer);
    // With no depth the carrier must not touch the signal at all, not even by a rounding error.
    EXPECT_TRUE (bitIdentical (buffer, original));
}

TEST (RingModulatorTest, FullDepthMultipliesBothChannelsByTheSameCarrier)
{
    constexpr double rate = 48000.0;
    RingModulator ring;
    ring.prepare (rate);
    // 375 / 48000 is 1/128 of a cycle per sample, so the 256 samples cover exactly two cycles.
    ring.setParameters (375.0f, 1.0f);   // 8 table positions per sample

    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, -0.25f);
    }

    ringModulate (ring, buffer);

    for (int i = 0; i < 256; ++i)
    {
        // The carrier starts at phase 0 after prepare: sample 0 is silent, and sample 32, a
        // quarter cycle in, passes at full level as 0.5 and -0.25. A phase moved on once per
        // channel would put the right channel out of step.
        const auto carrier = (float) std::sin (juce::MathConstants<double>::twoPi * 375.0 * i / rate);
        EXPECT_NEAR (buffer.getSample (0, i), 0.5f * carrier, 1.0e-5f) << i;
        EXPECT_NEAR (buffer.getSample (1, i), -0.25f * carrier, 1.0e-5f) << i;
    }
}

TEST (RingModulatorTest, PhaseRunsOnAcrossBlocks)
{
    RingModulator whole, split;
    // Both rings get the same rate and parameters, so the block borders are the only difference
    // between them.
    for (auto* r : { &whole, &split })
    {
        r->prepare (44100.0);
        r->setParameters (777.7f, 0.6f);
    }

    juce::AudioBuffer<float> input (2, 300);
    effect_test::fillNoise (input, 0.8f);

    juce::AudioBuffer<float> one (input);
    ringModulate (whole, one);

    // 137 samples are about 2.4 cycles at 777.7 Hz, so a phase that restarted with the second
    // block would be far off.
    juce::AudioBuffer<float> first (2, 137), second (2, 163);
    for (int ch = 0; ch < 2; ++ch)
    {
        first.copyFrom (ch, 0, input, ch, 0, 137);
        second.copyFrom (ch, 0, input, ch, 137, 163);
    }
    ringModulate (split, first);
    ringModulate (split, second);

    for (int ch = 0; ch < 2; ++ch)
    {
        // Exact equality requires the phase to advance sample by sample in the same way wherever
        // the blocks end.
        for (int i = 0; i < 137; ++i)
            EXPECT_EQ (first.getSample (ch, i), one.getSample (ch, i));
        for (int i = 0; i < 163; ++i)
            EXPECT_EQ (second.getSample (ch, i), one.getSample (ch, 137 + i));
    }

    // Equal end phases mean that blocks rendered after these would match as well.
    EXPECT_EQ (whole.getPhase(), split.getPhase());
}
