/*
 * Checks at which sample the step sequencer emits its notes, with time taken from a simulated host
 * or from the sequencer's own clock. A typical test prepares a SequencerHarness, writes hits into
 * the edit copy of a pattern, commits them, starts a transport and runs blocks. The note-ons and
 * note-offs gathered per MIDI note are then compared with times worked out here, independently of
 * the sequencer. Row 0 plays note 36 and the next rows the next notes, unless a test gives a row
 * another one. Two tests call process directly instead, to count allocations and to edit while a
 * second thread plays.
 */
#include "SequencerTestSupport.h"
#include "support/RealtimeGuard.h"
#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
    // Splits a bar into 16 steps: bpm / quartersPerBar is bars per minute, so the first division
    // gives samples per bar. At 44100 Hz, 120 bpm and four quarters that is 88200 samples per bar
    // and 5512.5 per step, the figure many tests below use. Double speed halves it.
    double samplesPerStep (double sampleRate, double bpm, double quartersPerBar, double speed)
    {
        return sampleRate * 60.0 / (bpm / quartersPerBar) / 16.0 / speed;
    }

    // Maps the speed parameter's index to its factor; index 2 is normal speed. The index is not
    // range-checked, so callers must pass 0 to 4.
    double speedOf (int mod)
    {
        const double speeds[] = { 0.25, 0.5, 1.0, 2.0, 4.0 };
        return speeds[mod];
    }

    // Expected start of step s counted from the play start: trunc(s × sps) plus swing on odd steps.
    juce::int64 expectedStart (int s, double sps, float shuffle)
    {
        // Swing is taken from the whole part of the step length, while the step start uses the
        // full fraction. Mixing the two up would shift the expectation by a sample.
        const auto whole = static_cast<juce::int64> (sps);
        // The swing amount is first rounded to a whole percentage of a step, 50 at most. With
        // shuffle 1 and 5512.5 samples per step, step 1 gets 50 * 5512 / 100 = 2756 extra samples
        // and starts at 5512 + 2756 = 8268.
        const juce::int64 swing = (s % 2 == 1) ? (static_cast<juce::int64> (std::nearbyint (shuffle * 50.0f)) * whole) / 100 : 0;
        return static_cast<juce::int64> (std::floor (s * sps)) + swing;
    }

    // Checks steps firstStep to lastStep in two passes: each must have one note-on within a sample
    // of its expected time, and the whole span must hold no others. The origin is the sample at
    // which step 0 would start, which is 0 for a host and one block later for the own clock.
    void expectStepsAt (const std::vector<SeqEvent>& ons, int firstStep, int lastStep, juce::int64 origin, double sps, float shuffle)
    {
        for (int s = firstStep; s <= lastStep; ++s)
        {
            SCOPED_TRACE ("step " + std::to_string (s));
            const auto expected = origin + expectedStart (s, sps, shuffle);
            int found = 0;
            for (const auto& e : ons)
                if (std::abs (e.time - expected) <= 1)
                    ++found;
            EXPECT_EQ (found, 1) << "expected a note-on at " << expected;
        }

        // Two samples of margin on both sides admit the one-sample tolerance used above. The count
        // then catches stray notes lying between steps, which the first pass cannot see.
        const auto from = origin + expectedStart (firstStep, sps, shuffle) - 2;
        const auto to = origin + expectedStart (lastStep, sps, shuffle) + 2;
        int inside = 0;
        for (const auto& e : ons)
            inside += (e.time >= from && e.time <= to) ? 1 : 0;
        EXPECT_EQ (inside, lastStep - firstStep + 1);
    }
}

TEST (SequencerTimingTest, HostSyncedStepsLandOnTheirSamples)
{
    // The cases vary tempo, speed, swing and block size together, so that step starts fall at many
    // different places within a block, and with 240 bpm at speed 4 a block of 2048 holds several
    // steps.
    struct Case { double bpm; int speedMod; float shuffle; int blockSize; };
    const Case cases[] = {
        { 120.0, 2, 0.0f, 512 },  { 120.0, 2, 1.0f, 512 },  { 120.0, 2, 0.5f, 64 },
        { 97.3, 0, 0.0f, 441 },   { 97.3, 1, 0.3f, 256 },   { 174.5, 3, 0.0f, 512 },
        { 174.5, 4, 1.0f, 128 },  { 60.0, 2, 0.75f, 1024 }, { 240.0, 4, 0.2f, 2048 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " bpm, speed mod " + juce::String (c.speedMod) + ", swing "
                      + juce::String (c.shuffle) + ", block " + juce::String (c.blockSize));
        SequencerHarness h;
        h.prepare (44100.0, c.blockSize);
        for (int s = 0; s < 16; ++s)
            h.hit (0, s);
        h.commit();
        h.setParameter ("SeqShuffle", c.shuffle);
        h.setSpeedMod (c.speedMod);
        h.startHost (c.bpm);

        // Four quarters per bar, as startHost is given no meter here.
        const double sps = samplesPerStep (44100.0, c.bpm, 4.0, speedOf (c.speedMod));
        // Runs past step 20 even when the last step is delayed. The check starts after two blocks'
        // worth of steps: for 240 bpm at speed 4 a step is 689.06 samples, so with blocks of 2048
        // it is ceil (4096 / 689.06) + 1 = 7. Steps from 16 on are the second pass through the
        // pattern.
        h.runSamples (static_cast<juce::int64> (22 * sps) + 2 * c.blockSize);
        // The first block latches the start; steps from the second block on are exact.
        const int firstCheckedStep = static_cast<int> (std::ceil (2.0 * c.blockSize / sps)) + 1;
        expectStepsAt (h.ons (36), firstCheckedStep, 20, 0, sps, c.shuffle);
    }
}

// At 120 bpm and 48 kHz a step is exactly 6000 samples (12000 at 96 kHz): when the clock's
// position is exact (a host reporting exact positions, or the own clock), every step, swung step
// and offset cell lands on its own sample, whatever the block size.
namespace
{
    // The offset is in hundredths of a step and the expected sample is for 48 kHz. Step 4 with
    // offset 25 gives 24000 + 1500 = 25500; step 6 with -25 gives 36000 - 1500 = 34500.
    struct ExactHit { int row, step, offset; juce::int64 expected; };
    const ExactHit exactHits[] = {
        { 0, 1, 0, 9000 },     // swung by half a step
        { 0, 2, 0, 12000 },
        { 0, 3, 0, 21000 },    // swung
        { 0, 8, 0, 48000 },
        { 0, 12, 0, 72000 },
        { 1, 4, 25, 25500 },   // own offset of a quarter step
        { 1, 6, -25, 34500 },
        { 1, 10, 50, 63000 },
        { 1, 11, 10, 66600 },  // an odd step with its own offset is not swung
    };

    // Plays the hits above at two sample rates and six block sizes and demands the exact list of
    // note-on times. Unlike expectStepsAt it grants no tolerance, so a missing, extra or displaced
    // note fails the comparison.
    void expectExactHits (bool ownClock)
    {
        for (int rateFactor : { 1, 2 })
        for (int blockSize : { 64, 256, 441, 512, 1000, 2048 })
        {
            SCOPED_TRACE (juce::String (48000 * rateFactor) + " Hz, block " + juce::String (blockSize));
            SequencerHarness h (ownClock);
            h.prepare (48000.0 * rateFactor, blockSize);
            for (const auto& hit : exactHits)
            {
                // Swung hits get offset 0, which leaves the global swing in force for them.
                h.hit (hit.row, hit.step);
                PatternStore::setOffset (h.edit(), hit.row, hit.step, hit.offset, 0);
            }
            h.commit();
            h.setParameter ("SeqShuffle", 1.0f);

            // A host's time starts at sample 0, even though the first block only latches; the own
            // clock counts from the block after that, so its times are shifted by one block.
            juce::int64 origin = 0;
            if (ownClock)
            {
                h.useHead = false;
                h.setParameter ("SeqBpmManual", 120.0f);
                h.setParameter ("SeqPlayManual", 1.0f);
                origin = blockSize;   // the own clock starts with the second block
            }
            else
            {
                h.startHost (120.0);
                h.head.setTimeInSamples (0);
                h.head.exactPositions = true;
            }

            // The first block only latches the start; step 0 is empty.
            h.runSamples (80000 * rateFactor + origin);
            // The run ends after 80000 samples at 48 kHz, past the last hit at 72000 but before
            // the pattern repeats at 96000, so each hit can occur once.
            std::vector<juce::int64> ons;
            for (int note : { 36, 37 })
                for (const auto& e : h.ons (note))
                    ons.push_back (e.time);
            // Both lists are sorted because the note-ons were gathered row by row while the hits
            // of the two rows interleave in time.
            std::sort (ons.begin(), ons.end());

            std::vector<juce::int64> expected;
            for (const auto& hit : exactHits)
                expected.push_back (origin + hit.expected * rateFactor);
            std::sort (expected.begin(), expected.end());
            EXPECT_EQ (ons, expected);
        }
    }
}

TEST (SequencerTimingTest, ExactHostPositionsGiveExactSamples) { expectExactHits (false); }
TEST (SequencerTimingTest, OwnClockGivesExactSamples)          { expectExactHits (true); }

TEST (SequencerTimingTest, OtherMetersKeepSixteenStepsPerBar)
{
    // The bar length in quarters changes with the meter, but the step count does not: 7/8 has 3.5
    // quarters, and 3/4 at 110 bpm and 48 kHz gives 78545.45 / 16 = 4909.09 samples per step.
    struct Case { int numerator, denominator; };
    for (auto c : { Case { 3, 4 }, Case { 7, 8 }, Case { 6, 8 }, Case { 5, 4 } })
    {
        SCOPED_TRACE (std::to_string (c.numerator) + "/" + std::to_string (c.denominator));
        SequencerHarness h;
        h.prepare (48000.0, 256);
        for (int s = 0; s < 16; ++s)
            h.hit (0, s);
        h.commit();
        h.startHost (110.0, c.numerator, c.denominator);

        const double quartersPerBar = c.numerator * 4.0 / c.denominator;
        const double sps = samplesPerStep (48000.0, 110.0, quartersPerBar, 1.0);
        h.runSamples (static_cast<juce::int64> (18 * sps));
        // Step 16 is the first step of the second bar, so a bar divided into the wrong number of
        // steps would show up here.
        expectStepsAt (h.ons (36), 2, 16, 0, sps, 0.0f);
    }
}

TEST (SequencerTimingTest, OwnClockCountsSamplesFromTheSecondBlock)
{
    // One block size is a power of two and the other is not, to show that the clock adds up the
    // samples it is given.
    for (int blockSize : { 256, 1000 })
    {
        SCOPED_TRACE (blockSize);
        SequencerHarness h (true);
        h.useHead = false;
        h.prepare (44100.0, blockSize);
        for (int s = 0; s < 16; ++s)
            h.hit (0, s);
        h.commit();
        h.setParameter ("SeqBpmManual", 133.33f);
        h.setParameter ("SeqPlayManual", 1.0f);

        h.runBlock (blockSize);
        EXPECT_TRUE (h.events.empty());   // the first block only latches the start

        // The tempo is read back from the parameter, so the expectation uses the value that is
        // really stored instead of the literal.
        const double bpm = h.seq->getSequencerApvts().getRawParameterValue ("SeqBpmManual")->load();
        const double sps = samplesPerStep (44100.0, bpm, 4.0, 1.0);
        h.runSamples (static_cast<juce::int64> (40 * sps));
        // Step 0 is included here, unlike in the host tests, because the own clock reaches it
        // right at the start of the second block.
        expectStepsAt (h.ons (36), 0, 38, blockSize, sps, 0.0f);
    }
}

TEST (SequencerTimingTest, SyncOffInThePluginFollowsTheOwnClock)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    h.hit (0, 0);
    h.commit();
    h.setParameter ("SeqSync", 0.0f);
    h.setParameter ("SeqBpmManual", 120.0f);
    h.startHost (90.0);
    h.head.setPlaying (false);            // the host's transport plays no part
    h.setParameter ("SeqPlayManual", 1.0f);

    // Long enough for the hit to come round once more after a bar of 88200 samples, at 88712. At
    // the host's 90 bpm a bar would take 117600 samples and the second note-on would be missing
    // from the run.
    h.runSamples (512 + 16 * 5512 + 600);
    const auto ons = h.ons (36);
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].time, 512);
    // The bar length has a fraction at the step level, so one sample of rounding is allowed.
    EXPECT_NEAR ((double) ons[1].time, 512 + 16 * 5512.5, 1.0);
}

TEST (SequencerTimingTest, InvalidHostTempoAndMeterFallBackToManualTempoAndFourFour)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    for (int s = 0; s < 16; ++s)
        h.hit (0, s);
    h.commit();
    h.setParameter ("SeqBpmManual", 100.0f);
    h.startHost (0.0, 0, 0);
    h.head.position.setBpm (0.0);

    // The play head moves at 100 bpm while reporting tempo 0.
    const double sps = samplesPerStep (44100.0, 100.0, 4.0, 1.0);
    // The position is set by hand after each block to where the next one starts, in quarters:
    // elapsed seconds times 100 / 60. At 100 bpm a step is 6615 samples, so 130 blocks cover just
    // over ten steps and step 8 is well inside.
    for (int b = 0; b < 130; ++b)
    {
        h.runBlock (512);
        h.head.setPpqPosition ((b + 1) * 512 / 44100.0 * 100.0 / 60.0);
    }

    expectStepsAt (h.ons (36), 2, 8, 0, sps, 0.0f);
}

TEST (SequencerTimingTest, RepeatsMakeLongNotesOrNotesInsideTheStep)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    h.hit (0, 4);
    // A positive count n holds the note for n + 1 steps, so 2 lasts three steps. A negative count
    // -n divides the step into n + 1 notes, so -3 gives four.
    PatternStore::setRepeats (h.edit(), 0, 4, 2, 0);
    h.hit (1, 8);
    PatternStore::setRepeats (h.edit(), 1, 8, -3, 0);
    h.commit();
    h.startHost (120.0);
    // Just past one bar of 88200 samples, so neither hit has come round a second time and the
    // counts below are for one pass.
    h.runSamples (16 * 5513);

    // Note lengths are built from whole samples per step: three steps last 16536 samples, not
    // 16537, and a quarter of a step is 1378.
    const int spsWhole = 5512;
    const auto longOns = h.ons (36), longOffs = h.offs (36);
    ASSERT_EQ (longOns.size(), 1u);
    ASSERT_EQ (longOffs.size(), 1u);
    EXPECT_NEAR ((double) longOns[0].time, 4 * 5512.5, 1.0);
    EXPECT_EQ (longOffs[0].time - longOns[0].time, 3 * spsWhole);

    const auto shortOns = h.ons (37), shortOffs = h.offs (37);
    ASSERT_EQ (shortOns.size(), 4u);
    ASSERT_EQ (shortOffs.size(), 4u);
    // Each short note is released at the sample where the following one starts, since both the
    // spacing and the length are 1378.
    for (int j = 0; j < 4; ++j)
    {
        SCOPED_TRACE (j);
        EXPECT_EQ (shortOns[(size_t) j].time - shortOns[0].time, j * (spsWhole / 4));
        EXPECT_EQ (shortOffs[(size_t) j].time - shortOns[(size_t) j].time, spsWhole / 4);
    }
}

TEST (SequencerTimingTest, RetriggerReleasesOneSampleBefore)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    h.hit (0, 2);
    h.hit (0, 3);
    PatternStore::setRepeats (h.edit(), 0, 2, 1, 0);   // lasts two steps, past the next hit
    h.commit();
    h.startHost (120.0);
    // Without the second hit the first note would end at 11025 + 2 * 5512 = 22049. The run goes
    // beyond that sample, so a leftover release of the first note would raise the count of
    // note-offs above two.
    h.runSamples (6 * 5513);

    const auto ons = h.ons (36), offs = h.offs (36);
    ASSERT_EQ (ons.size(), 2u);
    ASSERT_EQ (offs.size(), 2u);
    // The release must come before the new note-on of the same pitch. If it came later it would
    // cut off the new note.
    EXPECT_EQ (offs[0].time, ons[1].time - 1);

    // Every note-on is followed by its note-off before the next note-on.
    EXPECT_LT (ons[0].time, offs[0].time);
    EXPECT_LT (offs[0].time, ons[1].time);
}

TEST (SequencerTimingTest, FirstBlockAfterAStartPlaysNothing)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    h.hit (0, 0);
    h.commit();
    h.startHost (120.0);

    // The first block of a start plays nothing but already counts as playing. Position 512 is then
    // 0.09 of a step in, so step 0 is still the nearest step and sounds late instead of being
    // lost.
    h.runBlock (512);
    EXPECT_TRUE (h.events.empty());
    EXPECT_TRUE (h.seq->isPlaying());

    h.runBlock (512);
    const auto ons = h.ons (36);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].time, 512);   // the step nearest the start, at the second block's start
}

TEST (SequencerTimingTest, StoppingReleasesEveryNoteAndResetsStepValues)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    h.hit (0, 0);
    // The note must still be sounding when the transport stops: eight steps last 44096 samples,
    // while the stop comes after 4608.
    PatternStore::setRepeats (h.edit(), 0, 0, 7, 0);   // a note eight steps long
    PatternStore::setPan (h.edit(), 0, 0, 25, 0);
    h.hit (1, 1);
    h.commit();
    h.startHost (120.0);

    // After 4608 samples the position is 0.84 of a step, nearer to step 1 than to step 0. Step 1
    // has therefore been evaluated, but its time, 5512, has not come.
    h.runSamples (512 * 9);    // step 0 sounds, step 1's note-on is still pending
    ASSERT_EQ (h.ons (36).size(), 1u);
    EXPECT_TRUE (h.ons (37).empty());
    EXPECT_FALSE (h.stepValues[0].isNeutral.load());

    h.head.setPlaying (false);
    // The clock is read before the block runs, so the release is expected on the first sample of
    // the block that sees the stop.
    const auto stopAt = h.clock;
    h.runBlock (512);

    const auto offs = h.offs (36);
    ASSERT_EQ (offs.size(), 1u);
    EXPECT_EQ (offs[0].time, stopAt);
    EXPECT_TRUE (h.stepValues[0].isNeutral.load());
    EXPECT_EQ (h.stepValues[0].pan.load(), 0);
    EXPECT_FALSE (h.seq->isPlaying());

    // Runs well past the time at which step 1 was due, to show that its note was dropped and that
    // the release is not sent twice.
    h.runSamples (512 * 40);
    EXPECT_TRUE (h.ons (37).empty());   // the pending note-on never sounds
    EXPECT_EQ (h.ons (36).size(), 1u);
    EXPECT_EQ (h.offs (36).size(), 1u);
    EXPECT_EQ (h.seq->getGuiStep(), -1);
}

TEST (SequencerTimingTest, StepValuesReachThePadBeforeTheStep)
{
    // Per-step pan, pitch, cents and filter travel beside the MIDI stream in stepValues, one entry
    // per pad. They are written once a step becomes the nearest one, about half a step early, so
    // that they are in place when its note arrives.
    SequencerHarness h;
    h.prepare (44100.0, 256);
    h.hit (3, 4);
    PatternStore::setPan (h.edit(), 3, 4, -40, 0);
    PatternStore::setPitch (h.edit(), 3, 4, 5, 0);
    PatternStore::setCents (h.edit(), 3, 4, -12, 0);
    PatternStore::setFilter (h.edit(), 3, 4, 60, 0);
    h.commit();
    h.startHost (120.0);

    const auto stepTime = static_cast<juce::int64> (4 * 5512.5);
    // Stops at the last block that ends before the halfway point to step 4, which is 22050 - 2756
    // = 19294. With blocks of 256 that leaves the clock at 19200.
    while (h.clock + 256 <= stepTime - 5512 / 2)
        h.runBlock (256);
    EXPECT_TRUE (h.stepValues[3].isNeutral.load());   // not yet evaluated

    while (h.clock <= stepTime)
        h.runBlock (256);

    EXPECT_EQ (h.stepValues[3].pan.load(), -40);
    EXPECT_EQ (h.stepValues[3].pitch.load(), 5);
    EXPECT_EQ (h.stepValues[3].cents.load(), -12);
    EXPECT_EQ (h.stepValues[3].filter.load(), 60);
    EXPECT_TRUE (h.stepValues[3].takeFilterChange());
    // A pad without a hit on the step keeps its neutral values.
    EXPECT_TRUE (h.stepValues[0].isNeutral.load());
}

TEST (SequencerTimingTest, PatternSwitchNoteTakesEffectInTheSameBlock)
{
    // Pattern 0 plays row 0 and pattern 1 plays row 1, so the pitch of a note-on tells which
    // pattern it came from.
    SequencerHarness h;
    h.prepare (44100.0, 512);
    for (int s = 0; s < 16; ++s)
    {
        h.hit (0, s, 100, 0);
        h.hit (1, s, 100, 1);
    }
    h.commit();
    h.startHost (120.0);
    h.runSamples (512 * 30);
    ASSERT_FALSE (h.ons (36).empty());

    // The block starts at step 2.79: the switch re-evaluates the nearest step, 3, from the new
    // pattern and drops the old pattern's pending note for it.
    const auto step3 = static_cast<juce::int64> (3 * 5512.5);
    // Note 13 selects the pattern with index 1. It sits at the first sample of the block, 15360,
    // which leaves 1177 samples before step 3.
    h.input.addEvent (juce::MidiMessage::noteOn (1, 13, (juce::uint8) 100), 0);
    h.runBlock (512);
    EXPECT_EQ (h.seq->getCurrentPattern(), 1);

    h.runSamples (512 * 30);
    const auto newOns = h.ons (37);
    ASSERT_FALSE (newOns.empty());
    EXPECT_NEAR ((double) newOns[0].time, (double) step3, 1.0);
    // The old pattern must end with step 2; a note-on of row 0 at step 3 would mean that both
    // patterns played the same step.
    for (const auto& e : h.ons (36))
        EXPECT_LT (e.time, step3 - 1);

    // The active pattern reaches the state tree in timerCallback, which the test calls itself so
    // as not to depend on a running timer.
    h.seq->timerCallback();
    EXPECT_EQ (static_cast<int> (h.appState.getProperty ("guiActivePattern")), 1);
}

TEST (SequencerTimingTest, MuteNoteSilencesNotesButCursorsMove)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    for (int s = 0; s < 16; ++s)
        h.hit (0, s);
    h.commit();
    h.startHost (120.0);
    h.runSamples (512 * 10);

    // Note 11 mutes while it is held; its note-off further down ends the mute.
    h.input.addEvent (juce::MidiMessage::noteOn (1, 11, (juce::uint8) 100), 0);
    h.runBlock (512);
    EXPECT_TRUE (h.seq->isMuted());
    const auto mutedFrom = h.clock;
    const int stepBefore = h.seq->getRowStep (0);
    // Three steps are fewer than the pattern's 16, so the row's cursor cannot come back to the
    // same number by wrapping round.
    h.runSamples (5513 * 3);
    EXPECT_NE (h.seq->getRowStep (0), stepBefore);
    // One step of grace is left for a note that was already pending when the mute arrived.
    for (const auto& e : h.ons (36))
        EXPECT_LT (e.time, mutedFrom + 5513);

    h.input.addEvent (juce::MidiMessage::noteOff (1, 11), 0);
    h.runBlock (512);
    EXPECT_FALSE (h.seq->isMuted());
    const auto unmutedAt = h.clock;
    h.runSamples (5513 * 3);
    int later = 0;
    for (const auto& e : h.ons (36))
        later += e.time >= unmutedAt ? 1 : 0;
    // Three steps are run after the mute ends, but two note-ons suffice, as the step around the
    // change may be lost.
    EXPECT_GE (later, 2);
}

TEST (SequencerTimingTest, BlockNearTheHostLoopEndPlaysNoSteps)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    for (int s = 0; s < 16; ++s)
        h.hit (0, s);
    h.commit();
    h.startHost (120.0);
    h.head.position.setIsLooping (true);
    // The loop ends at quarter 1.0, which is sample 22050 at 120 bpm.
    h.head.position.setLoopPoints (juce::AudioPlayHead::LoopPoints { 0.0, 1.0 });   // four steps

    // Run the first pass only (until the play head would wrap).
    while (h.head.position.getPpqPosition().orFallback (0.0) + 512 / 44100.0 * 2.0 < 1.0)
        h.runBlock (512);

    for (const auto& e : h.ons (36))
    {
        // Nothing is scheduled for the loop end (step 4 at 22050) inside the first pass.
        EXPECT_LT (e.time, 3 * 5513 + 600);
    }
    EXPECT_GE (h.ons (36).size(), 3u);

    // After the jump back, step 0 plays at once.
    h.head.setPpqPosition (0.0);
    // The first pass stopped at 22016, 34 samples before the loop end. A note still pending for
    // step 4 would sound at 22050, inside this block, and would then be the last note-on in place
    // of the one at wrapAt.
    const auto wrapAt = h.clock;
    h.runBlock (512);
    const auto ons = h.ons (36);
    EXPECT_EQ (ons.back().time, wrapAt);
}

TEST (SequencerTimingTest, NegativePositionPassesTheBlockThrough)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    h.hit (0, 0);
    h.commit();
    // A start at -8 quarters is like a host's count-in: the sequencer stays stopped and the
    // incoming controller event must come out untouched.
    h.startHost (120.0, 4, 4, -8.0);

    h.input.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 5);
    h.runBlock (512);
    EXPECT_FALSE (h.seq->isPlaying());
    ASSERT_EQ (h.lastBlock.getNumEvents(), 1);
    EXPECT_TRUE ((*h.lastBlock.begin()).getMessage().isController());
}

TEST (SequencerTimingTest, ProbabilitySilencedRowsAndMissingNotes)
{
    // Each row tests one reason to stay silent: row 0 has probability 0, row 2 is silenced and row
    // 3 has note 255, beyond MIDI's 127. Row 4 is the control that must keep playing beside them.
    SequencerHarness h;
    h.prepare (44100.0, 512);
    for (int s = 0; s < 16; ++s)
    {
        h.hit (0, s);
        PatternStore::setProbability (h.edit(), 0, s, 0, 0);
        h.hit (1, s);
        PatternStore::setProbability (h.edit(), 1, s, 50, 0);
        h.hit (2, s);
        h.hit (3, s);
        h.hit (4, s);
    }
    PatternStore::setRowNote (h.edit(), 3, 255);
    h.commit();
    h.seq->getSilencedRows().setBit (2);
    h.startHost (120.0);
    h.runSamples (static_cast<juce::int64> (66 * 5512.5));

    EXPECT_TRUE (h.ons (36).empty());
    // The result is random, so the limits are wide: over about 65 steps at 50 percent the mean is
    // near 32 and the standard deviation near 4, which puts both limits almost five deviations
    // away.
    const auto half = h.ons (37).size();
    EXPECT_GT (half, 12u);
    EXPECT_LT (half, 52u);
    EXPECT_TRUE (h.ons (38).empty());
    EXPECT_GE (h.ons (40).size(), 63u);
}

TEST (SequencerTimingTest, HumanisationStaysWithinItsRange)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    for (int s = 0; s < 16; ++s)
    {
        h.hit (0, s, 64);
        h.hit (1, s, 64);
    }
    h.commit();
    // Row 0 follows the global settings and is the one that should vary; row 1 opts out of them.
    h.setParameter ("SeqVelocityHuman", 0.5f);
    // Row 1 uses its own settings: no humanisation, full swing.
    h.setParameter ("RowSVPHuman1", 1.0f);
    h.setParameter ("RowShuffle1", 1.0f);
    h.startHost (120.0);
    h.runSamples (static_cast<juce::int64> (34 * 5512.5));

    const auto human = h.ons (36);
    ASSERT_GE (human.size(), 30u);
    int different = 0;
    for (const auto& e : human)
    {
        // Velocity 0 must not occur, since MIDI treats a note-on with velocity 0 as a note-off.
        EXPECT_GE (e.velocity, 1);
        EXPECT_LE (e.velocity, 127);
        different += e.velocity != 64 ? 1 : 0;
    }
    EXPECT_GT (different, 10);

    for (const auto& e : h.ons (37))
        EXPECT_EQ (e.velocity, 64);
    // Row 1 must be swung by its own shuffle value, though the global one was not set.
    expectStepsAt (h.ons (37), 2, 30, 0, 5512.5, 1.0f);
}

TEST (SequencerTimingTest, InputAndGuiNotesPassThrough)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    PatternStore::setRowNote (h.edit(), 5, 60);
    h.commit();

    h.input.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 7);
    // The queue takes a pad row, not a note number: row 5 was given note 60, and that is what
    // comes out. The first argument selects the kind, 1 for the note-on and 2 for the note-off
    // seen below.
    EXPECT_TRUE (h.seq->queueGuiNote (1, 127, 5));
    EXPECT_TRUE (h.seq->queueGuiNote (2, 0, 5));
    h.runBlock (512);

    ASSERT_EQ (h.events.size(), 2u);
    EXPECT_TRUE (h.events[0].on);
    EXPECT_EQ (h.events[0].note, 60);
    EXPECT_EQ (h.events[0].velocity, 127);
    EXPECT_EQ (h.events[0].time, 0);
    EXPECT_FALSE (h.events[1].on);

    int controllers = 0;
    for (const auto m : h.lastBlock)
        if (m.getMessage().isController())
        {
            ++controllers;
            EXPECT_EQ (m.samplePosition, 7);
        }
    EXPECT_EQ (controllers, 1);
}

TEST (SequencerTimingTest, GuiQueueHoldsSixteenNotes)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    int accepted = 0;
    // The seventeenth call returns false and its note is dropped; one block then empties the whole
    // queue.
    for (int i = 0; i < 17; ++i)
        accepted += h.seq->queueGuiNote (1, 100, i) ? 1 : 0;
    EXPECT_EQ (accepted, 16);

    h.runBlock (512);
    EXPECT_EQ (h.events.size(), 16u);
}

TEST (SequencerTimingTest, AudioBlocksDoNotAllocate)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    for (int r = 0; r < 64; ++r)
        for (int s = 0; s < 64; ++s)
        {
            h.hit (r, s, 90);
            // The rows cycle through -1, 0 and 1, so split, plain and long notes are all pending
            // together.
            PatternStore::setRepeats (h.edit(), r, s, (r % 3) - 1, 0);
            PatternStore::setProbability (h.edit(), r, s, 70, 0);
        }
    PatternStore::setPatternLength (h.edit(), 0, 64);
    h.commit();
    h.setParameter ("SeqPositionHuman", 0.2f);
    h.setParameter ("SeqVelocityHuman", 0.2f);
    h.startHost (140.0);
    h.setParameter ("SeqRecord", 1.0f);

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    // Room is reserved up front so that adding events does not make the buffer grow during the
    // guarded blocks.
    midi.ensureSize (16384);

    auto runBlocks = [&] (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + b % 5, (juce::uint8) 90), b % 512);
            // The note-off in block b matches the note-on of two blocks earlier, so recorded notes
            // overlap and cross block borders.
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (b + 3) % 5), (b * 7) % 512);
            if (b % 50 == 0)
                h.seq->queueGuiNote (1, 100, b % 64);
            // process is called directly, so that the harness's event list does not grow while
            // allocations are being counted.
            h.seq->process (audio, midi, &h.head);
            h.head.advance (512, 44100.0);
        }
    };

    runBlocks (40);   // warm-up: buffers reach their working sizes
    {
        // The guard lives in its own scope, after setup and warm-up, so that their allocations do
        // not count. The transport is stopped inside it to cover the release of sounding notes as
        // well.
        RealtimeGuard guard;
        runBlocks (400);
        h.head.setPlaying (false);
        runBlocks (5);
        EXPECT_EQ (guard.allocations(), 0);
    }
}

TEST (SequencerTimingTest, OneSampleBlocksStillPlay)
{
    SequencerHarness h;
    h.prepare (44100.0, 1);
    h.hit (0, 1);
    h.commit();
    h.startHost (120.0);
    // Ends between the note-on at about 5512 and its release at about 11024.
    h.runSamples (7000);

    const auto ons = h.ons (36), offs = h.offs (36);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_NEAR ((double) ons[0].time, 5512.5, 1.5);
    EXPECT_TRUE (offs.empty());   // a step long: still sounding
}

// The editor commits while the audio thread plays: every step is played from one complete copy.
TEST (SequencerTimingTest, EditsWhilePlayingNeverMixTwoCopies)
{
    SequencerHarness h;
    h.prepare (44100.0, 256);
    // All rows carry the same velocity, and each later generation writes a new one. The velocity
    // thus marks which copy of the pattern a note was read from.
    for (int r = 0; r < 64; ++r)
        for (int s = 0; s < 16; ++s)
            h.hit (r, s, 1);
    h.commit();
    h.startHost (240.0);
    h.setSpeedMod (3);   // about 689 samples per step: at most one step per block

    std::atomic<bool> done { false };
    std::atomic<int> mixedBlocks { 0 }, blocks { 0 };

    // From here on this thread alone moves the play head. No ASSERT may return from the test
    // before join, as destroying a joinable std::thread ends the program.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (1, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (16384);

        while (! done.load())
        {
            midi.clear();
            h.seq->process (buffer, midi, &h.head);
            h.head.advance (256, 44100.0);

            int velocity = -1;
            for (const auto m : midi)
            {
                const auto msg = m.getMessage();
                if (! msg.isNoteOn())
                    continue;
                // Compares neighbouring note-ons within a block, so one mixed block can count more
                // than once; the test needs zero. Two steps in one block could rightly differ,
                // which is why the speed is chosen to avoid that.
                if (velocity >= 0 && msg.getVelocity() != velocity)
                    ++mixedBlocks;
                velocity = msg.getVelocity();
            }
            ++blocks;
        }
    });

    // Generations stop at 119, inside the MIDI velocity range, so each keeps a distinct value.
    for (int generation = 2; generation < 120; ++generation)
    {
        auto& edit = h.edit();
        for (int r = 0; r < 64; ++r)
            for (int s = 0; s < 16; ++s)
                PatternStore::setVelocity (edit, r, s, generation, 0);
        h.seq->commitPatternEdit (false, -1);
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    // Waits until the audio thread has had a fair number of turns, in case it was scheduled late.
    while (blocks.load() < 100)
        std::this_thread::yield();

    done = true;
    audio.join();
    EXPECT_EQ (mixedBlocks.load(), 0);
}

TEST (SequencerTimingTest, HostWithoutPositionLeavesTheTransportToTheOwnClock)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    h.hit (0, 0);
    h.commit();
    // With no position from the host, neither playing nor stopping can be read from it, so only
    // SeqPlayManual starts the sequencer.
    h.head.hasPosition = false;

    h.runSamples (512 * 20);
    EXPECT_FALSE (h.seq->isPlaying());
    EXPECT_TRUE (h.events.empty());

    h.setParameter ("SeqPlayManual", 1.0f);
    h.runSamples (512 * 4);
    EXPECT_TRUE (h.seq->isPlaying());
    ASSERT_EQ (h.ons (36).size(), 1u);
    // Blocks 0 to 19 run stopped, block 20 latches the start, and the hit sounds at the start of
    // block 21, sample 10752.
    EXPECT_EQ (h.ons (36)[0].time, 512 * 21);
}
