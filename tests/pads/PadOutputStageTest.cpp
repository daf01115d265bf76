// A pad's routing and output stage, driven by a constant signal fed into the pad's block.
#include <cmath>
#include "support/ProcessorFixture.h"
#include "support/RealtimeGuard.h"
#include "layers/SpectrumAnalyzerProcessor.h"

namespace
{
    // Owns the two-channel buffer a test feeds into a pad. The pad is handed the buffer's address,
    // so each test passes nullptr to setInjectedSignal before its driver goes out of scope.
    struct PadDriver
    {
        // A new juce::AudioBuffer has undefined contents, so fill must run before a block is
        // rendered from it.
        explicit PadDriver (int numSamples) : signal (2, numSamples) {}
        void fill (float left, float right)
        {
            juce::FloatVectorOperations::fill (signal.getWritePointer (0), left, signal.getNumSamples());
            juce::FloatVectorOperations::fill (signal.getWritePointer (1), right, signal.getNumSamples());
        }
        juce::AudioBuffer<float> signal;
    };
}

class PadOutputStageTest : public ProcessorFixture
{
protected:
    PadController& pad (int i) { return *processor->padsManager.pads[(size_t) i]; }
    // Writes the raw number to the state tree, with no undo manager; any limiting happens on the
    // pad's side.
    void setOutput (int padIndex, int output) { pad (padIndex).getPadTree().setProperty (StateIds::Output, output, nullptr); }

    // Runs blocks until the 5 ms ramps have settled; returns the last block.
    juce::AudioBuffer<float>& settle()
    {
        for (int i = 0; i < 4; ++i)
            runBlock (blockSize);
        // This is the fixture's own buffer by reference, so the next runBlock overwrites what a
        // caller still holds.
        return output;
    }
};

TEST_F (PadOutputStageTest, RoutesEachOutputSettingToItsChannels)
{
    PadDriver driver (blockSize);
    driver.fill (0.25f, 0.25f);
    pad (0).setInjectedSignal (&driver.signal);

    // The cases fit firstChannel = (output - 5) * 2: setting 7 gives channels 4 and 5, setting 20
    // gives channels 30 and 31.
    struct RouteCase { int output; int firstChannel; };
    for (auto c : { RouteCase { 5, 0 }, RouteCase { 6, 2 }, RouteCase { 7, 4 }, RouteCase { 20, 30 } })
    {
        SCOPED_TRACE (c.output);
        setOutput (0, c.output);
        auto& block = settle();
        // Looking at every channel also catches signal left on the pair of the previous case.
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            const bool expected = ch == c.firstChannel || ch == c.firstChannel + 1;
            EXPECT_EQ (block.getMagnitude (ch, 0, blockSize) > 0.2f, expected) << "channel " << ch;
        }
    }
    pad (0).setInjectedSignal (nullptr);
}

TEST_F (PadOutputStageTest, OutputPropertyIsClamped)
{
    for (auto c : { std::pair<int, int> { -3, 0 }, { 25, 20 }, { 12, 12 } })
    {
        setOutput (4, c.first);
        // The accepted range is 0 to 20, so -3 reads back as 0 and 25 as 20.
        EXPECT_EQ (pad (4).getOutput(), c.second) << c.first;
    }
}

TEST_F (PadOutputStageTest, PanFollowsTheSquareRootLaw)
{
    PadDriver driver (blockSize);
    driver.fill (0.5f, 0.5f);
    pad (2).setInjectedSignal (&driver.signal);
    setOutput (2, 5);

    // The left gain is sqrt ((1 - pan) / 2) * sqrt (2), the right one has 1 + pan instead. The
    // centre therefore gives exactly 1, and pan 0.5 turns 0.5 into about 0.354 on the left and
    // 0.612 on the right.
    struct PanCase { float pan, left, right; };
    for (auto c : { PanCase { 0.0f, 0.5f, 0.5f },
                    PanCase { -1.0f, 0.5f * std::sqrt (2.0f), 0.0f },
                    PanCase { 1.0f, 0.0f, 0.5f * std::sqrt (2.0f) },
                    PanCase { 0.5f, 0.5f * std::sqrt (0.25f) * std::sqrt (2.0f), 0.5f * std::sqrt (0.75f) * std::sqrt (2.0f) } })
    {
        SCOPED_TRACE (c.pan);
        setParameter ("Pan2", c.pan);
        auto& block = settle();
        EXPECT_NEAR (block.getSample (0, blockSize - 1), c.left, 1.0e-4f);
        EXPECT_NEAR (block.getSample (1, blockSize - 1), c.right, 1.0e-4f);
    }
    pad (2).setInjectedSignal (nullptr);
}

TEST_F (PadOutputStageTest, VolumeAndLayerSumGainInDecibels)
{
    PadDriver driver (blockSize);
    driver.fill (0.5f, 0.5f);
    pad (1).setInjectedSignal (&driver.signal);
    setOutput (1, 5);

    setParameter ("Volume1", -6.0f);
    setParameter ("LayersSumGain1", -6.0f);
    auto& block = settle();
    // Gains in series add in decibels: -6 and -6 make -12 dB, a factor of about 0.251, so 0.5
    // comes out near 0.126.
    const float expected = 0.5f * std::pow (10.0f, -12.0f / 20.0f);
    EXPECT_NEAR (block.getSample (0, blockSize - 1), expected, 1.0e-4f);

    setParameter ("Volume1", -100.0f);
    // By the formula alone, -100 dB would leave a tiny signal. The exact zero requires the bottom
    // of the range to count as silence.
    EXPECT_EQ (settle().getMagnitude (0, 0, blockSize), 0.0f);
    pad (1).setInjectedSignal (nullptr);
}

TEST_F (PadOutputStageTest, MuteAndSoloGateFadeOverOneBlock)
{
    PadDriver driver (blockSize);
    driver.fill (0.5f, 0.5f);
    pad (3).setInjectedSignal (&driver.signal);
    setOutput (3, 5);
    // The gate has to be fully open first, or the fade below would not start from 0.5.
    settle();

    const int n = blockSize;
    setParameter ("Mute3", 1.0f);
    runBlock (n);
    // The closing gain at sample i is 1 - i / n. With n = 4 it would be 1, 0.75, 0.5, 0.25: full
    // level at the first sample, 1 / n at the last, and zero only from the next block on.
    EXPECT_NEAR (output.getSample (0, 0), 0.5f, 1.0e-5f);
    EXPECT_NEAR (output.getSample (0, n - 1), 0.5f / (float) n, 1.0e-5f);
    EXPECT_EQ (runBlock (n).getMagnitude (0, 0, n), 0.0f);

    setParameter ("Mute3", 0.0f);
    runBlock (n);
    // Opening runs the other way, i / n, so the first sample is exactly zero and the last is one
    // step short of full level.
    EXPECT_EQ (output.getSample (0, 0), 0.0f);
    EXPECT_NEAR (output.getSample (0, n - 1), 0.5f * (float) (n - 1) / (float) n, 1.0e-5f);

    // Soloing another pad silences this one; soloing this one too makes it audible again.
    setParameter ("Solo10", 1.0f);
    // The state changes with the parameter itself, before any block has run.
    EXPECT_TRUE (pad (3).isSilenced());
    // This block still carries the fade; only the one after it must be silent.
    runBlock (n);
    EXPECT_EQ (runBlock (n).getMagnitude (0, 0, n), 0.0f);
    setParameter ("Solo3", 1.0f);
    EXPECT_FALSE (pad (3).isSilenced());
    EXPECT_GT (settle().getMagnitude (0, 0, n), 0.4f);
    setParameter ("Solo10", 0.0f);
    setParameter ("Solo3", 0.0f);
    // With the last solo gone pad 10 is audible too, although its own solo was switched off first.
    EXPECT_FALSE (pad (10).isSilenced());
    pad (3).setInjectedSignal (nullptr);
}

TEST_F (PadOutputStageTest, SilencedPadsReachTheSequencerSet)
{
    setParameter ("Mute7", 1.0f);
    juce::BigInteger silenced;
    processor->padsManager.collectSilencedPads (silenced);
    EXPECT_TRUE (silenced[7]);
    EXPECT_EQ (silenced.countNumberOfSetBits(), 1);
}

TEST_F (PadOutputStageTest, GroupSelectionFromViewState)
{
    struct GroupCase { int group; int first; int count; };
    // Group 3 starts at 3 * 16 = 48. Group 5 covers the upper 32 pads, and the out-of-range 6
    // falls back to the same pads as group 0.
    for (auto c : { GroupCase { 3, 48, 16 }, GroupCase { 5, 32, 32 }, GroupCase { 0, 0, 16 }, GroupCase { 6, 0, 16 } })
    {
        SCOPED_TRACE (c.group);
        processor->getAppState().setProperty (StateIds::guiPadsGroupToSelect, c.group, nullptr);
        auto& selection = processor->padsManager.PadSelection;
        EXPECT_EQ (selection.findNextSetBit (0), c.first);
        EXPECT_EQ (selection.countNumberOfSetBits(), c.count);
        // The property is a one-time request set back to -1. A ValueTree reports only changed
        // values, so without this the same group could not be requested twice in a row.
        EXPECT_EQ ((int) processor->getAppState().getProperty (StateIds::guiPadsGroupToSelect), -1);
    }
}

// With no equaliser page on screen the shown pad's audio is not queued for analysis at all;
// once the page resumes the analyser, every block of that pad is.
TEST_F (PadOutputStageTest, ShownPadFeedsTheSpectrumOnlyWhileItsDisplayRuns)
{
    PadDriver driver (blockSize);
    driver.fill (0.25f, 0.25f);
    pad (0).setInjectedSignal (&driver.signal);
    auto& analyser = processor->padsManager.getSpectrumAnalyser();

    for (int i = 0; i < 4; ++i)
        runBlock (blockSize);
    EXPECT_TRUE (analyser.isPaused());
    EXPECT_EQ (analyser.getNumQueuedSamples(), 0);

    analyser.setPaused (false);   // what the page does while it shows
    runBlock (blockSize);
    EXPECT_EQ (analyser.getNumQueuedSamples(), blockSize);   // less than a frame: still queued
    pad (0).setInjectedSignal (nullptr);
}

TEST_F (PadOutputStageTest, EveryDestinationRendersWithoutAllocating)
{
    PadDriver driver (blockSize);
    driver.fill (0.1f, -0.1f);
    for (int i = 0; i < 64; ++i)
    {
        pad (i).setInjectedSignal (&driver.signal);
        // The remainder runs through all settings from 0 to 20, so 64 pads cover each at least
        // three times.
        setOutput (i, i % 21);
    }
    // One block runs outside the guard, so that work done only on the first block is not counted.
    runBlock (blockSize);

    std::atomic<bool> stop { false };
    // Pans change from a second thread during the renders, as host automation would do it. It
    // builds strings, which allocates, so a count of zero relies on the guard ignoring other
    // threads.
    std::thread automation ([&]
    {
        juce::Random random (7);
        while (! stop.load())
        {
            auto* parameter = processor->getMainApvts().getParameter ("Pan" + juce::String (random.nextInt (64)));
            parameter->setValueNotifyingHost (random.nextFloat());
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        output.clear();
        RealtimeGuard guard;
        processor->processBlock (output, midi);
        ASSERT_EQ (guard.allocations(), 0);
    }
    // The thread uses the local flag by reference and must be joined before that flag is
    // destroyed.
    stop.store (true);
    automation.join();
    for (int i = 0; i < 64; ++i)
        pad (i).setInjectedSignal (nullptr);
}
