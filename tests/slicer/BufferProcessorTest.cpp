/*
 * Runs the jobs of a BufferProcessor on generated tones and clicks and checks the audio they leave
 * behind. A bench owns a source and a stretched buffer and lends both to the processor:
 * normalising, reversing and trimming rewrite the source, while the stretch and slice jobs fill
 * the second buffer. A job runs either inside requestJob or on a background thread, and in the
 * second case waitForJobs has to return before the buffers are read. The gain is worked out from a
 * reference level, so that level has to be set before the first job and measured again after a
 * trim.
 */
#include "slicer/BufferProcessor.h"
#include "slicer/LoopTempo.h"
#include "SlicerTestSignals.h"

#include <gtest/gtest.h>

namespace
{
    // The processor works on the addresses of this object's own buffers, so a bench must stay
    // where it was built; a copied or moved one would still point into the old object.
    struct JobBench
    {
        JobBench (juce::AudioBuffer<float> audio, double rate = 44100.0)
            : source (std::move (audio))
        {
            processor.setBuffers (&source, &stretched);
            processor.setSampleRate (rate);
            // Records the peak before any job has run. Later gains are relative to it: a peak of
            // 0.25 brought to 1.0 gives a gain of 4.
            processor.setNormalisationState (BufferProcessor::absolutePeak (source));
        }

        // Without `async` the job is finished when requestJob returns, so a test can look at the
        // buffers at once.
        void run (int kind, BufferProcessingSettings settings = {}, bool async = false)
        {
            processor.requestJob (kind, settings, async);

            if (async)
            {
                // A failed ASSERT leaves only this function; the calling test goes on and is still
                // reported as failed.
                ASSERT_TRUE (processor.waitForJobs (20000));
            }
        }

        // Members are destroyed in reverse order, so the processor goes before the buffers it
        // points to. Keep it declared last.
        juce::AudioBuffer<float> source, stretched;
        BufferProcessor processor;
    };

    // With the default tolerance of 0 the samples must be exactly equal. The sizes are checked
    // first because the loops read `b` with the bounds of `a`, and ASSERT ends at the first
    // difference instead of reporting thousands.
    void expectSameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float tolerance = 0.0f)
    {
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i), tolerance) << "channel " << ch << " sample " << i;
    }
}

TEST (BufferProcessor, NormaliseTypesReachTheirPeaks)
{
    struct NormaliseCase { int type; float peakAfter; };

    // The targets are 0 dB, -3 dB (10^(-3/20) = 0.707946) and -6 dB (0.501187); type 0 leaves the
    // peak of 0.25 alone. The expected gains are therefore 4, about 2.83, about 2.0 and 1.
    for (const auto& c : { NormaliseCase { 1, 1.0f }, NormaliseCase { 2, 0.707946f },
                           NormaliseCase { 3, 0.501187f }, NormaliseCase { 0, 0.25f } })
    {
        SCOPED_TRACE (c.type);
        JobBench bench (slicertest::makeTone (2, 4410, 44100.0, 0.25f));
        BufferProcessingSettings settings;
        settings.normaliseType = c.type;
        bench.run (bufferJobNormalise, settings);

        EXPECT_NEAR (BufferProcessor::absolutePeak (bench.source), c.peakAfter, 1e-4);
        EXPECT_NEAR (bench.processor.getNormaliseGain(), c.peakAfter / 0.25f, 1e-3);
        // Stretching is off in these settings, so normalising must not leave a stretched buffer
        // marked as usable.
        EXPECT_FALSE (bench.processor.isStretchedValid());
    }
}

TEST (BufferProcessor, NormalisingBackToTypeZeroRestoresTheLevelAsRead)
{
    JobBench bench (slicertest::makeTone (1, 4410, 44100.0, 0.3f));
    // A copy is needed, because the jobs change the bench's source in place.
    const auto original = bench.source;
    BufferProcessingSettings settings;

    // The peak goes from 0.3 to 1.0, to 0.501 and back to 0.3. Each gain is relative to the level
    // as read, not to the result of the previous job, so type 0 can undo the others without
    // keeping a second copy of the audio.
    for (int type : { 1, 3, 0 })
    {
        settings.normaliseType = type;
        bench.run (bufferJobNormalise, settings);
    }

    // The samples were multiplied several times in float, so they match only to within rounding.
    expectSameAudio (bench.source, original, 1e-6f);
    EXPECT_NEAR (bench.processor.getCurrentLevel(), 0.3f, 1e-6);
}

TEST (BufferProcessor, NormalisingSilenceKeepsGainOne)
{
    juce::AudioBuffer<float> silence (2, 1000);
    silence.clear();
    JobBench bench (silence);

    // The peak is 0 here, and target divided by peak would be infinite. The gain has to stay at
    // exactly 1, or the samples would turn into NaN (0 times infinity).
    for (int type : { 1, 2, 3, 0 })
    {
        BufferProcessingSettings settings;
        settings.normaliseType = type;
        bench.run (bufferJobNormalise, settings);
        EXPECT_EQ (bench.processor.getNormaliseGain(), 1.0f);

        for (int i = 0; i < silence.getNumSamples(); ++i)
            ASSERT_EQ (bench.source.getSample (0, i), 0.0f);
    }

    // A trim of a normalised silent layer measures its new peak: still silence, still gain 1.
    BufferProcessingSettings trim;
    trim.normaliseType = 1;
    trim.trimStart = 100;
    // The end is exclusive: 600 - 100 leaves 500 frames.
    trim.trimEnd = 600;
    bench.run (bufferJobTrim, trim);
    EXPECT_EQ (bench.source.getNumSamples(), 500);
    EXPECT_EQ (bench.processor.getNormaliseGain(), 1.0f);
    EXPECT_EQ (bench.source.getMagnitude (0, 500), 0.0f);

    // The full chain as the kit loader runs it.
    BufferProcessingSettings chain;
    chain.normaliseType = 1;
    // Called directly, without requestJob, so the work is done on this thread when the call
    // returns.
    bench.processor.process (chain);
    EXPECT_EQ (bench.processor.getNormaliseGain(), 1.0f);
}

TEST (BufferProcessor, ReverseTwiceIsIdentity)
{
    JobBench bench (slicertest::makeTone (2, 5001));
    const auto original = bench.source;

    bench.run (bufferJobReverse);
    // Frame 0 and frame 5000, the last of 5001, change places. The two checks look at opposite
    // ends and different channels. With an odd length the middle frame, 2500, stays where it is.
    EXPECT_EQ (bench.source.getSample (0, 0), original.getSample (0, 5000));
    EXPECT_EQ (bench.source.getSample (1, 5000), original.getSample (1, 0));

    bench.run (bufferJobReverse);
    // Exact equality is right here: reversing only moves samples and does no arithmetic on them.
    expectSameAudio (bench.source, original);
}

TEST (BufferProcessor, JobsRequestedTogetherAllReachTheAudio)
{
    // A reverse followed at once by a normalise: both run, in order, on the background thread.
    JobBench bench (slicertest::makeTone (1, 44100, 44100.0, 0.5f));
    auto expected = bench.source;
    BufferProcessor::reverseBuffer (expected);
    // The tone peaks at 0.5, so type 1 amounts to a gain of 2. Gain and reversal give the same
    // audio in either order, so the comparison below shows that both jobs took effect.
    expected.applyGain (2.0f);

    BufferProcessingSettings normalise;
    normalise.normaliseType = 1;
    // The second request is made without waiting for the first, and each carries its own settings;
    // one wait then covers both.
    bench.processor.requestJob (bufferJobReverse, {}, true);
    bench.processor.requestJob (bufferJobNormalise, normalise, true);
    ASSERT_TRUE (bench.processor.waitForJobs (20000));
    expectSameAudio (bench.source, expected, 1e-5f);

    // Two reverses in a row cancel out; neither is merged away.
    bench.processor.requestJob (bufferJobReverse, {}, true);
    bench.processor.requestJob (bufferJobReverse, {}, true);
    ASSERT_TRUE (bench.processor.waitForJobs (20000));
    // The expected audio still contains the gain of 2: reverses requested with default settings
    // must not undo the earlier normalisation.
    expectSameAudio (bench.source, expected, 1e-5f);
}

TEST (BufferProcessor, StretchByOneAndAQuarterGivesTheLengthAndTempo)
{
    const int length = 2 * 44100;
    // One click each 22050 frames is half a second at 44100 Hz, so the two seconds hold four beats
    // at 120 BPM.
    std::vector<int> beats { 0, 22050, 44100, 66150 };

    for (int mode : { 0, 1, 2 })
    {
        SCOPED_TRACE (mode);
        JobBench bench (slicertest::makeClicks (2, length, beats));
        BufferProcessingSettings settings;
        settings.stretchOn = true;
        settings.stretchMode = mode;
        settings.stretchRatio = 1.25;
        bench.run (bufferJobStretchChanged, settings, true);

        EXPECT_TRUE (bench.processor.isStretchedValid());
        EXPECT_EQ (bench.stretched.getNumChannels(), 2);
        EXPECT_NEAR (bench.stretched.getNumSamples(), length * 1.25, 1.0);
        // Catches a stretch that yields the right number of frames but nothing audible in them.
        EXPECT_GT (BufferProcessor::absolutePeak (bench.stretched), 0.1f);

        LoadedSound loop;
        loop.sampleRate = 44100.0;
        // The source is measured first because this call also stores the beat count in `loop`. The
        // same four beats then last 2.5 s in the stretched buffer: 4 * 60 / 2.5 = 96.
        ASSERT_DOUBLE_EQ (estimateLoopBpm (loop, &bench.source), 120.0);
        // The length may be a frame off, yet the tempo is compared exactly. The estimate is
        // rounded to one decimal, so 110251 frames instead of 110250 still give 96.0.
        EXPECT_DOUBLE_EQ (estimateLoopBpm (loop, &bench.stretched), 96.0);
    }
}

TEST (BufferProcessor, StretchSwitchedOnOnlyStretchesWhenStale)
{
    JobBench bench (slicertest::makeTone (1, 22050));
    BufferProcessingSettings settings;
    settings.stretchOn = true;
    settings.stretchRatio = 2.0;
    bench.run (bufferJobStretchToggled, settings);
    ASSERT_NEAR (bench.stretched.getNumSamples(), 44100, 1);

    // Valid already: switching on again keeps the buffer; a changed ratio always stretches.
    settings.stretchRatio = 0.5;
    // The toggle job asks only whether a valid stretched buffer exists, not which ratio made it,
    // so the length stays at 44100. Whoever changes the ratio has to request
    // bufferJobStretchChanged, which gives 22050 * 0.5 = 11025.
    bench.run (bufferJobStretchToggled, settings);
    EXPECT_NEAR (bench.stretched.getNumSamples(), 44100, 1);
    bench.run (bufferJobStretchChanged, settings);
    EXPECT_NEAR (bench.stretched.getNumSamples(), 11025, 1);
}

TEST (BufferProcessor, MoreThanTwoChannelsStretchToTwo)
{
    JobBench bench (slicertest::makeTone (3, 8000));
    BufferProcessingSettings settings;
    settings.stretchOn = true;
    settings.stretchRatio = 1.5;
    bench.run (bufferJobStretchChanged, settings);
    // The stretched buffer has its own channel count, at most two, so code that reads both buffers
    // can't take the count from the source.
    EXPECT_EQ (bench.stretched.getNumChannels(), 2);
    EXPECT_NEAR (bench.stretched.getNumSamples(), 12000, 1);
}

TEST (BufferProcessor, TrimKeepsTheRangeAndItsNormalisation)
{
    auto audio = slicertest::makeTone (2, 10000, 44100.0, 0.5f);
    // The halves now peak at 0.5 and 0.25. Normalising doubles both, so the range trimmed below
    // peaks at only 0.5 before its level is measured again.
    audio.applyGain (5000, 5000, 0.5f);   // second half quieter
    JobBench bench (audio);

    BufferProcessingSettings settings;
    settings.normaliseType = 1;
    bench.run (bufferJobNormalise, settings);

    settings.trimStart = 6000;
    settings.trimEnd = 9000;
    bench.run (bufferJobTrim, settings);
    ASSERT_EQ (bench.source.getNumSamples(), 3000);
    // The kept part is brought back to the target. Keeping the old gain of 2 would leave its peak
    // at 0.5.
    EXPECT_NEAR (BufferProcessor::absolutePeak (bench.source), 1.0f, 1e-4);
    // Dividing two samples cancels whatever gain was applied, so this tests position alone: kept
    // frames 0 and 1000 must be the old frames 6000 and 7000.
    EXPECT_NEAR (bench.source.getSample (0, 0) / bench.source.getSample (0, 1000),
                 audio.getSample (0, 6000) / audio.getSample (0, 7000), 1e-3);

    // An empty or reversed range does nothing; a range past the end is limited to it.
    for (auto range : { std::pair<int, int> { 500, 500 }, { 800, 200 } })
    {
        settings.trimStart = range.first;
        settings.trimEnd = range.second;
        bench.run (bufferJobTrim, settings);
        EXPECT_EQ (bench.source.getNumSamples(), 3000);
    }

    // Frames count within the audio as already trimmed. Of its 3000 frames, the range 2000 to
    // 50000 is cut to 2000 to 3000, which leaves 1000.
    settings.trimStart = 2000;
    settings.trimEnd = 50000;
    bench.run (bufferJobTrim, settings);
    EXPECT_EQ (bench.source.getNumSamples(), 1000);
}

// A trim without normalisation keeps a quiet part at its level; normalising afterwards measures
// the part that was kept, so it reaches the target.
TEST (BufferProcessor, NormalisingAfterATrimMeasuresWhatWasKept)
{
    auto audio = slicertest::makeTone (2, 10000, 44100.0, 0.5f);
    audio.applyGain (5000, 5000, 0.25f);
    JobBench bench (audio);

    BufferProcessingSettings settings;
    settings.trimStart = 6000;
    settings.trimEnd = 9000;
    bench.run (bufferJobTrim, settings);
    // 0.5 * 0.25 = 0.125: the trim alone must not raise the level.
    EXPECT_NEAR (BufferProcessor::absolutePeak (bench.source), 0.125f, 1e-3);

    // The reference level is now 0.125, so type 1 needs a gain of 8. Had the processor kept the
    // 0.5 measured before the trim, it would apply 2 and reach only 0.25. Type 0 returns to 0.125,
    // the level of the part that was kept.
    for (const auto& [type, peakAfter] : { std::pair<int, float> { 1, 1.0f }, { 2, 0.707946f }, { 0, 0.125f } })
    {
        SCOPED_TRACE (type);
        settings.normaliseType = type;
        bench.run (bufferJobNormalise, settings);
        EXPECT_NEAR (BufferProcessor::absolutePeak (bench.source), peakAfter, 1e-3);
    }
}

TEST (BufferProcessor, CropRangesMapToTheOriginalAudio)
{
    // Seconds of a stretched layer are frames of the source divided by the ratio.
    const auto frames = BufferProcessor::playedRangeToSourceFrames (0.5, 1.0, 1000.0, true, 2.0, 600);
    // 0.5 s at 1000 frames per second is frame 500 of the stretched audio, and divided by the
    // ratio 2 it is source frame 250; 1.0 s gives 500 in the same way.
    EXPECT_EQ (frames, juce::Range<int> (250, 500));
    // With stretching off the ratio of 2 is ignored, so 0.5 s is frame 500. The end at 9 s would
    // be frame 9000 and is limited to the 600 frames of the source.
    EXPECT_EQ (BufferProcessor::playedRangeToSourceFrames (0.5, 9.0, 1000.0, false, 2.0, 600), juce::Range<int> (500, 600));

    // In a reversed source, frames count from the end of the file's range.
    EXPECT_EQ (BufferProcessor::sourceFramesToFileFrames ({ 100, 300 }, true, 1000, 5000), juce::Range<int> (5700, 5900));
    // Forward, only the offset of 5000 is added. The reversed case above mirrors the range first,
    // so start and end swap roles: 5000 + 1000 - 300 = 5700 and 5000 + 1000 - 100 = 5900.
    EXPECT_EQ (BufferProcessor::sourceFramesToFileFrames ({ 100, 300 }, false, 1000, 5000), juce::Range<int> (5100, 5300));
}

TEST (BufferProcessor, SliceAnalysisJobStretchesSliceBySlice)
{
    const int length = 2 * 44100;
    JobBench bench (slicertest::makeClicks (2, length, { 0, 22050, 44100, 66150 }));
    BufferProcessingSettings settings;
    settings.analyseAfter = 1;
    settings.slicerMode = 1;
    settings.bpm = 120.0f * 1.5f;
    settings.stretchOn = true;
    settings.stretchRatio = 1.5;
    bench.run (bufferJobSliceAnalysis, settings, true);

    EXPECT_TRUE (bench.processor.isStretchedValid());
    // Compared exactly, unlike the whole-buffer stretch, which may be a frame off: the slices
    // together must fill 88200 * 1.5 = 132300 frames.
    EXPECT_EQ (bench.stretched.getNumSamples(), (int) (length * 1.5 + 0.5));
    const auto& markers = bench.processor.getResultMarkers();
    ASSERT_GE (markers.size(), 2u);
    EXPECT_EQ (markers.front(), 0.0);
    // Markers are in seconds of the unstretched source, so the last one lies at 2.0 and not at
    // 3.0, the length after stretching.
    EXPECT_NEAR (markers.back(), 2.0, 1e-9);

    // Each beat's click lands at its scaled position in the stretched audio.
    for (int beat = 0; beat < 4; ++beat)
    {
        // Beats land at 0, 33075, 66150 and 99225. The window of 2000 frames allows for a small
        // shift of the click, and even the last one ends well before frame 132300.
        const int at = (int) (beat * 22050 * 1.5);
        EXPECT_GT (bench.stretched.getMagnitude (0, at, 2000), 0.1f) << "beat " << beat;
    }
}

TEST (BufferProcessor, TinySourcesAreSafeForEveryJob)
{
    // Covers no audio at all, a single frame and lengths far shorter than any tone or beat.
    for (int length : { 0, 1, 3, 200 })
    {
        SCOPED_TRACE (length);
        JobBench bench (slicertest::makeTone (2, length));
        BufferProcessingSettings settings;
        settings.analyseAfter = 1;
        settings.stretchOn = true;
        settings.stretchRatio = 1.25;
        settings.normaliseType = 1;

        // The jobs share one bench, so each works on what the one before it left, and the slice
        // analysis comes last because its markers are read below.
        for (int kind : { bufferJobNormalise, bufferJobReverse, bufferJobStretchChanged, bufferJobStretchToggled, bufferJobSliceAnalysis })
            bench.run (kind, settings);

        const auto& markers = bench.processor.getResultMarkers();
        // Even an empty source has a first and a last marker, so code that walks from one marker
        // to the next needs no special case for it.
        ASSERT_GE (markers.size(), 2u);
        EXPECT_EQ (markers.front(), 0.0);
    }
}
