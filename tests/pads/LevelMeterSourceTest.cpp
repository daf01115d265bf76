// Level meter data: bar fall, peak hold, clip, RMS window, repaint counter, weak references.
#include "pads/LevelMeterSource.h"

#include <gtest/gtest.h>

using tavi::LevelMeterSource;

namespace
{
    void measure (LevelMeterSource::ChannelLevels& levels, juce::int64 t, float peak)
    {
        levels.setLevels (t, peak, peak, LevelMeterSource::defaultPeakHoldMs, LevelMeterSource::defaultLevelHoldMs);
    }
}

TEST (LevelMeterSourceTest, PeakAboveFullScaleClips)
{
    LevelMeterSource meter;
    meter.resize (2, 8);
    measure (meter.getChannel (0), 1000, 1.5f);

    EXPECT_TRUE (meter.getClip (0));
    EXPECT_FALSE (meter.getClip (1));
    EXPECT_EQ (meter.getLevel (0), 1.0f);
    EXPECT_EQ (meter.getPeakHold (0), 1.0f);
    EXPECT_EQ (meter.getChannel (0).getOverallMaximum(), 1.5f);

    meter.clearClipFlags();
    EXPECT_FALSE (meter.getClip (0));
}

TEST (LevelMeterSourceTest, BarFallsOneFactorPerMeasurementAfterItsHold)
{
    struct Case { std::vector<juce::int64> times; std::vector<float> levels; };
    const float f = 0.825f;

    // 512-sample blocks at 44.1 kHz (11.6 ms) and 128-sample blocks (2.9 ms).
    for (const auto& c : { Case { { 0, 11, 23, 34 }, { 1.0f, f, f * f, f * f * f } },
                           Case { { 0, 2, 5, 8, 11, 14, 17, 20, 23 },
                                  { 1.0f, 1.0f, 1.0f, 1.0f, f, f, f, f, f * f } } })
    {
        LevelMeterSource meter;
        meter.resize (1, 0);
        for (size_t i = 0; i < c.times.size(); ++i)
        {
            SCOPED_TRACE (c.times[i]);
            measure (meter.getChannel (0), c.times[i], i == 0 ? 1.0f : 0.0f);
            EXPECT_FLOAT_EQ (meter.getLevel (0), c.levels[i]);
        }
    }
}

TEST (LevelMeterSourceTest, PeakHoldLastsFiveHundredMilliseconds)
{
    LevelMeterSource meter;
    meter.resize (1, 0);
    auto& levels = meter.getChannel (0);

    measure (levels, 1000, 0.8f);
    for (juce::int64 t = 1100; t <= 1500; t += 100)
    {
        measure (levels, t, 0.3f);
        EXPECT_EQ (levels.getPeakHold(), 0.8f) << t;
    }

    measure (levels, 1501, 0.3f);
    EXPECT_EQ (levels.getPeakHold(), 0.3f);
}

TEST (LevelMeterSourceTest, MeasureBlockAndRepaintCounter)
{
    LevelMeterSource meter (3);
    meter.resize (2, 4);
    EXPECT_EQ (meter.getRepaintCounter(), 300);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 10, -0.5f);
    buffer.setSample (1, 20, 0.25f);

    while (meter.getRepaintCounter() > 0)
        meter.takeRepaintTick();

    meter.measureBlock (buffer, false, false);
    EXPECT_FLOAT_EQ (meter.getLevel (0), 0.5f);
    EXPECT_FLOAT_EQ (meter.getLevel (1), 0.25f);
    EXPECT_EQ (meter.getRepaintCounter(), 300);
    EXPECT_GT (meter.getLastMeasurement(), 0);

    // Silent: zero peaks, the counter is left to run down.
    while (meter.getRepaintCounter() > 0)
        meter.takeRepaintTick();
    meter.measureBlock (buffer, true, false);
    EXPECT_EQ (meter.getRepaintCounter(), 0);
    EXPECT_EQ (meter.getPeakHold (0), 0.5f);   // still held

    // Caller-computed peaks are used instead of a scan.
    const float peaks[] = { 0.9f, 0.1f };
    meter.measureBlock (buffer, false, false, peaks);
    EXPECT_FLOAT_EQ (meter.getLevel (0), 0.9f);
}

TEST (LevelMeterSourceTest, RepaintCounterDrivenFarBelowZeroResets)
{
    LevelMeterSource meter;
    meter.resize (1, 1);
    bool anyRepaint = false;
    for (int i = 0; i < 1000200; ++i)
        anyRepaint = meter.takeRepaintTick() || anyRepaint;

    EXPECT_TRUE (anyRepaint);
    EXPECT_GE (meter.getRepaintCounter(), -1000001);
    EXPECT_LE (meter.getRepaintCounter(), 0);
}

TEST (LevelMeterSourceTest, RmsWindow)
{
    EXPECT_EQ (LevelMeterSource::rmsWindowFor (44100.0, 512), 9);
    EXPECT_EQ (LevelMeterSource::rmsWindowFor (48000.0, 480), 10);
    EXPECT_EQ (LevelMeterSource::rmsWindowFor (1000.0, 40), 2);   // 2.5: ties to even

    LevelMeterSource meter;
    meter.keepRmsLevel();
    meter.resize (1, 4);
    juce::AudioBuffer<float> buffer (1, 100);

    // One full-scale block and three silent ones: the mean square over the window is 1/4.
    buffer.clear();
    for (int i = 0; i < 100; ++i)
        buffer.setSample (0, i, (i % 2) == 0 ? 1.0f : -1.0f);
    meter.measureBlock (buffer, false, true);
    EXPECT_FLOAT_EQ (meter.getChannel (0).getRmsLevel(), 0.5f);

    buffer.clear();
    for (int i = 0; i < 3; ++i)
        meter.measureBlock (buffer, false, true);
    EXPECT_FLOAT_EQ (meter.getChannel (0).getRmsLevel(), 0.5f);   // still inside the window
    meter.measureBlock (buffer, false, true);
    EXPECT_FLOAT_EQ (meter.getChannel (0).getRmsLevel(), 0.0f);

    // Without a window the last block's RMS stands alone.
    for (int i = 0; i < 100; ++i)
        buffer.setSample (0, i, 0.5f);
    meter.resize (1, 0);
    meter.measureBlock (buffer, false, true);
    EXPECT_FLOAT_EQ (meter.getChannel (0).getRmsLevel(), 0.5f);
}

TEST (LevelMeterSourceTest, NoRecordsOnlyStampsAndRepaints)
{
    LevelMeterSource meter;
    meter.resize (0, 4);
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    buffer.setSample (0, 0, 2.0f);

    while (meter.getRepaintCounter() > 0)
        meter.takeRepaintTick();
    meter.measureBlock (buffer, false, false);

    EXPECT_EQ (meter.getNumChannels(), 0);
    EXPECT_GT (meter.getLastMeasurement(), 0);
    EXPECT_EQ (meter.getRepaintCounter(), 100);
    EXPECT_FALSE (meter.getClip (0));
}

TEST (LevelMeterSourceTest, ReductionAndClearLevels)
{
    LevelMeterSource meter;
    meter.resize (2, 2);
    EXPECT_EQ (meter.getReductionLevel (0), 1.0f);
    meter.setReductionLevel (0.5f);
    EXPECT_EQ (meter.getReductionLevel (1), 0.5f);

    measure (meter.getChannel (1), 10, 3.0f);
    meter.clearLevels();
    EXPECT_EQ (meter.getReductionLevel (0), 1.0f);
    EXPECT_EQ (meter.getLevel (1), 0.0f);
    EXPECT_FALSE (meter.getClip (1));
}

TEST (LevelMeterSourceTest, WeakReferencesSeeNothingOnceTheSourceIsGone)
{
    auto meter = std::make_unique<LevelMeterSource>();
    juce::WeakReference<LevelMeterSource> reader (meter.get());
    EXPECT_NE (reader.get(), nullptr);
    meter.reset();
    EXPECT_EQ (reader.get(), nullptr);
}

// Most meters of a kit measure silence in most blocks and skip the work: a meter that has
// measured silence for a while shows a following hit exactly as a fresh one does, RMS window
// included, and stays at zero, stamping the time, while the silence lasts.
TEST (LevelMeterSourceTest, SilenceAtRestLeavesTheMeterAsAFreshOne)
{
    constexpr int window = 8;
    juce::AudioBuffer<float> silence (2, 64), hit (2, 64);
    silence.clear();
    hit.clear();
    hit.setSample (0, 10, 0.5f);
    hit.setSample (1, 20, -0.25f);

    for (const int silentBlocks : { 1, 5, 13 })
    {
        SCOPED_TRACE (silentBlocks);
        LevelMeterSource rested, fresh;
        rested.keepRmsLevel();
        fresh.keepRmsLevel();
        rested.resize (2, window);
        fresh.resize (2, window);

        for (int i = 0; i < silentBlocks; ++i)
        {
            rested.measureBlock (silence, true, false);
            EXPECT_GT (rested.getLastMeasurement(), 0);
            EXPECT_EQ (rested.getLevel (0), 0.0f);
            EXPECT_EQ (rested.getChannel (1).getRmsLevel(), 0.0f);
        }

        // Then the same blocks for both: a hit, then a few blocks of silence after it.
        for (int block = 0; block < window - 1; ++block)
        {
            auto& buffer = block == 0 ? hit : silence;
            rested.measureBlock (buffer, block != 0, true);
            fresh.measureBlock (buffer, block != 0, true);
            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_EQ (rested.getLevel (ch), fresh.getLevel (ch)) << block;
                EXPECT_EQ (rested.getPeakHold (ch), fresh.getPeakHold (ch)) << block;
                EXPECT_EQ (rested.getChannel (ch).getRmsLevel(), fresh.getChannel (ch).getRmsLevel()) << block;
                EXPECT_EQ (rested.getChannel (ch).getOverallMaximum(), fresh.getChannel (ch).getOverallMaximum());
            }
        }
        EXPECT_EQ (rested.getChannel (0).getOverallMaximum(), 0.5f);
        EXPECT_GT (rested.getChannel (0).getRmsLevel(), 0.0f);   // the hit is still in the window
    }
}

// The RMS over the window is the square root of the mean of the squared values summed in
// the ring's index order, to the last bit, through levels that vary, runs of zeros long enough
// to empty the window, and silence measured at rest in between. Until a reader asks for it the
// mean is not worked out (it reads 0), and from the measurement after the request on it is the
// whole window's, values written before the request included.
TEST (LevelMeterSourceTest, RmsIsTheInOrderMeanOfTheWindow)
{
    for (const int window : { 1, 7, 19 })
    {
        SCOPED_TRACE (window);
        LevelMeterSource meter;
        meter.resize (1, window);
        const int askedAt = 3 * window + 5;   // inside a stretch of varying levels
        std::vector<double> ring ((size_t) window, 0.0);
        size_t position = 0;
        juce::Random random (window);
        juce::int64 t = 1000;

        for (int step = 0; step < 40 * window + 200; ++step, t += 5)
        {
            const int phase = (step / 23) % 4;   // levels, zeros, levels, silence at rest
            if (phase == 3)
            {
                // A zero lands in the window, or, at rest, where the window is all zeros anyway.
                meter.measureSilence (1, t);
                ring[position] = 0.0;
                position = (position + 1) % ring.size();
                continue;
            }

            const float peak = phase == 1 ? 0.0f : random.nextFloat() * 1.2f;
            measure (meter.getChannel (0), t, peak);
            const auto limited = (double) std::min (peak, 1.0f);
            ring[position] = std::min (limited * limited, 1.0);
            position = (position + 1) % ring.size();

            if (step < askedAt)
            {
                EXPECT_EQ (meter.getChannel (0).getRmsLevel(), 0.0f) << step;
                if (step == askedAt - 1)
                    meter.keepRmsLevel();
                continue;
            }

            double sum = 0.0;
            for (auto v : ring)
                sum += v;
            EXPECT_EQ (meter.getChannel (0).getRmsLevel(), (float) std::sqrt (sum / (double) window)) << step;
        }
    }
}
