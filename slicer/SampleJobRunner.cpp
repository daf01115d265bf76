/*
 * Turns layer settings into job records and sees each batch of buffer jobs through to its end. A
 * request runs beforeJob, queues the job and starts the poll timer; the timer runs jobsFinished
 * once nothing is outstanding.
 */
#include "SampleJobRunner.h"

#include <cmath>

SampleJobRunner::SampleJobRunner (BufferProcessor& p, int interval)
    : processor (p), pollIntervalMs (juce::jmax (1, interval))
{
}

SampleJobRunner::~SampleJobRunner()
{
    stopTimer();
}

BufferProcessingSettings SampleJobRunner::makeSettings (const LayerSettings& layer)
{
    BufferProcessingSettings s;
    s.normaliseType = juce::jlimit (0, 3, layer.normaliseType);
    s.reverse = layer.reverse;
    s.stretchOn = layer.stretchOn;
    s.stretchMode = (layer.stretchMode == 1 || layer.stretchMode == 2) ? layer.stretchMode : 0;
    // A NaN would pass through jlimit unchanged, so non-finite values become 1 first.
    s.stretchRatio = std::isfinite (layer.stretchRatio) ? juce::jlimit (0.25, 4.0, layer.stretchRatio) : 1.0;
    // 12 semitones give 2.0 and -12 give 0.5; 24 would give 4 and is limited to 2.
    s.pitchScale = std::isfinite (layer.stretchPitch) ? juce::jlimit (0.5, 2.0, std::pow (2.0, layer.stretchPitch / 12.0)) : 1.0;
    return s;
}

SampleJobRunner::CropPlan SampleJobRunner::planCrop (double startSeconds, double endSeconds, double sampleRate,
                                                     const LayerSettings& layer, int sourceLength,
                                                     int framesFromFile, int fileStart)
{
    CropPlan plan;
    plan.settings = makeSettings (layer);

    // Markers are seconds of what plays: the stretched audio when stretching is on.
    plan.sourceFrames = BufferProcessor::playedRangeToSourceFrames (startSeconds, endSeconds, sampleRate,
                                                                    plan.settings.stretchOn, plan.settings.stretchRatio,
                                                                    sourceLength);
    plan.settings.trimStart = plan.sourceFrames.getStart();
    plan.settings.trimEnd = plan.sourceFrames.getEnd();

    // Leaves out padded frames: with fileStart 100, sourceLength 1000 and framesFromFile 900 the
    // range is 100 to 1000.
    const juce::Range<int> inFile (fileStart, fileStart + juce::jlimit (0, juce::jmax (0, sourceLength), framesFromFile));
    plan.fileFrames = BufferProcessor::sourceFramesToFileFrames (plan.sourceFrames, layer.reverse, sourceLength, fileStart)
                          .getIntersectionWith (inFile);
    plan.valid = ! plan.sourceFrames.isEmpty() && ! plan.fileFrames.isEmpty();
    return plan;
}

void SampleJobRunner::request (int kind, const BufferProcessingSettings& settings)
{
    if (beforeJob != nullptr)
        beforeJob();

    processor.requestJob (kind, settings, true);
    startTimer (pollIntervalMs);
}

bool SampleJobRunner::isBusy() const
{
    return isTimerRunning() || processor.isJobOutstanding();
}

void SampleJobRunner::timerCallback()
{
    if (processor.isJobOutstanding())
        return;

    // Stopped before the callback, because jobsFinished may request another job, whose timer must
    // keep running.
    stopTimer();

    if (jobsFinished != nullptr)
        jobsFinished();
}
