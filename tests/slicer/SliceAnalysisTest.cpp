/*
 * Runs the slice detection on generated loops and checks the markers it returns, in seconds. Mode
 * 1 cuts on a tempo grid; the default settings look for transients. Most cases go through a helper
 * that builds a new processor, analyses once and hands back the markers, which start at 0 and end
 * at the loop's length. One case keeps a processor across several runs to show that earlier audio
 * and rates leave no trace, and the last one feeds single frames to the onset analyser directly.
 */
#include "slicer/BufferProcessor.h"
#include "SlicerTestSignals.h"

#include <gtest/gtest.h>

namespace
{
    // Uses a new processor for each call, so nothing from an earlier case can reach the result.
    // The null second buffer stands for the absence of a stretched copy.
    std::vector<double> analyse (juce::AudioBuffer<float>& source, BufferProcessingSettings settings, double rate = 44100.0)
    {
        BufferProcessor processor;
        processor.setBuffers (&source, nullptr);
        processor.setSampleRate (rate);
        processor.detectSlices (settings);
        return processor.getResultMarkers();
    }

    void expectSaneMarkers (const std::vector<double>& markers, double lengthSeconds)
    {
        // A failed assertion leaves only this helper and the calling test goes on, so a caller
        // that indexes the markers has to assert their number itself.
        ASSERT_GE (markers.size(), 2u);
        EXPECT_EQ (markers.front(), 0.0);
        EXPECT_NEAR (markers.back(), lengthSeconds, 1e-9);

        for (size_t i = 1; i < markers.size(); ++i)
        {
            // A loop without samples starts and ends at 0, so strictly rising markers are asked
            // for only when there is some length.
            if (lengthSeconds > 0.0)
                EXPECT_LT (markers[i - 1], markers[i]) << "marker " << i;
            else
                EXPECT_EQ (markers[i], 0.0);
        }
    }
}

TEST (SliceAnalysis, TempoGridCutsTheLoopIntoBeats)
{
    struct GridCase { double seconds; float bpm; int beatIndex; std::vector<double> expected; };

    // At 120 BPM a beat lasts 60 / 120 = 0.5 s: index 0 cuts every two beats, 1 every beat and 3
    // every quarter beat, while 7 gives the same cuts as 1. With 2.2 s the length follows the grid
    // cut at 2.0 as a marker of its own; with 2.0 s the two coincide and appear once.
    for (const auto& c : { GridCase { 2.0, 120.0f, 1, { 0.0, 0.5, 1.0, 1.5, 2.0 } },
                           GridCase { 2.2, 120.0f, 1, { 0.0, 0.5, 1.0, 1.5, 2.0, 2.2 } },
                           GridCase { 2.0, 120.0f, 0, { 0.0, 1.0, 2.0 } },
                           GridCase { 2.0, 120.0f, 7, { 0.0, 0.5, 1.0, 1.5, 2.0 } },
                           GridCase { 1.0, 120.0f, 3, { 0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0 } } })
    {
        SCOPED_TRACE (juce::String (c.seconds) + " s, index " + juce::String (c.beatIndex));
        auto source = slicertest::makeTone (1, (int) std::lround (c.seconds * 44100.0));
        BufferProcessingSettings settings;
        settings.slicerMode = 1;
        settings.bpm = c.bpm;
        settings.beatLengthIndex = c.beatIndex;

        const auto markers = analyse (source, settings);
        ASSERT_EQ (markers.size(), c.expected.size());

        for (size_t i = 0; i < markers.size(); ++i)
            EXPECT_NEAR (markers[i], c.expected[i], 1e-6) << "marker " << i;
    }
}

TEST (SliceAnalysis, TransientsAreFoundAtClicksWithinTheSnapTolerance)
{
    // Clicks in every hop of their chunk (offsets 10, 140, 300, 450 of a 512-sample chunk).
    const std::vector<int> clicks { 512 * 10 + 10, 512 * 40 + 140, 512 * 70 + 300, 512 * 100 + 450, 512 * 130 + 260 };
    const int length = 512 * 160;
    constexpr int tolerance = 128 + 32;   // one hop plus the quarter hop searched before it

    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        auto source = slicertest::makeClicks (channels, length, clicks);
        const auto markers = analyse (source, {});
        expectSaneMarkers (markers, length / 44100.0);
        ASSERT_EQ (markers.size(), clicks.size() + 2) << "0, one marker per click, the length";

        // The first marker is the loop's start, so click i belongs to marker i + 1.
        for (size_t i = 0; i < clicks.size(); ++i)
            EXPECT_NEAR (markers[i + 1] * 44100.0, clicks[i], tolerance) << "click " << i;
    }
}

TEST (SliceAnalysis, AnalysingAgainFindsWhatAFreshAnalysisFinds)
{
    // The analysis's arrays are made by its first run and kept: a later run, at another rate
    // or on other audio, finds exactly what a processor that never analysed finds.
    auto clicks = slicertest::makeClicks (2, 512 * 80, { 512 * 10 + 10, 512 * 40 + 300, 512 * 70 + 450 });
    auto other = slicertest::makeClicks (1, 512 * 60, { 512 * 20 + 100, 512 * 45 + 20 });

    BufferProcessor processor;
    processor.setBuffers (&clicks, nullptr);
    processor.setSampleRate (44100.0);
    processor.detectSlices ({});
    // Compared exactly, without a tolerance: the same input has to give the same doubles, so
    // leftovers of an earlier run would show.
    EXPECT_EQ (processor.getResultMarkers(), analyse (clicks, {}, 44100.0));

    // Moves from stereo to shorter mono audio, then changes the rate and changes it back, so
    // arrays sized or scaled for a previous run would show up as a difference.
    for (double rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        processor.setBuffers (&other, nullptr);
        processor.setSampleRate (rate);
        processor.detectSlices ({});
        const auto fresh = analyse (other, {}, rate);
        EXPECT_EQ (fresh.size(), 4u);
        EXPECT_EQ (processor.getResultMarkers(), fresh);
    }
}

TEST (SliceAnalysis, HitsCloserThanTheMinimumLengthGiveOneMarker)
{
    const int first = 512 * 20 + 5;
    const int second = first + (int) (0.03 * 44100.0);   // 30 ms later, minimum length 60 ms
    auto source = slicertest::makeClicks (1, 512 * 60, { first, second });

    const auto markers = analyse (source, {});
    // The start, one hit and the length. The hits are 0.03 * 44100 = 1323 samples apart, and the
    // later one is dropped.
    ASSERT_EQ (markers.size(), 3u);
    EXPECT_NEAR (markers[1] * 44100.0, first, 160);
}

TEST (SliceAnalysis, SilenceAndAHitAtTheStartStillStartAtZero)
{
    auto silence = slicertest::makeClicks (2, 44100, {});
    const auto silent = analyse (silence, {});
    ASSERT_EQ (silent.size(), 2u);
    EXPECT_EQ (silent[0], 0.0);
    EXPECT_NEAR (silent[1], 1.0, 1e-9);

    auto hitAtStart = slicertest::makeClicks (1, 44100, { 0, 22050 });
    const auto markers = analyse (hitAtStart, {});
    expectSaneMarkers (markers, 1.0);
    // The click at frame 0 shares the starting marker, which leaves 0, 0.5 s and the length.
    EXPECT_EQ (markers.size(), 3u);
}

TEST (SliceAnalysis, LoopsOfAnyLengthGiveZeroAndTheLength)
{
    // Lengths around one 512-sample chunk, and down to nothing. For 0 and 1 samples length / 2 is
    // 0 too, and makeClicks stops at the buffer's end, so a click never writes past it.
    for (int length : { 0, 1, 100, 511, 512, 513, 700 })
    {
        for (int mode : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (length) + " samples, mode " + juce::String (mode));
            auto source = slicertest::makeClicks (2, length, { 0, length / 2 }, 44100.0);
            BufferProcessingSettings settings;
            settings.slicerMode = mode;
            const auto markers = analyse (source, settings);
            expectSaneMarkers (markers, length / 44100.0);
        }
    }
}

TEST (SliceAnalysis, OnsetValueOfSilenceIsZeroAndOfAClickIsLarge)
{
    SpectralOnsetAnalyser analyser (128, 44100.0, SpectralOnsetAnalyser::hann);
    analyser.analyseFrame (std::vector<float> (128, 0.0f));
    EXPECT_EQ (analyser.highFrequencyContent(), 0.0f);

    auto click = slicertest::makeClicks (1, 128, { 10 });
    analyser.analyseFrame (click.getReadPointer (0), 128);
    EXPECT_GT (analyser.highFrequencyContent(), 10.0f);

    // DC only: the DC bin counts once.
    std::vector<float> constant (128, 1.0f);
    analyser.analyseFrame (constant);
    const auto window = SpectralOnsetAnalyser::makeWindow (SpectralOnsetAnalyser::hann, 128);
    float dc = 0.0f;
    // For a constant input of 1 the DC bin's magnitude is the sum of the window, about 64 for 128
    // Hann points. Only a lower bound is checked, because the window also spreads energy into the
    // neighbouring bins.
    for (auto w : window) dc += w;
    EXPECT_GT (analyser.highFrequencyContent(), dc * 0.99f);
}
