// The twelve filter modes, the mode switch, the cutoff arithmetic and the filter envelope.
#include "pads/EffectChain.h"
#include "pads/FilterEnvelope.h"
#include "EffectTestSignals.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
    // Compares measured filter gains, cutoff arithmetic and envelope timing with independent
    // calculations. measureGain feeds a quiet sine to a chain until it settles, and the model
    // functions give the gain a linear version of the same filter should have; the two must agree
    // within 2 percent at cutoff. Envelope tests first step a bare FilterEnvelope sample by
    // sample, then use EnvelopeRig to send note and step signals through a chain. An envelope
    // needs its sample rate, times and recalculated rates before it is started.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    constexpr float amplitude = 0.01f;   // small enough that the saturation tables stay linear

    // Amplitude of the chain's steady-state answer to a sine of the given frequency.
    double measureGain (int filterMode, double frequency, float cutoff)
    {
        EffectChain chain (EffectChain::Owner::bus);
        chain.prepare (effect_test::spec (sampleRate, blockSize), filterMode);

        EffectChainSettings settings;
        settings.filterOn = true;
        settings.filterMode = filterMode;
        settings.filterCut = cutoff;

        juce::AudioBuffer<float> buffer (2, blockSize);
        const int blocks = 200;   // 2 s: ramps and transients are long gone
        double sumSquares = 0.0;
        int counted = 0;

        for (int b = 0; b < blocks; ++b)
        {
            // The start index keeps the sine's phase continuous; a jump at each block edge would
            // add energy at other frequencies.
            effect_test::fillSine (buffer, frequency, sampleRate, amplitude, (juce::int64) b * blockSize);
            chain.process (buffer, false, false, settings);

            // Only the last 50 blocks, 24000 samples, are summed. That is a whole number of half
            // periods for the tones used: 62.5 periods at 125 Hz, 500 at 1 kHz and 4000 at 8 kHz,
            // so no partial cycle biases the mean square.
            if (b >= blocks - 50)
            {
                for (int i = 0; i < blockSize; ++i)
                    sumSquares += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
                counted += blockSize;
            }
        }

        // A sine's mean square is half its squared peak, hence the factor 2 to get back to an
        // amplitude.
        return std::sqrt (2.0 * sumSquares / counted) / amplitude;
    }

    // The small-signal slope of the 128-point tanh table over -5..5 around 0.
    double tanhTableSlope()
    {
        // 128 points make 127 steps, so zero falls midway between two points at -5/127 and 5/127.
        // Interpolating between them gives a slope slightly below 1, about 0.9995, instead of the
        // true slope of tanh at zero.
        const double halfStep = 5.0 / 127.0;
        return std::tanh (halfStep) / halfStep;
    }

    double compensation (double drive)
    {
        return std::pow (drive, -2.642) * 0.6103 + 0.3903;
    }

    // The linearised ladder at angular frequency w: four one-pole stages with feedback from
    // the last stage's previous output, mixed by the mode's weights.
    double ladderGain (int ladderMode, double cutoff, double w)
    {
        // Each row weights the ladder's input and its four stage outputs. The last row is the
        // expansion of (1 - h)^4 for a stage response h, which is why it rejects low frequencies,
        // where h is close to 1.
        static const double weights[6][5] = { { 0, 0, 1, 0, 0 }, { 0, 0, -1, 1, 0 }, { 1, -2, 1, 0, 0 },
                                               { 0, 0, 0, 0, 1 }, { 0, 0, 1, -2, 1 }, { 1, -4, 6, -4, 1 } };
        const double comp = (ladderMode == 2 || ladderMode == 5) ? 0.0 : 0.5;
        const double a1 = std::exp (-2.0 * juce::MathConstants<double>::pi * cutoff / sampleRate);
        const double g = 1.0 - a1;
        // The two factors add up to 1, so b0 + b1 equals g and a stage has unity gain at DC. The
        // casts to float round the coefficients to single precision before they are used in
        // double.
        const double b0 = (double) (float) (g * 0.76923076923), b1 = (double) (float) (g * 0.23076923076);
        const double r = 0.1;
        const double k = compensation (1.0) * tanhTableSlope();   // drive 1 and drive2 1

        const std::complex<double> zInv = std::polar (1.0, -w);
        const auto h1 = (b0 + b1 * zInv) / (1.0 - a1 * zInv);
        // This solves the loop in closed form. The first stage gets k times the raised input minus
        // 4r times the last stage's output one sample earlier; collecting the output terms gives
        // the denominator, with zInv as the one-sample delay.
        const auto a = k * (1.0 + 4.0 * r * comp) / (1.0 + 4.0 * r * k * zInv * std::pow (h1, 4));

        std::complex<double> mix = 0.0, stage = 1.0;
        for (int i = 0; i < 5; ++i)
        {
            // stage starts at 1, the input itself, and holds h1 to the power i, so each weight
            // meets its own tap.
            mix += 1.2 * weights[ladderMode][i] * stage;
            stage *= h1;
        }

        return std::abs (a * mix);
    }
}

TEST (FilterModeTest, MagnitudeAtCutoffForEveryMode)
{
    constexpr float cutoff = 1000.0f;
    const double w = juce::MathConstants<double>::twoPi * cutoff / sampleRate;
    const double svfSaturation = compensation (1.0) * tanhTableSlope();
    static const int ladderModeOfRow[6] = { 0, 3, 1, 4, 2, 5 };

    for (int mode = 0; mode < 12; ++mode)
    {
        SCOPED_TRACE (mode);
        double expected = 0.0;

        // Odd modes run two stages in a row, so their gain at cutoff is 0.7071 squared, or 0.5.
        if (mode < 6)
            expected = (mode % 2 == 0 ? 0.70710677 : 0.5) * svfSaturation;   // Q per stage at cutoff
        else
            expected = ladderGain (ladderModeOfRow[mode - 6], cutoff, w);

        EXPECT_NEAR (measureGain (mode, cutoff, cutoff), expected, expected * 0.02);
    }
}

TEST (FilterModeTest, EachModeHasItsResponseShape)
{
    enum Shape { lowPass, bandPass, highPass };
    static const Shape shapes[12] = { lowPass, lowPass, bandPass, bandPass, highPass, highPass,
                                      lowPass, lowPass, bandPass, bandPass, highPass, highPass };

    for (int mode = 0; mode < 12; ++mode)
    {
        SCOPED_TRACE (mode);
        // The test tones lie three octaves either side of the cutoff. A 12 dB slope leaves about
        // 1/64 there, well under the 0.1 limit, while a 6 dB slope would leave about 1/8 and fail.
        const auto below = measureGain (mode, 125.0, 1000.0f);
        const auto at = measureGain (mode, 1000.0, 1000.0f);
        const auto above = measureGain (mode, 8000.0, 1000.0f);

        switch (shapes[mode])
        {
            case lowPass:  EXPECT_GT (below, 0.8); EXPECT_LT (above, 0.1); break;
            case highPass: EXPECT_GT (above, 0.8); EXPECT_LT (below, 0.1); break;
            case bandPass: EXPECT_GT (at, 2.0 * below); EXPECT_GT (at, 2.0 * above); break;
        }
    }
}

TEST (FilterModeTest, ModeSwitchRules)
{
    EffectChain pad (EffectChain::Owner::pad);
    pad.prepare (effect_test::spec(), 7);
    EXPECT_TRUE (pad.isUsingLadder());

    pad.setFilterMode (13);   // a pad ignores values outside 0..11
    EXPECT_TRUE (pad.isUsingLadder());
    pad.setFilterMode (-1);
    EXPECT_TRUE (pad.isUsingLadder());
    pad.setFilterMode (2);
    EXPECT_FALSE (pad.isUsingLadder());

    EffectChain bus (EffectChain::Owner::bus);
    bus.prepare (effect_test::spec(), 2);
    bus.setFilterMode (12);   // a bus takes the ladder with the mode it had
    EXPECT_TRUE (bus.isUsingLadder());
    bus.setFilterMode (-1);
    EXPECT_FALSE (bus.isUsingLadder());
}

TEST (FilterModeTest, ModeChosenWhileFilterIsOffAppliesWhenSwitchedOn)
{
    EffectChain bus (EffectChain::Owner::bus);
    bus.prepare (effect_test::spec(), 2);

    EffectChainSettings settings;
    settings.filterMode = 9;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    // With the filter off, the new mode must wait, so the chain still reports the mode it was
    // prepared with.
    bus.process (buffer, true, false, settings);
    EXPECT_FALSE (bus.isUsingLadder());
    EXPECT_EQ (bus.getAppliedFilterMode(), 2);

    settings.filterOn = true;
    bus.process (buffer, true, false, settings);   // silent, but the mode applies
    EXPECT_TRUE (bus.isUsingLadder());
    EXPECT_EQ (bus.getAppliedFilterMode(), 9);
}

TEST (FilterModeTest, StateVariableModeChangeReachesTheEnvelopePath)
{
    // Low-pass 12 then high-pass 12 with the envelope on: a 100 Hz tone must be cut after the switch.
    EffectChain chain (EffectChain::Owner::pad);
    chain.prepare (effect_test::spec (sampleRate, blockSize), 0);

    EffectChainSettings settings;
    settings.filterOn = true;
    settings.filterMode = 0;
    settings.filterCut = 2000.0f;
    PadFilterModulation modulation;
    modulation.filterEnvOn = true;
    // An amount of zero keeps the envelope switched on without moving the cutoff, so a change in
    // level can only come from the mode.
    modulation.filterEnvAmount = 0.0f;

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto runAndMeasure = [&] (int fromBlock)
    {
        float peak = 0.0f;
        for (int b = fromBlock; b < fromBlock + 40; ++b)
        {
            effect_test::fillSine (buffer, 100.0, sampleRate, 0.01f, (juce::int64) b * blockSize);
            chain.process (buffer, false, false, settings, &modulation);
            // The first 20 blocks, 200 ms, are skipped so that the transient of the mode switch
            // does not count as the peak.
            if (b >= fromBlock + 20)
                peak = juce::jmax (peak, buffer.getMagnitude (0, 0, blockSize));
        }
        return peak;
    };

    EXPECT_GT (runAndMeasure (0), 0.009f);
    settings.filterMode = 4;
    // Continuing at block 40 keeps the sine unbroken. At 100 Hz, 1/20 of the cutoff, a 12 dB
    // high-pass leaves about 1/400 of the tone, far below this limit.
    EXPECT_LT (runAndMeasure (40), 0.001f);
}

//==============================================================================
TEST (FilterCutoffTest, StepValueAndVelocityMoveTheCutoff)
{
    struct Case { float cutoff, step, velocityAmount, velocity, expected, tolerance; };
    // Steps do not act evenly: 0.01 more than doubles 1000 Hz, while -0.01 takes off about 7
    // percent. Full steps end at the limits of 20 and 20000 Hz, and a step of 0.0005 must leave
    // the cutoff exactly as it was. With a positive velocity amount, velocity 0 pulls the cutoff
    // down to the bottom and velocity 1 nearly restores it.
    for (auto c : { Case { 1000.0f, 0.0f, 0.0f, 0.0f, 1000.0f, 0.0f },
                    Case { 1000.0f, 0.01f, 0.0f, 0.0f, 2072.3f, 1.0f },
                    Case { 1000.0f, -0.01f, 0.0f, 0.0f, 932.3f, 1.0f },
                    Case { 1000.0f, 1.0f, 0.0f, 0.0f, 20000.0f, 0.0f },
                    Case { 1000.0f, -1.0f, 0.0f, 0.0f, 20.0f, 0.0f },
                    Case { 1000.0f, 0.0005f, 0.0f, 0.0f, 1000.0f, 0.0f },
                    Case { 20000.0f, 0.0f, 1.0f, 0.0f, 20.14f, 0.02f },
                    Case { 20000.0f, 0.0f, 1.0f, 1.0f, 19980.0f, 1.0f },
                    Case { 1000.0f, 0.0f, -1.0f, 1.0f, 2001.0f, 1.0f } })
    {
        SCOPED_TRACE (juce::String (c.cutoff) + " step " + juce::String (c.step) + " vel "
                      + juce::String (c.velocityAmount) + "/" + juce::String (c.velocity));
        EXPECT_NEAR (EffectChain::modulatedCutoff (c.cutoff, c.step, c.velocityAmount, c.velocity),
                     c.expected, c.tolerance);
    }
}

TEST (FilterCutoffTest, FastExpIsCloseToExp)
{
    for (float y : { -2.0f, -1.3f, -0.5f, 0.0f, 0.25f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (y);
        EXPECT_NEAR (EffectChain::fastExp (y), std::exp (y), std::exp (y) * 2.0e-5f);
    }
}

//==============================================================================
TEST (FilterEnvelopeTest, StageTiming)
{
    // At 1024 Hz: attack 1/128 s = 8 samples, decay 1/64 s = 16 samples (exact binary steps).
    struct Case { float attack, holdSamples, decay; int lastRising, lastHeld, firstZero; };
    // The last three numbers count samples from 1. In the first case 8 samples of attack reach 1.0
    // at sample 8, 4 of hold last to 12, and 16 of decay reach zero at 28. A stage of zero length
    // still takes one sample for attack and for decay, as in the third case, but none for hold.
    for (auto c : { Case { 1.0f / 128.0f, 4.0f, 1.0f / 64.0f, 8, 12, 28 },
                    Case { 1.0f / 128.0f, 0.0f, 1.0f / 64.0f, 8, 8, 24 },
                    Case { 0.0f, 0.0f, 0.0f, 1, 1, 2 },
                    Case { 0.0f, 3.0f, 1.0f / 256.0f, 1, 4, 8 } })
    {
        SCOPED_TRACE (juce::String (c.attack) + " " + juce::String (c.holdSamples) + " " + juce::String (c.decay));
        FilterEnvelope envelope;
        envelope.setSampleRate (1024.0f);
        envelope.setTimes (c.attack, c.holdSamples, c.decay, 0.002f);
        envelope.recalculateRates();
        envelope.start();

        std::vector<float> values;
        for (int i = 0; i < 64; ++i)
            values.push_back (envelope.getNextSample());

        EXPECT_FLOAT_EQ (values[(size_t) c.lastRising - 1], 1.0f);
        // With a one-sample attack there is no earlier value, and the index would wrap round to a
        // huge number.
        if (c.lastRising > 1)
        {
            EXPECT_LT (values[(size_t) c.lastRising - 2], 1.0f);
        }
        EXPECT_FLOAT_EQ (values[(size_t) c.lastHeld - 1], 1.0f);
        EXPECT_LT (values[(size_t) c.lastHeld], 1.0f);
        EXPECT_GT (values[(size_t) c.firstZero - 2], 0.0f);
        EXPECT_EQ (values[(size_t) c.firstZero - 1], 0.0f);
        EXPECT_TRUE (envelope.isFinished());
    }
}

TEST (FilterEnvelopeTest, DefaultTimesHoldFifteenSeconds)
{
    FilterEnvelope envelope;
    envelope.setSampleRate (1000.0f);
    envelope.setTimes (0.0f, 1000.0f * 15.0f, 0.0f, 0.002f);
    envelope.recalculateRates();
    envelope.start();

    // One attack sample plus 15000 held samples make 15001 at full level.
    for (int i = 0; i < 15001; ++i)
        ASSERT_EQ (envelope.getNextSample(), 1.0f) << i;

    EXPECT_EQ (envelope.getNextSample(), 0.0f);
    EXPECT_TRUE (envelope.isFinished());
}

TEST (FilterEnvelopeTest, ReleaseFallsFromTheCurrentValue)
{
    FilterEnvelope envelope;
    envelope.setSampleRate (1000.0f);
    envelope.setTimes (0.0f, 1000.0f, 0.0f, 0.002f);   // 2 samples of release
    envelope.recalculateRates();
    envelope.start();
    envelope.getNextSample();
    envelope.enterRelease();

    // Two samples of release take the value from 1.0 down by 0.5 each.
    EXPECT_FLOAT_EQ (envelope.getNextSample(), 0.5f);
    EXPECT_EQ (envelope.getNextSample(), 0.0f);
    EXPECT_TRUE (envelope.isFinished());
}

//==============================================================================
namespace
{
    // Wires a pad chain to its own note flags and step values, since the modulation refers to them
    // by pointer. At 1 kHz a block of 100 samples lasts 100 ms, so stage lengths can be counted by
    // hand. The hold of 10 s keeps the envelope in that stage unless a release is triggered.
    struct EnvelopeRig
    {
        EffectChain chain { EffectChain::Owner::pad };
        EffectChainSettings settings;
        PadFilterModulation modulation;
        std::atomic<bool> noteOn { false }, noteOff { false };
        PadStepValues step;
        juce::AudioBuffer<float> buffer { 2, 100 };

        EnvelopeRig()
        {
            chain.prepare (effect_test::spec (1000.0, 100), 0);
            settings.filterOn = true;
            settings.filterCut = 200.0f;
            modulation.filterEnvOn = true;
            modulation.filterEnvAmount = 0.5f;
            modulation.filterAttack = 0.0f;
            modulation.filterHold = 10.0f;
            modulation.filterDecay = 0.0f;
            modulation.filterRelease = 0.1f;
            modulation.noteOnSignal = &noteOn;
            modulation.noteOffSignal = &noteOff;
            modulation.stepValues = &step;
        }

        void run (bool silent)
        {
            effect_test::fillNoise (buffer, silent ? 0.0f : 0.1f);
            chain.process (buffer, silent, false, settings, &modulation);
        }
    };
}

TEST (PadFilterEnvelopeTest, NoteOnStartsItAndSilentBlocksFreezeIt)
{
    EnvelopeRig rig;
    rig.noteOn = true;
    rig.run (true);
    EXPECT_FALSE (rig.noteOn.load());
    EXPECT_EQ (rig.chain.getFilterEnvelope().getState(), FilterEnvelope::attack);   // started, not advanced

    rig.run (false);
    EXPECT_EQ (rig.chain.getFilterEnvelope().getState(), FilterEnvelope::hold);
    const auto holdLeft = rig.chain.getFilterEnvelope().getHoldRemaining();
    // The attack uses one sample of the block, so the hold has run for the other 99.
    EXPECT_FLOAT_EQ (holdLeft, 10000.0f - 99.0f);
    EXPECT_NEAR (rig.chain.getLastCutoff(), 200.0f + 0.5f * 20000.0f, 1.0f);

    rig.run (true);
    EXPECT_EQ (rig.chain.getFilterEnvelope().getHoldRemaining(), holdLeft);
}

TEST (PadFilterEnvelopeTest, NoteOffReleasesOnlyInPlayMode)
{
    for (bool playMode : { false, true })
    {
        SCOPED_TRACE (playMode);
        EnvelopeRig rig;
        rig.modulation.playMode = playMode;
        rig.noteOn = true;
        rig.run (false);
        rig.noteOff = true;
        rig.run (true);   // the release decision happens in silent blocks too
        EXPECT_FALSE (rig.noteOff.load());
        EXPECT_EQ (rig.chain.getFilterEnvelope().getState(),
                   playMode ? (int) FilterEnvelope::release : (int) FilterEnvelope::hold);

        if (playMode)
        {
            // The silent block above started the release but used up none of it, so 2 of the 102
            // samples are left after this block and the next one ends it.
            rig.run (false);   // 0.102 s of release at 1 kHz = 102 samples: still running
            EXPECT_EQ (rig.chain.getFilterEnvelope().getState(), FilterEnvelope::release);
            rig.run (false);
            EXPECT_TRUE (rig.chain.getFilterEnvelope().isFinished());
        }
    }
}

TEST (PadFilterEnvelopeTest, SignalsAndStepValuesWaitWhileTheFilterIsOff)
{
    EnvelopeRig rig;
    rig.settings.filterOn = false;
    rig.noteOn = true;
    // The pending value 50 shows up as an offset of 0.5 once the filter takes it, so it is read in
    // hundredths.
    rig.step.setPending (0, 0, 0, 50);
    rig.step.publishPending();

    rig.run (false);
    EXPECT_TRUE (rig.noteOn.load());
    EXPECT_TRUE (rig.step.filterChanged.load());
    EXPECT_EQ (rig.chain.getStepFilterOffset(), 0.0f);

    rig.settings.filterOn = true;
    rig.run (false);
    EXPECT_FALSE (rig.noteOn.load());
    EXPECT_FALSE (rig.step.filterChanged.load());
    EXPECT_FLOAT_EQ (rig.chain.getStepFilterOffset(), 0.5f);
}

TEST (PadFilterEnvelopeTest, TinyAmountLeavesTheCutoffAndFreezesTheEnvelope)
{
    EnvelopeRig rig;
    rig.modulation.filterEnvAmount = 0.0005f;
    rig.noteOn = true;
    rig.run (false);
    // An amount of 0.0005 would shift the cutoff by at most 10 Hz. It is treated as none: the note
    // starts the envelope, but a block with audio does not advance it.
    EXPECT_EQ (rig.chain.getFilterEnvelope().getState(), FilterEnvelope::attack);
    EXPECT_FLOAT_EQ (rig.chain.getLastCutoff(), 200.0f);
}

TEST (PadFilterEnvelopeTest, OfflineRenderStartsTheEnvelopeItself)
{
    EnvelopeRig rig;
    // The note-on flag stays false here, so this direct call is what starts the envelope before
    // the offline block.
    rig.chain.startFilterEnvelope (rig.modulation);
    EXPECT_EQ (rig.chain.getFilterEnvelope().getState(), FilterEnvelope::attack);

    effect_test::fillNoise (rig.buffer, 0.1f);
    rig.chain.process (rig.buffer, false, true, rig.settings, &rig.modulation);
    EXPECT_EQ (rig.chain.getFilterEnvelope().getState(), FilterEnvelope::hold);
}
