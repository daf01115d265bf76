/*
 * Checks how a tempo is found for a loop. Loops of ordinary length are taken to hold a
 * power-of-two number of beats, so their tempo follows from the length alone, and the beat count
 * is stored in the loop for later calls. Very long ones get no beat count and go to an estimator
 * that listens to the audio, which is also tested by itself on click tracks and silence.
 */
#include "slicer/BpmEstimator.h"
#include "slicer/LoopTempo.h"
#include "SlicerTestSignals.h"

#include <gtest/gtest.h>

namespace
{
    // The frame count is rounded to the nearest, so a product that falls just below a whole number
    // doesn't lose a frame.
    LoadedSound makeLoop (double seconds, double storedTempo = 0.0, int storedBeats = 0)
    {
        LoadedSound loop;
        loop.sampleRate = 44100.0;
        loop.bpm = storedTempo;
        loop.numBeats = storedBeats;
        loop.audio = std::make_unique<juce::AudioBuffer<float>> (slicertest::makeTone (1, (int) std::lround (seconds * 44100.0)));
        return loop;
    }
}

TEST (LoopTempo, PowerOfTwoBeatsFromTheLength)
{
    struct TempoCase { double seconds, storedTempo; double bpm; int beats; };

    // Four beats in 2.1 s are 240 / 2.1 = 114.29, rounded to 114.3. The 0.4 s loop is a case of
    // its own: it counts one beat but gives 120, not 60 / 0.4 = 150. A stored tempo is not simply
    // returned: 3 s with a stored 90 give four beats at 80.
    for (const auto& c : { TempoCase { 2.0, 0.0, 120.0, 4 },
                           TempoCase { 0.4, 0.0, 120.0, 1 },
                           TempoCase { 8.0, 0.0, 120.0, 16 },
                           TempoCase { 2.1, 0.0, 114.3, 4 },
                           TempoCase { 3.0, 90.0, 80.0, 4 } })
    {
        SCOPED_TRACE (c.seconds);
        auto loop = makeLoop (c.seconds, c.storedTempo);
        EXPECT_DOUBLE_EQ (estimateLoopBpm (loop, loop.audio.get()), c.bpm);
        EXPECT_EQ (loop.numBeats, c.beats);
    }
}

TEST (LoopTempo, AStretchedBufferKeepsTheBeatCount)
{
    auto loop = makeLoop (2.0);
    ASSERT_DOUBLE_EQ (estimateLoopBpm (loop, loop.audio.get()), 120.0);

    // Its samples are never filled in, since only the length matters here: four beats in 2.5 s are
    // 96 BPM.
    juce::AudioBuffer<float> stretched (1, (int) (2.5 * 44100.0));
    EXPECT_DOUBLE_EQ (estimateLoopBpm (loop, &stretched), 96.0);
}

TEST (LoopTempo, NoBufferOrAnEmptyOneHasNoTempo)
{
    auto loop = makeLoop (1.0);
    juce::AudioBuffer<float> empty;
    // A result of 0 means that there is no tempo, so callers have to check for it before dividing
    // by it.
    EXPECT_EQ (estimateLoopBpm (loop, nullptr), 0.0);
    EXPECT_EQ (estimateLoopBpm (loop, &empty), 0.0);
}

TEST (LoopTempo, TheEstimatorFindsTheTempoOfALongClickTrack)
{
    for (double bpm : { 100.0, 128.0 })
    {
        SCOPED_TRACE (bpm);
        const double rate = 44100.0;
        const int length = (int) (40.0 * rate);
        std::vector<int> clicks;

        for (double t = 0.0; t < 40.0; t += 60.0 / bpm)
            clicks.push_back ((int) (t * rate));

        auto track = slicertest::makeClicks (1, length, clicks, rate);
        BpmEstimator estimator ((float) rate);
        // Two per cent is 2 BPM at 100, tight enough to reject half or double the tempo, the usual
        // mistakes of beat detection.
        EXPECT_NEAR (estimator.estimate (track.getReadPointer (0), length), bpm, bpm * 0.02);
    }

    BpmEstimator estimator (44100.0f);
    std::vector<float> silence (44100 * 20, 0.0f);
    const auto result = estimator.estimate (silence.data(), (int) silence.size());
    // Silence has no beat, so no particular value is expected, only one that is neither NaN nor
    // infinite.
    EXPECT_TRUE (std::isfinite (result));
}

TEST (LoopTempo, VeryLongLoopsAreHandedToTheEstimator)
{
    // 50 s at 120 BPM gives 100 beats: more than the power-of-two rule covers.
    const double rate = 44100.0;
    std::vector<int> clicks;

    for (double t = 0.0; t < 50.0; t += 0.5)
        clicks.push_back ((int) (t * rate));

    LoadedSound loop;
    loop.sampleRate = rate;
    loop.audio = std::make_unique<juce::AudioBuffer<float>> (slicertest::makeClicks (1, (int) (50.0 * rate), clicks, rate));
    const double bpm = estimateLoopBpm (loop, loop.audio.get());
    // 0 records that no beat count was settled on.
    EXPECT_EQ (loop.numBeats, 0);
    EXPECT_NEAR (bpm, 120.0, 2.5);
    // The estimator's result is rounded to one decimal as well, like the tempo taken from the
    // length.
    EXPECT_DOUBLE_EQ (bpm, std::round (bpm * 10.0) / 10.0);
}
