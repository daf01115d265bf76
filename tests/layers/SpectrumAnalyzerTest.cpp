/*
 * Feeds sine blocks to the spectrum analyser and checks the averaged spectrum, the activity
 * counter and the number of queued samples it reports. Pushing only queues samples; the frames are
 * computed on a thread that is running once prepare has returned. Tests that expect a result
 * therefore prepare, push, wait and only then read. The waits are timed, so a result that comes
 * too late shows up as a failed expectation.
 */
#include <gtest/gtest.h>

#include "layers/SpectrumAnalyzerProcessor.h"
#include "support/RealtimeGuard.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int fftSize = tavi::SpectrumAnalyzerProcessor::fftSize;
    constexpr int hop = tavi::SpectrumAnalyzerProcessor::hopSize;

    // A sine exactly on a bin centre, in blocks of 512 samples.
    juce::AudioBuffer<float> sineBlock (int bin, float amplitude, int startSample, int numChannels = 1, int numSamples = 512)
    {
        juce::AudioBuffer<float> block (numChannels, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            // The phase follows startSample, so consecutive blocks join without a jump. Bin 200
            // gives exactly 200 cycles in fftSize samples, whatever rate was prepared.
            const auto x = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * bin * (startSample + i) / fftSize);
            for (int ch = 0; ch < numChannels; ++ch)
                block.setSample (ch, i, x);
        }
        return block;
    }

    std::vector<float> spectrum (const tavi::SpectrumAnalyzerProcessor& analyser)
    {
        std::vector<float> values ((size_t) tavi::SpectrumAnalyzerProcessor::numBins);
        analyser.copyAverageSpectrum (values.data(), (int) values.size());
        return values;
    }

    // Waits until "sap" has taken everything that makes a frame.
    void waitForFrames (const tavi::SpectrumAnalyzerProcessor& analyser)
    {
        // Gives up after 400 sleeps of 5 ms, about 2 s, without failing by itself.
        for (int i = 0; i < 400 && analyser.getNumQueuedSamples() >= fftSize; ++i)
            juce::Thread::sleep (5);
        // A queue shorter than a frame shows only that the samples were taken, so this leaves time
        // for the last frame to be computed.
        juce::Thread::sleep (20);
    }

    void pushSine (tavi::SpectrumAnalyzerProcessor& analyser, int bin, float amplitude, int numSamples, int numChannels = 1)
    {
        // Lengths are rounded up to whole blocks: 1000 samples would push 1024.
        for (int start = 0; start < numSamples; start += 512)
            analyser.pushSamples (sineBlock (bin, amplitude, start, numChannels), 0, numChannels);
    }
}

TEST (SpectrumAnalyzer, FullScaleSineReadsAboutOneAfterFourFrames)
{
    tavi::SpectrumAnalyzerProcessor analyser;
    analyser.prepare (rate);

    // The first frame needs fftSize samples and each further one only a hop, which makes four.
    pushSine (analyser, 200, 1.0f, fftSize + 3 * hop);
    waitForFrames (analyser);

    const auto values = spectrum (analyser);
    EXPECT_NEAR (values[200], 1.0f, 0.05f);
    EXPECT_LT (values[400], 0.01f);
    EXPECT_EQ (analyser.getActivityCounter(), 100);
    EXPECT_NEAR (analyser.getSampleRate(), (float) rate, 0.5f);
}

TEST (SpectrumAnalyzer, FewerThanAFrameComputesNothing)
{
    tavi::SpectrumAnalyzerProcessor analyser;
    analyser.prepare (rate);

    // Rounding up adds at most 511 samples, so the total stays below fftSize.
    pushSine (analyser, 100, 1.0f, fftSize - 512);
    // waitForFrames would hardly wait here, because the queue never holds a frame.
    juce::Thread::sleep (150);

    EXPECT_EQ (spectrum (analyser)[100], 0.0f);
    EXPECT_EQ (analyser.getActivityCounter(), 0);
}

TEST (SpectrumAnalyzer, ChannelsAreSummed)
{
    tavi::SpectrumAnalyzerProcessor analyser;
    analyser.prepare (rate);

    // Averaging the channels instead of summing them would read 0.5.
    pushSine (analyser, 64, 0.5f, fftSize + 3 * hop, 2);
    waitForFrames (analyser);

    EXPECT_NEAR (spectrum (analyser)[64], 1.0f, 0.05f);   // two channels of 0.5
}

TEST (SpectrumAnalyzer, BlockLargerThanTheFreeSpaceIsDroppedWhole)
{
    tavi::SpectrumAnalyzerProcessor analyser;
    analyser.setPaused (false);
    analyser.prepare (8000.0);   // a small FIFO: two frames' worth

    const int freeSpace = analyser.getFifoFreeSpace();
    juce::AudioBuffer<float> tooLong (1, freeSpace + 1);
    tooLong.clear();
    analyser.pushSamples (tooLong, 0, 1);
    EXPECT_EQ (analyser.getNumQueuedSamples(), 0);
}

TEST (SpectrumAnalyzer, PausedIgnoresPushes)
{
    tavi::SpectrumAnalyzerProcessor analyser;
    analyser.prepare (rate);
    analyser.setPaused (true);

    pushSine (analyser, 100, 1.0f, 2 * fftSize);
    analyser.pushSilence();
    EXPECT_EQ (analyser.getNumQueuedSamples(), 0);
}

TEST (SpectrumAnalyzer, SilenceLetsTheSpectrumDecayToZero)
{
    tavi::SpectrumAnalyzerProcessor analyser;
    analyser.prepare (rate);

    pushSine (analyser, 300, 1.0f, fftSize + 3 * hop);
    waitForFrames (analyser);
    // Without a clear peak first, the decay check below would pass on an analyser that never
    // computed anything.
    ASSERT_GT (spectrum (analyser)[300], 0.5f);

    analyser.pushSilence();
    juce::Thread::sleep (200);

    const auto values = spectrum (analyser);
    EXPECT_NEAR (values[300], 0.0f, 1.0e-6f);
    EXPECT_EQ (analyser.getNumQueuedSamples(), 0);
}

TEST (SpectrumAnalyzer, RepeatedPreparationWhileFedStaysConsistent)
{
    tavi::SpectrumAnalyzerProcessor analyser;

    // The repeated 48000 covers preparing again at an unchanged rate. No pass waits after pushing,
    // so the next preparation can meet samples still queued.
    for (auto newRate : { 44100.0, 96000.0, 48000.0, 48000.0 })
    {
        analyser.prepare (newRate);
        EXPECT_TRUE (analyser.isThreadRunning());
        EXPECT_EQ (analyser.getNumQueuedSamples(), 0);   // preparation empties the FIFO
        pushSine (analyser, 50, 0.5f, 3 * fftSize);
    }

    waitForFrames (analyser);
    EXPECT_GT (spectrum (analyser)[50], 0.1f);
}

TEST (SpectrumAnalyzer, PushingDoesNotAllocate)
{
    tavi::SpectrumAnalyzerProcessor analyser;
    analyser.prepare (rate);
    // Built before the guard starts, since creating the buffer allocates.
    auto block = sineBlock (10, 0.5f, 0, 2);

    RealtimeGuard guard;
    for (int i = 0; i < 50; ++i)
        analyser.pushSamples (block, 0, 2);
    EXPECT_EQ (guard.allocations(), 0);
}

TEST (SpectrumAnalyzer, RepaintTicksCountTheActivityDown)
{
    tavi::SpectrumAnalyzerProcessor analyser;
    EXPECT_FALSE (analyser.takeRepaintTick());

    analyser.prepare (rate);
    pushSine (analyser, 20, 0.5f, fftSize);
    waitForFrames (analyser);

    // The count is 100 here after about one frame's worth of samples and also after four frames in
    // the first test, so frames do not add up.
    int repaints = 0;
    while (analyser.takeRepaintTick())
        ++repaints;
    EXPECT_EQ (repaints, 100);
}
