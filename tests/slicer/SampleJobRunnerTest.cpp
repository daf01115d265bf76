/*
 * Checks how layer settings become processing jobs, how a crop of the played audio maps back to
 * source and file frames, and how queued jobs report. The first two parts call static functions
 * and need no audio. The last one lends a BufferProcessor two buffers owned by the test, queues
 * three jobs and pumps the message loop until the runner is idle, then compares both buffers with
 * values worked out beforehand.
 */
#include "slicer/SampleJobRunner.h"
#include "SlicerTestSignals.h"

#include <gtest/gtest.h>

TEST (SampleJobRunner, LayerSettingsBecomeAJobRecord)
{
    SampleJobRunner::LayerSettings layer;
    layer.normaliseType = 2;
    layer.reverse = true;
    layer.stretchOn = true;
    layer.stretchMode = 5;
    layer.stretchRatio = 9.0;
    layer.stretchPitch = 12.0;

    const auto s = SampleJobRunner::makeSettings (layer);
    EXPECT_EQ (s.normaliseType, 2);
    EXPECT_TRUE (s.reverse);
    // Mode 5 falls back to 0 and the ratio 9.0 is limited to 4.0, while 12 semitones become
    // 2^(12/12) = 2.0.
    EXPECT_EQ (s.stretchMode, 0);
    EXPECT_DOUBLE_EQ (s.stretchRatio, 4.0);
    EXPECT_DOUBLE_EQ (s.pitchScale, 2.0);
    EXPECT_EQ (s.analyseAfter, 0);

    // 2^(-24/12) would be 0.25; the expected 0.5 shows the pitch limited to one octave down.
    layer.stretchPitch = -24.0;
    EXPECT_DOUBLE_EQ (SampleJobRunner::makeSettings (layer).pitchScale, 0.5);
}

TEST (SampleJobRunner, CropsOfStretchedAndReversedAudioMapToTheFile)
{
    SampleJobRunner::LayerSettings layer;
    layer.stretchOn = true;
    layer.stretchRatio = 2.0;

    // Played seconds 0.2..0.4 of a stretched layer are source frames 100..200 (rate 1000).
    auto plan = SampleJobRunner::planCrop (0.2, 0.4, 1000.0, layer, 1000, 1000, 3000);
    ASSERT_TRUE (plan.valid);
    EXPECT_EQ (plan.sourceFrames, juce::Range<int> (100, 200));
    // The file offset is added to the source frames: 3000 + 100 = 3100.
    EXPECT_EQ (plan.fileFrames, juce::Range<int> (3100, 3200));
    EXPECT_TRUE (plan.settings.stretchOn);
    EXPECT_EQ (plan.settings.trimStart, 100);
    EXPECT_EQ (plan.settings.trimEnd, 200);

    // Reversed, with four padding frames that are not in the file.
    layer.stretchOn = false;
    layer.reverse = true;
    plan = SampleJobRunner::planCrop (0.0, 0.1, 1000.0, layer, 1004, 1000, 0);
    EXPECT_EQ (plan.sourceFrames, juce::Range<int> (0, 100));
    // Played frames 0..100 come from the buffer's far end, 1004 - 100 = 904 up to 1004, and the
    // end is cut to the 1000 frames the file holds.
    EXPECT_EQ (plan.fileFrames, juce::Range<int> (904, 1000));

    plan = SampleJobRunner::planCrop (0.5, 0.5, 1000.0, layer, 1004, 1000, 0);
    EXPECT_FALSE (plan.valid);
}

TEST (SampleJobRunner, ReportsOnceAfterEveryQueuedJob)
{
    auto source = slicertest::makeTone (2, 44100, 44100.0, 0.5f);
    juce::AudioBuffer<float> stretched;
    BufferProcessor processor;
    processor.setBuffers (&source, &stretched);
    processor.setSampleRate (44100.0);
    // With a stored level of 0.5, normalising is a gain of 1 / 0.5 = 2, which the expected copy
    // gets after its reversal.
    processor.setNormalisationState (0.5f);

    auto expected = source;
    BufferProcessor::reverseBuffer (expected);
    expected.applyGain (2.0f);

    SampleJobRunner runner (processor);
    int before = 0, finished = 0;
    runner.beforeJob = [&] { ++before; };
    runner.jobsFinished = [&] { ++finished; };

    SampleJobRunner::LayerSettings layer;
    layer.reverse = true;
    runner.request (bufferJobReverse, SampleJobRunner::makeSettings (layer));
    layer.normaliseType = 1;
    runner.request (bufferJobNormalise, SampleJobRunner::makeSettings (layer));
    layer.stretchOn = true;
    layer.stretchRatio = 1.5;
    runner.request (bufferJobStretchChanged, SampleJobRunner::makeSettings (layer));

    // Gives up after 20 s, so a queue that never drains fails below instead of hanging.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while (runner.isBusy() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    EXPECT_EQ (before, 3);
    EXPECT_EQ (finished, 1);
    EXPECT_TRUE (processor.isStretchedValid());
    EXPECT_NEAR (stretched.getNumSamples(), 66150, 1);

    for (int i = 0; i < source.getNumSamples(); i += 97)
        ASSERT_NEAR (source.getSample (1, i), expected.getSample (1, i), 1e-5) << i;
}
