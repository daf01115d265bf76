/*
 * Drives a four-band equaliser through its parameters and checks the gain of a sine, bit-exact
 * pass-through, the stored state and the response curves. Most tests build an EqRig, which owns
 * the state tree and an equaliser already prepared; set() changes a band, and gainAt() pushes
 * blocks through processIfActive and compares output level with input level. A parameter change
 * glides for about 50 ms, so a test that wants the settled sound first runs or skips that many
 * blocks. The equaliser keeps its settings between calls on the same rig, so the order of calls
 * within a test matters.
 */
#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/StateIds.h"
#include "layers/EQ4Processor.h"
#include "support/RealtimeGuard.h"

#include <cmath>

namespace
{
    // 480 frames at 48 kHz make a block of exactly 10 ms, so a 50 ms glide spans five blocks.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;

    struct EqRig
    {
        EqRig()
        {
            // Preparation comes before the first set(), so a rig's parameter changes reach an
            // equaliser that is already running. The test of state loaded before preparation
            // therefore builds its own equaliser instead of using the rig.
            eq.prepareToPlay (rate, blockSize);
        }

        // Takes the value in the parameter's own units (Hz, linear gain, width). The id must name
        // an existing band parameter, "EqFreq0" to "EqFreq3" for example, because the result of
        // getBandParameter is dereferenced unchecked.
        void set (const juce::String& id, float plainValue)
        {
            setPlainParameterValue (*eq.getBandParameter (id), plainValue);
        }

        float get (const juce::String& id)
        {
            // getValue() gives the normalised 0..1 position, so it is converted back to the units
            // set() takes.
            auto* parameter = eq.getBandParameter (id);
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        // Runs a sine through the equaliser; returns the output's RMS over the last quarter
        // second divided by the input's.
        double gainAt (double frequency, double seconds = 0.5)
        {
            // The phase runs on from block to block, so the sine has no jumps at block edges; each
            // call of gainAt starts again at zero.
            double phase = 0.0;
            const double step = juce::MathConstants<double>::twoPi * frequency / rate;
            double inSum = 0.0, outSum = 0.0;
            // With the default 0.5 s this gives 50 blocks and measureFrom = 50 - 25 = 25, so the
            // first 250 ms pass unmeasured and a glide is over before the sums begin. Below 0.25 s
            // measureFrom is negative and the whole run is measured, glide included: 0.1 s gives
            // 10 - 25 = -15.
            const int numBlocks = (int) (seconds * rate / blockSize);
            const int measureFrom = numBlocks - (int) (0.25 * rate / blockSize);

            for (int b = 0; b < numBlocks; ++b)
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto x = (float) (0.5 * std::sin (phase));
                    phase += step;
                    buffer.setSample (0, i, x);
                    buffer.setSample (1, i, x);
                    if (b >= measureFrom)
                        inSum += (double) x * x;
                }

                // The buffer is processed in place, which is why the input's energy is summed
                // while the block is being filled.
                eq.processIfActive (buffer, midi, false);

                if (b >= measureFrom)
                    for (int i = 0; i < blockSize; ++i)
                        outSum += (double) buffer.getSample (1, i) * buffer.getSample (1, i);
            }

            // Both sums cover one channel and the same number of samples, so the count cancels out
            // and the root of their quotient is already the ratio of the two RMS levels.
            return std::sqrt (outSum / inSum);
        }

        // Must stay declared before eq: members are built in this order and destroyed in reverse,
        // and eq is constructed on this tree.
        juce::ValueTree appState { StateIds::AppState };
        EQ4Processor eq { appState };
        juce::MidiBuffer midi;
    };

    // White noise from -1 up to, but not including, 1 on two channels. The same seed gives the
    // same samples, so a failure can be repeated.
    juce::AudioBuffer<float> noise (int numSamples, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    }

    // Compares bits, not values, so even a change from 0.0 to -0.0 counts as a difference. Both
    // buffers need two channels, and b must be at least as long as a, whose length is used.
    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < 2; ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }
}

TEST (EQ4Processor, BandGainAtItsCentreAfterTheGlide)
{
    // Gains are linear: 2 is about +6 dB, 0.25 about -12 dB, and 15.848933 and 0.063095726 are +24
    // and -24 dB. The sine sits on the band's centre frequency, where the gain should be the
    // band's full gain whatever its width.
    struct GainCase { int band; float frequency, gain, width; };

    for (auto c : { GainCase { 1, 1000.0f, 2.0f, 0.707f },
                    GainCase { 2, 1000.0f, 0.25f, 0.707f },
                    GainCase { 2, 1000.0f, 15.848933f, 3.0f },
                    GainCase { 1, 1000.0f, 0.063095726f, 0.2f } })
    {
        const auto expectedDb = juce::Decibels::gainToDecibels (c.gain);
        SCOPED_TRACE (juce::String (c.band) + ": " + juce::String (expectedDb) + " dB");

        EqRig rig;
        const juce::String b (c.band);
        rig.set ("EqActive" + b, 1.0f);
        rig.set ("EqFreq" + b, c.frequency);
        rig.set ("EqGain" + b, c.gain);
        rig.set ("EqWidth" + b, c.width);

        const auto measuredDb = juce::Decibels::gainToDecibels (rig.gainAt (1000.0));
        EXPECT_NEAR (measuredDb, expectedDb, 0.05);
    }
}

TEST (EQ4Processor, AllBandsOffIsBitExact)
{
    EqRig rig;
    auto input = noise (blockSize, 3);

    // Assigning an AudioBuffer copies its samples, so input stays untouched as the reference.
    auto buffer = input;
    rig.eq.processIfActive (buffer, rig.midi, false);
    EXPECT_TRUE (identical (buffer, input));

    // Changes to a band that is off start its glide but never touch the audio.
    rig.set ("EqFreq2", 4000.0f);
    rig.set ("EqGain2", 4.0f);
    // Twenty blocks are 200 ms, so the check covers the glide of the switched-off band and the
    // time after it.
    for (int i = 0; i < 20; ++i)
    {
        buffer = input;
        rig.eq.processIfActive (buffer, rig.midi, false);
        EXPECT_TRUE (identical (buffer, input)) << i;
    }
}

TEST (EQ4Processor, SilentBlockWithoutGlideIsLeftAlone)
{
    EqRig rig;
    rig.set ("EqActive0", 1.0f);
    rig.set ("EqGain0", 4.0f);
    rig.gainAt (100.0, 0.2);   // the glide is over

    // The block holds noise although the last argument calls it silent. If the equaliser filtered
    // it all the same, the difference would show; the second call, with false, proves that these
    // settings do change the noise.
    auto input = noise (blockSize, 5);
    auto buffer = input;
    rig.eq.processIfActive (buffer, rig.midi, true);
    EXPECT_TRUE (identical (buffer, input));

    buffer = input;
    rig.eq.processIfActive (buffer, rig.midi, false);
    EXPECT_FALSE (identical (buffer, input));
}

TEST (EQ4Processor, FrequencyChangeGlidesOverFiftyMilliseconds)
{
    EqRig rig;
    rig.set ("EqActive1", 1.0f);
    rig.set ("EqFreq1", 1000.0f);
    rig.set ("EqGain1", 8.0f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rig.gainAt (1000.0)), juce::Decibels::gainToDecibels (8.0f), 0.05);

    // Move the band away: after 0.05 s the peak has left 1 kHz.
    rig.set ("EqFreq1", 8000.0f);
    // 0.3 s is 30 blocks with measuring from block 5 on, so exactly the first 50 ms, the glide
    // itself, stay out of the average. A slower glide would leave part of the 8x peak in it and
    // lift the result.
    EXPECT_LT (rig.gainAt (1000.0, 0.3), 1.3);
}

TEST (EQ4Processor, TreeRoundTripClampsAndDefaults)
{
    EqRig rig;
    rig.set ("EqActive3", 1.0f);
    rig.set ("EqFreq3", 7000.0f);
    rig.set ("EqGain3", 0.5f);
    rig.set ("EqWidth3", 2.0f);

    juce::ValueTree pad (StateIds::Pad);
    rig.eq.writeStateToTree (pad);
    EXPECT_TRUE ((bool) pad.getProperty ("EqActive3"));
    EXPECT_NEAR ((double) pad.getProperty ("EqFreq3"), 7000.0, 0.5);

    EqRig other;
    other.eq.readStateFromTree (pad);
    EXPECT_TRUE (other.eq.getBand (3)->active.load());
    EXPECT_NEAR (other.eq.getBand (3)->frequency, 7000.0f, 0.5f);
    EXPECT_NEAR (other.eq.getBand (3)->gain, 0.5f, 0.001f);
    EXPECT_NEAR (other.eq.getBand (3)->width, 2.0f, 0.001f);

    // Out-of-range numbers must land on the nearest limit, 50000 Hz on 20000 for example. A void
    // value stands for a property that is not stored at all, which must give the band's default of
    // 320 Hz.
    struct ReadCase { const char* property; juce::var stored; const char* id; float expected; };
    for (auto c : { ReadCase { "EqFreq1", 50000.0, "EqFreq1", 20000.0f },
                    ReadCase { "EqGain1", 100.0, "EqGain1", 15.848933f },
                    ReadCase { "EqWidth1", -3.0, "EqWidth1", 0.2f },
                    ReadCase { "EqFreq1", juce::var(), "EqFreq1", 320.0f } })
    {
        SCOPED_TRACE (c.property);
        juce::ValueTree stored (StateIds::Pad);
        if (! c.stored.isVoid())
            stored.setProperty (c.property, c.stored, nullptr);

        // The rig still has band 3 switched on from the first part of the test, so the check below
        // also shows that reading a tree replaces earlier state instead of adding to it.
        rig.eq.readStateFromTree (stored);
        EXPECT_NEAR (rig.get (c.id), c.expected, 0.01f);
        EXPECT_FALSE (rig.eq.isAnyBandActive());   // absent "EqActive" switches every band off
    }
}

TEST (EQ4Processor, ParameterChangesMarkTheProjectUnlessAKitLoads)
{
    for (bool kitLoading : { false, true })
    {
        EqRig rig;
        // Both properties are set after the rig is built and just before the change, so the flag
        // read at the end can only come from this one set().
        rig.appState.setProperty (StateIds::stateKitLoading, kitLoading, nullptr);
        rig.appState.setProperty (StateIds::stateHiddenParamChanged, false, nullptr);
        rig.set ("EqFreq0", 120.0f);
        EXPECT_EQ ((bool) rig.appState.getProperty (StateIds::stateHiddenParamChanged), ! kitLoading);
    }
}

TEST (EQ4Processor, ResponsesFollowTheBands)
{
    EqRig rig;
    const auto& total = rig.eq.getTotalResponse();
    // The curve has 30 points to the octave starting at 20 Hz, so the 300 points cover ten octaves
    // and the last one, 299, lies near 20012 Hz. Values are linear gains: with no band on, each
    // point is exactly 1.
    ASSERT_EQ (total.size(), 300u);
    for (auto m : total)
        EXPECT_DOUBLE_EQ (m, 1.0);

    rig.set ("EqActive2", 1.0f);
    rig.set ("EqFreq2", 1000.0f);
    rig.set ("EqGain2", 4.0f);

    // 1000 Hz lies between points 169 and 170 (20 * 2^(i/30)); near them the total is about 4.
    EXPECT_NEAR (rig.eq.getTotalResponse()[169], 4.0, 0.1);
    // Point 0 is 20 Hz, far enough below the 1 kHz peak for the band to have almost no effect
    // there.
    EXPECT_NEAR (rig.eq.getBand (2)->magnitudes[0], 1.0, 0.01);

    // Switching the band off flattens the total; the band keeps its own curve.
    rig.set ("EqActive2", 0.0f);
    EXPECT_DOUBLE_EQ (rig.eq.getTotalResponse()[169], 1.0);
    EXPECT_NEAR (rig.eq.getBand (2)->magnitudes[169], 4.0, 0.1);
}

TEST (EQ4Processor, ResponseBeforePreparationIsZeroAndDrawsAtTheBottom)
{
    juce::ValueTree appState (StateIds::AppState);
    EQ4Processor eq (appState);
    // A band's curve read first is there in full, flat, as is the total read after it.
    ASSERT_EQ (eq.getBand (0)->magnitudes.size(), 300u);
    EXPECT_DOUBLE_EQ (eq.getBand (0)->magnitudes[299], 1.0);
    ASSERT_EQ (eq.getTotalResponse().size(), 300u);
    // Before prepareToPlay the total is 0, unlike the single band's curve, which is already 1.
    EXPECT_DOUBLE_EQ (eq.getTotalResponse()[10], 0.0);

    juce::Path path;
    // A gain of 0 must end up on the lower edge of the 300 x 100 area as a flat line: top at y =
    // 100, height 0.
    EQ4Processor::buildResponsePath (path, eq.getTotalResponse(), { 0, 0, 300, 100 }, 10.0f);
    EXPECT_FLOAT_EQ (path.getBounds().getY(), 100.0f);
    EXPECT_FLOAT_EQ (path.getBounds().getHeight(), 0.0f);

    std::vector<double> flat (300, 1.0);
    juce::Path centre;
    // Gain 1 lies at half the height, y = 50. The 300 points are one pixel apart in a width of
    // 300, so the last one is at x = 299, not 300.
    EQ4Processor::buildResponsePath (centre, flat, { 0, 0, 300, 100 }, 10.0f);
    EXPECT_FLOAT_EQ (centre.getBounds().getY(), 50.0f);
    EXPECT_FLOAT_EQ (centre.getBounds().getRight(), 299.0f);
}

TEST (EQ4Processor, ResetBandRestoresItsDefaults)
{
    EqRig rig;
    rig.set ("EqActive1", 1.0f);
    rig.set ("EqFreq1", 900.0f);
    rig.set ("EqGain1", 3.0f);

    // With false as second argument the band gets its default values back but stays switched on;
    // resetAllBands below switches the bands off as well.
    rig.eq.resetBand (1, false);
    EXPECT_NEAR (rig.get ("EqFreq1"), 320.0f, 0.5f);
    EXPECT_NEAR (rig.get ("EqGain1"), 1.0f, 0.001f);
    EXPECT_TRUE (rig.eq.getBand (1)->active.load());

    rig.eq.resetAllBands();
    EXPECT_FALSE (rig.eq.isAnyBandActive());
    // Valid bands are 0 to 3; an index past them gives a null pointer, so callers have to check
    // it.
    EXPECT_EQ (rig.eq.getBand (4), nullptr);
}

TEST (EQ4Processor, GlidingBlocksDoNotAllocate)
{
    EqRig rig;
    for (int band = 0; band < 4; ++band)
        rig.set ("EqActive" + juce::String (band), 1.0f);
    // Lets the equaliser run for ten blocks with all bands on before counting, so that only the
    // blocks of the new glide are measured.
    rig.gainAt (500.0, 0.1);

    auto buffer = noise (blockSize, 9);
    for (int band = 0; band < 4; ++band)
        rig.set ("EqGain" + juce::String (band), 3.0f);

    // Created after the noise buffer and the parameter ids, which allocate memory themselves. The
    // ten blocks then cover the 50 ms glide and another 50 ms of settled filtering.
    RealtimeGuard guard;
    for (int i = 0; i < 10; ++i)
        rig.eq.processIfActive (buffer, rig.midi, false);
    EXPECT_EQ (guard.allocations(), 0);
}

TEST (EQ4Processor, StateLoadedBeforePreparationNeedsNoGlide)
{
    juce::ValueTree pad (StateIds::Pad);
    pad.setProperty ("EqActive2", true, nullptr);
    pad.setProperty ("EqFreq2", 1000.0, nullptr);
    pad.setProperty ("EqGain2", 4.0, nullptr);

    juce::ValueTree appState (StateIds::AppState);
    EQ4Processor eq (appState);
    // The order matters here: the state is read first and prepareToPlay follows, so the filters
    // must start on the loaded values.
    eq.readStateFromTree (pad);
    eq.prepareToPlay (rate, blockSize);

    // The very first block already filters with the loaded values: a 1 kHz sine comes out at
    // four times its level from the first period on.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double inSum = 0.0, outSum = 0.0;
    for (int b = 0; b < 3; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (b * blockSize + i) / rate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        const double blockIn = buffer.getRMSLevel (0, 0, blockSize);
        eq.processIfActive (buffer, midi, false);
        // Block 0 is filtered but not measured. Blocks 1 and 2 cover 10 to 30 ms, still within the
        // 50 ms a glide would last, so a glide from the defaults would pull the ratio below 4.
        // Each block holds ten whole periods of 1 kHz, which makes its RMS independent of the
        // phase.
        if (b > 0)
        {
            inSum += blockIn;
            outSum += buffer.getRMSLevel (0, 0, blockSize);
        }
    }

    EXPECT_NEAR (juce::Decibels::gainToDecibels (outSum / inSum), juce::Decibels::gainToDecibels (4.0), 0.1);
}

TEST (EQ4Processor, OnlyAFreshEqualisersOwnStateCountsAsDefault)
{
    juce::ValueTree written (StateIds::Pad);
    EQ4Processor::writeDefaultStateToTree (written);
    // Four bands with four properties each: active, frequency, gain and width.
    EXPECT_EQ (written.getNumProperties(), 16);
    EXPECT_TRUE (EQ4Processor::holdsDefaultState (written));
    EXPECT_TRUE (EQ4Processor::holdsDefaultState (juce::ValueTree (StateIds::Pad)));   // nothing stored

    // What a fresh equaliser writes is what the default writer writes.
    juce::ValueTree appState (StateIds::AppState);
    EQ4Processor fresh (appState);
    fresh.prepareToPlay (rate, blockSize);
    juce::ValueTree own (StateIds::Pad);
    fresh.writeStateToTree (own);
    EXPECT_TRUE (own.isEquivalentTo (written));

    struct Case { const char* id; juce::var value; };
    for (const auto& c : { Case { "EqActive2", true }, Case { "EqFreq0", 81.0 }, Case { "EqGain3", 1.001 },
                           Case { "EqWidth1", 0.5 }, Case { "EqActive0", 0.75 } })
    {
        SCOPED_TRACE (c.id);
        // A ValueTree shares its data when copied by assignment. Without createCopy each change
        // would stay in written, and later cases would pass because of an earlier one.
        auto changed = written.createCopy();
        changed.setProperty (c.id, c.value, nullptr);
        // One differing value out of sixteen is enough to make the state count as changed, even a
        // gain of 1.001 or a number such as 0.75 stored for an on/off property.
        EXPECT_FALSE (EQ4Processor::holdsDefaultState (changed));
    }
}
