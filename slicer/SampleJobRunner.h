#pragma once

#include "BufferProcessor.h"

#include <juce_events/juce_events.h>
#include <functional>

// The owner's side of the buffer jobs of one sample (a pad layer): builds job records from the
// layer's settings, keeps readers away from the buffers before a job is queued, and reports once,
// on the message thread, when every queued job has ended (polled every 5 ms). Requests made
// while jobs wait or run are queued by the BufferProcessor, so each change reaches the audio.
// Threads: message thread only.
class SampleJobRunner final : private juce::Timer
{
public:
    // The layer settings a job record is made of.
    struct LayerSettings
    {
        int normaliseType = 0;          // "NormalizeType"
        bool reverse = false;           // "IsReverse" >= 0.5
        bool stretchOn = false;         // "StretchIsOn" >= 0.5
        int stretchMode = 0;            // "StretchMode"
        double stretchRatio = 1.0;      // "StretchRatio"
        double stretchPitch = 0.0;      // "StretchPitch", semitones
    };

    // A crop of the played audio, mapped onto the unprocessed audio and the file.
    struct CropPlan
    {
        BufferProcessingSettings settings;   // trim job (re-stretches when stretching is on)
        juce::Range<int> sourceFrames;       // frames kept of the unprocessed buffer
        juce::Range<int> fileFrames;         // the same audio as frames of the file
        bool valid = false;                  // false: nothing sensible to keep
    };

    explicit SampleJobRunner (BufferProcessor& processor, int pollIntervalMs = 5);
    ~SampleJobRunner() override;

    // Job record of kinds 3 to 6: mode 1 and 2 kept (others 0), ratio limited to 0.25..4,
    // pitch scale 2^(semitones / 12) limited to 0.5..2.
    static BufferProcessingSettings makeSettings (const LayerSettings& layer);

    // Crop record of kind 2 for markers in seconds of the played audio. sourceLength is the
    // unprocessed buffer's length, framesFromFile how many of its frames came from the file
    // (a decoder may pad), fileStart where they start in the file; reversed: the unprocessed
    // buffer holds the file's audio backwards.
    static CropPlan planCrop (double startSeconds, double endSeconds, double sampleRate, const LayerSettings& layer,
                              int sourceLength, int framesFromFile, int fileStart);

    // Called before a job is queued: stop voices at once, block note-ons, stop the waveform's
    // reader. Called after the last queued job ended: apply results, unblock, rebuild the waveform.
    std::function<void()> beforeJob, jobsFinished;

    void request (int kind, const BufferProcessingSettings& settings);
    bool isBusy() const;

private:
    void timerCallback() override;

    BufferProcessor& processor;
    const int pollIntervalMs;

    JUCE_DECLARE_NON_COPYABLE (SampleJobRunner)
};
