// Compressor and transient shaper on synthetic buffers.
#include "pads/EffectChain.h"
#include "pads/FxCompressor.h"
#include "pads/TransientShaper.h"
#include "EffectTestSignals.h"
#include "support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
    // Checks gain reduction, metering, clipping and transient shaping against levels worked out by
    // hand. Some tests drive a bare FxCompressor or TransientShaper through small helpers that
    // process a buffer in place, so input that is needed for a comparison is copied first. Others
    // go through EffectChain, because they also look at its make-up gain and meter. Where audio is
    // run, the processor is prepared first, and settled levels are read near the end of a run,
    // when the start-up transient has died down.
    void runCompressor (FxCompressor& compressor, juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    void runShaper (TransientShaper& shaper, juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        shaper.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

TEST (FxCompressorTest, StaticCurveWithSoftKnee)
{
    FxCompressor compressor;
    compressor.setThreshold (-20.0f);
    compressor.setRatio (4.0f);   // slope -0.75

    struct Case { float level, gainChange; };
    // The cases fit a knee 3 dB wide, centred on the threshold. With d the distance above its
    // lower edge, the change inside the knee is -0.75 * d * d / 6. At -20 dB d is 1.5, giving
    // -0.28125; at -18.5 dB d is 3, giving -1.125, where the straight line takes over without a
    // jump. At 0 dB, 20 dB over the threshold, it is -15.
    for (auto c : { Case { -40.0f, 0.0f }, Case { -21.5f, 0.0f }, Case { -20.0f, -0.28125f },
                    Case { -18.5f, 1.5f * -0.75f }, Case { 0.0f, -15.0f }, Case { 10.0f, -22.5f } })
    {
        SCOPED_TRACE (c.level);
        EXPECT_NEAR (compressor.computeGainChange (c.level), c.gainChange, 1.0e-5f);
    }

    compressor.setRatio (1.0f);
    EXPECT_EQ (compressor.computeGainChange (0.0f), 0.0f);
}

TEST (FxCompressorTest, FifteenDecibelsOfReductionAtFourToOne)
{
    EffectChain chain (EffectChain::Owner::pad);
    chain.prepare (effect_test::spec (48000.0, 512), 0);

    EffectChainSettings settings;
    settings.compOn = true;
    settings.compThreshold = -20.0f;
    settings.compRatio = 4.0f;
    settings.compAttack = 0.001f;
    settings.compRelease = 0.05f;

    juce::AudioBuffer<float> buffer (2, 512);
    // The 100 blocks last just over a second against an attack of 1 ms, so the gain has settled by
    // the last one. The buffer is refilled inside the loop because processing is in place;
    // otherwise each block would compress the output of the one before.
    for (int b = 0; b < 100; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 512);
        chain.process (buffer, false, false, settings);
    }

    const auto expected = std::pow (10.0f, -15.0f / 20.0f);   // about 0.178
    EXPECT_NEAR (buffer.getSample (0, 511), expected, 1.0e-4f);
    EXPECT_NEAR (buffer.getSample (1, 511), expected, 1.0e-4f);
    EXPECT_NEAR (chain.getGainReductionMeter().getReductionLevel (0), expected, 1.0e-3f);

    // Make-up moves the output, not the metered reduction.
    settings.compMakeup = 6.0f;
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 512);
    chain.process (buffer, false, false, settings);
    // The output should be 0.178 * 1.995, about 0.355, while the meter still reads 0.178.
    EXPECT_NEAR (buffer.getSample (0, 511), expected * std::pow (10.0f, 6.0f / 20.0f), 1.0e-3f);
    EXPECT_NEAR (chain.getGainReductionMeter().getReductionLevel (0), expected, 1.0e-3f);
}

TEST (FxCompressorTest, RatioOneChangesNothing)
{
    FxCompressor compressor;
    compressor.prepare (effect_test::spec (44100.0, 256));
    compressor.setThreshold (-60.0f);
    compressor.setRatio (1.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    effect_test::fillNoise (buffer, 1.0f);
    juce::AudioBuffer<float> original (buffer);
    runCompressor (compressor, buffer);

    EXPECT_TRUE (effect_test::bitIdentical (buffer, original));
    EXPECT_EQ (compressor.getGainReductionDb(), 0.0f);
}

TEST (FxCompressorTest, OnlyStereoBlocksAreCompressed)
{
    FxCompressor compressor;
    compressor.prepare (effect_test::spec (44100.0, 256));
    compressor.setThreshold (-40.0f);
    compressor.setRatio (10.0f);

    // These settings would reduce such noise strongly, so an unchanged buffer shows that the
    // one-channel block was passed over, not that the curve left it alone.
    juce::AudioBuffer<float> mono (1, 256);
    effect_test::fillNoise (mono, 1.0f);
    juce::AudioBuffer<float> original (mono);
    runCompressor (compressor, mono);
    EXPECT_TRUE (effect_test::bitIdentical (mono, original));
}

TEST (FxCompressorTest, BlocksLongerThanPreparedAreCompressedWhole)
{
    FxCompressor compressor;
    compressor.prepare (effect_test::spec (44100.0, 64));
    compressor.setThreshold (-20.0f);
    compressor.setRatio (4.0f);
    compressor.setAttack (0.0001);

    juce::AudioBuffer<float> buffer (2, 4096);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 4096);
    runCompressor (compressor, buffer);
    // Reading the last sample of the second channel catches a run that stops after the prepared 64
    // samples. An attack of 0.1 ms is about 4.4 samples here, so the gain has long settled.
    EXPECT_NEAR (buffer.getSample (1, 4095), std::pow (10.0f, -15.0f / 20.0f), 1.0e-3f);
}

TEST (GainReductionMeterTest, SilentAndOfflineBlocks)
{
    EffectChain chain (EffectChain::Owner::pad);
    chain.prepare (effect_test::spec (48000.0, 512), 0);
    auto& meter = chain.getGainReductionMeter();

    EffectChainSettings settings;
    settings.compOn = true;
    settings.compThreshold = -30.0f;
    settings.compRatio = 8.0f;

    juce::AudioBuffer<float> buffer (2, 512);
    effect_test::fillNoise (buffer, 1.0f);
    chain.process (buffer, false, false, settings);
    const auto reduced = meter.getReductionLevel (0);
    EXPECT_LT (reduced, 1.0f);

    // An offline render leaves the meter alone.
    const auto stamp = meter.getLastMeasurement();
    // The pause and the quieter noise make sure that an update would change both the stamp and the
    // level, and so could not go unnoticed.
    juce::Thread::sleep (3);
    effect_test::fillNoise (buffer, 0.1f);
    chain.process (buffer, false, true, settings);
    EXPECT_EQ (meter.getReductionLevel (0), reduced);
    EXPECT_EQ (meter.getLastMeasurement(), stamp);

    // A silent block shows no reduction and does not keep the widgets repainting.
    while (meter.getRepaintCounter() > -5)
        meter.takeRepaintTick();
    // The counter has just been run down to -5, so a silent block that armed it again would show
    // in the check below.
    buffer.clear();
    chain.process (buffer, true, false, settings);
    EXPECT_EQ (meter.getReductionLevel (0), 1.0f);
    EXPECT_EQ (meter.getRepaintCounter(), -5);

    // Switched off, the meter keeps what it showed last.
    effect_test::fillNoise (buffer, 1.0f);
    // A loud block first moves the reading away from the 1.0 left by silence; otherwise keeping it
    // and resetting it would look alike.
    chain.process (buffer, false, false, settings);
    const auto last = meter.getReductionLevel (0);
    settings.compOn = false;
    chain.process (buffer, false, false, settings);
    EXPECT_EQ (meter.getReductionLevel (0), last);
}

//==============================================================================
TEST (TransientShaperTest, SoftClipCurve)
{
    struct Case { float in, out, tolerance; };
    // Zero tolerance marks where the curve must be exact: identity at 0.2 and -0.3, full scale at
    // 2.0 and -2.0. The bend between them gets a rounding margin.
    for (auto c : { Case { 0.0f, 0.0f, 0.0f }, Case { 0.2f, 0.2f, 0.0f }, Case { -0.3f, -0.3f, 0.0f },
                    Case { 1.0f, 0.806f, 0.001f }, Case { -1.0f, -0.806f, 0.001f },
                    Case { 2.0f, 1.0f, 0.0f }, Case { -2.0f, -1.0f, 0.0f } })
    {
        SCOPED_TRACE (c.in);
        EXPECT_NEAR (TransientShaper::softClip (c.in), c.out, c.tolerance);
    }

    // The curve bends back above about +18.7 dBFS.
    EXPECT_LT (TransientShaper::softClip (10.0f), 1.0f);
    // 8.0 is about 18.1 dBFS, still on the flat part, while 10.0 is 20 dBFS and lies past the
    // bend.
    EXPECT_EQ (TransientShaper::softClip (8.0f), 1.0f);
}

TEST (TransientShaperTest, Clippers)
{
    struct Case { int clipper; float bound; };
    for (auto c : { Case { TransientShaper::hardClipper, 1.0f }, Case { TransientShaper::softClipper, 1.0f },
                    Case { TransientShaper::noClipper, 3.0f } })
    {
        SCOPED_TRACE (c.clipper);
        TransientShaper shaper;
        shaper.prepare (effect_test::spec (48000.0, 256));
        shaper.setParameters (0.0f, 0.0f, 0.0f, c.clipper);

        // A tone at half the sample rate goes through the 25 Hz high-pass untouched.
        juce::AudioBuffer<float> buffer (2, 256);
        for (int i = 0; i < 256; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, (i % 2) == 0 ? 3.0f : -3.0f);
        runShaper (shaper, buffer);

        // The first half is left out, since the tone's sudden start disturbs the high-pass for a
        // while.
        const auto peak = buffer.getMagnitude (0, 128, 128);
        if (c.clipper == TransientShaper::hardClipper)
        {
            EXPECT_EQ (buffer.getSample (0, 200), 1.0f);
            EXPECT_EQ (buffer.getSample (1, 201), -1.0f);
        }
        else if (c.clipper == TransientShaper::softClipper)
        {
            EXPECT_LE (peak, c.bound);
        }
        else
        {
            EXPECT_NEAR (peak, c.bound, 0.05f);
        }
    }
}

TEST (TransientShaperTest, NeutralSettingsApplyOnlyHighPassAndGain)
{
    TransientShaper plain, louder;
    plain.prepare (effect_test::spec (48000.0, 512));
    louder.prepare (effect_test::spec (48000.0, 512));
    plain.setParameters (0.0f, 0.0f, 0.0f, 0);
    louder.setParameters (0.0f, 0.0f, 6.0f, 0);

    juce::AudioBuffer<float> a (2, 9600);
    effect_test::fillSine (a, 440.0, 48000.0, 0.5f);
    juce::AudioBuffer<float> b (a);
    runShaper (plain, a);
    runShaper (louder, b);

    const auto gain = std::pow (10.0f, 6.0f / 20.0f);
    // Both shapers filter the same input from the same initial state, so the outputs may differ by
    // the gain factor of about 1.995 and nothing else, start-up included.
    for (int i = 0; i < 9600; ++i)
        ASSERT_NEAR (b.getSample (0, i), a.getSample (0, i) * gain, 1.0e-5f) << i;

    // 440 Hz passes the 25 Hz high-pass nearly unchanged once it has settled.
    EXPECT_NEAR (a.getMagnitude (0, 8640, 960), 0.5f, 0.005f);
}

TEST (TransientShaperTest, AttackBoostAndCut)
{
    constexpr double rate = 48000.0;
    // The lambda can use rate without a capture because it is constexpr. Each call builds a new
    // shaper, so no state carries over between renders.
    auto render = [] (float attack)
    {
        TransientShaper shaper;
        shaper.prepare (effect_test::spec (rate, 4800));
        shaper.setParameters (attack, 0.0f, 0.0f, 0);

        // Silence, then a tone that starts at once: one strong attack.
        juce::AudioBuffer<float> buffer (2, 4800);
        buffer.clear();
        for (int i = 1200; i < 4800; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (i - 1200) / rate));
        runShaper (shaper, buffer);
        return buffer;
    };

    const auto neutral = render (0.0f);
    const auto boosted = render (1.0f);
    const auto cut = render (-1.0f);

    // The 240 samples are the first 5 ms of the tone, five full cycles, where the attack setting
    // acts.
    EXPECT_GT (boosted.getMagnitude (0, 1200, 240), neutral.getMagnitude (0, 1200, 240) * 1.2f);
    EXPECT_LT (cut.getMagnitude (0, 1200, 240), neutral.getMagnitude (0, 1200, 240) * 0.9f);

    // A cut never turns the signal over or makes it louder.
    for (int i = 0; i < 4800; ++i)
    {
        // The product is negative when the two samples have opposite signs, which reveals a gain
        // below zero. In the opening silence it is zero and passes.
        const auto n = neutral.getSample (0, i), c = cut.getSample (0, i);
        ASSERT_LE (std::abs (c), std::abs (n) + 1.0e-6f) << i;
        ASSERT_GE (c * n, 0.0f) << i;
    }
}

TEST (TransientShaperTest, OnlyStereoBlocksAreShaped)
{
    TransientShaper shaper;
    shaper.prepare (effect_test::spec (48000.0, 128, 1));
    // With these settings and noise beyond full scale, a stage that ran would alter the buffer.
    shaper.setParameters (1.0f, 1.0f, 12.0f, 2);

    juce::AudioBuffer<float> mono (1, 128);
    effect_test::fillNoise (mono, 2.0f);
    juce::AudioBuffer<float> original (mono);
    runShaper (shaper, mono);
    EXPECT_TRUE (effect_test::bitIdentical (mono, original));
}

// Every pad owns a shaper with two curve tables of 40 kB; a neutral shaper, as most pads keep
// it, must not hold them in memory while it plays.
TEST (TransientShaperTest, NeutralShapersKeepNoCurveMemory)
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    GTEST_SKIP() << "resident memory is the sanitizer's own in sanitizer builds";
#endif
    const auto before = residentProcessBytes();
    std::vector<std::unique_ptr<TransientShaper>> shapers;
    juce::AudioBuffer<float> buffer (2, 512);
    for (int pad = 0; pad < 64; ++pad)
    {
        // The vector keeps all 64 shapers alive until the final reading; destroying them one by
        // one would hide what they had held.
        shapers.push_back (std::make_unique<TransientShaper>());
        shapers.back()->prepare (effect_test::spec (48000.0, 512));
        shapers.back()->setParameters (0.0f, 0.0f, 3.0f, 0);
        effect_test::fillSine (buffer, 440.0, 48000.0, 0.5f);
        // Audio has to run through each shaper, since memory counts as resident only once it is
        // touched.
        runShaper (*shapers.back(), buffer);
    }
    // The limit allows 16 kB per shaper, less than a single table.
    EXPECT_LT (residentProcessBytes() - before, (std::size_t) 1024 * 1024);   // the tables would be 5 MB
}
