#pragma once

#include "BufferProcessingSettings.h"
#include "SpectralOnsetAnalyser.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

namespace RubberBand { class RubberBandStretcher; }

// The offline job processor of one sample (each layer, the slicer, the kit loader's layer
// preparation): trim, normalise, reverse, time-stretch and pitch-shift with Rubber Band's R2
// engine, and the slicer's slice analysis followed by a slice-by-slice stretch. It works in place
// on two buffers it does not own: the source (normal audio) and the destination (stretched audio).
//
// Jobs are queued under the lock and run in order, either on the thread "BgBuffProc" (async) or on
// the caller's thread. A job requested while an earlier one of the same kind still waits replaces
// that one's settings; every other request is queued, so none is lost. Owners poll
// isJobOutstanding() with their own timer and keep voices and waveform readers away from the
// buffers until it is false.
//
// Threads: configuration, requests and result reads on the message thread (or the kit loader's
// thread for process()); jobs on "BgBuffProc" or the caller. The audio thread never calls it.
class BufferProcessor final : private juce::Thread
{
public:
    BufferProcessor();
    ~BufferProcessor() override;

    //==========================================================================================
    // [message] Configuration, only while no job is outstanding.
    void setBuffers (juce::AudioBuffer<float>* source, juce::AudioBuffer<float>* destination) noexcept;
    juce::AudioBuffer<float>* getSource() const noexcept       { return source; }
    juce::AudioBuffer<float>* getDestination() const noexcept  { return destination; }
    void setSampleRate (double rate) noexcept;                  // also the slice analysis's
    double getSampleRate() const noexcept                       { return sampleRate; }
    // peak of the audio as read; currentLevel and gain as stored with a layer (gain -1: none)
    void setNormalisationState (float peak, float currentLevel = 0.0f, float gain = -1.0f) noexcept;
    float getPeak() const noexcept              { return peak; }
    float getCurrentLevel() const noexcept      { return currentLevel; }
    float getNormaliseGain() const noexcept     { return normaliseGain; }

    //==========================================================================================
    // [message] Queues a job. async: runs on "BgBuffProc"; otherwise runs every queued job now on
    // the calling thread.
    void requestJob (int kind, const BufferProcessingSettings& settings, bool async);

    // [any] True while a job is queued or running (read under the lock).
    bool isJobOutstanding() const;

    // [message] Waits until no job is outstanding (a negative timeout waits as long as it takes);
    // false on timeout.
    bool waitForJobs (int timeoutMs);

    // [message] Drops the queued jobs and asks a running one to stop early (its owner is going
    // away or replacing the sound); returns once nothing runs.
    void stopJobs();

    // [caller] The full chain without the queue: normalise, reverse, stretch.
    void process (const BufferProcessingSettings& settings);

    // [caller] Runs the queued jobs on the calling thread.
    void runPendingJobs();

    // [test] While held, every worker thread keeps its queued jobs waiting (they stay outstanding)
    // until released; jobs run on the caller's thread are not held. Lets tests see a busy layer.
    static void holdWorkerJobsForTesting (bool hold) noexcept;

    //==========================================================================================
    // Results, read after the job has ended.
    bool isStretchedValid() const noexcept          { return stretchedValid.load(); }
    void setStretchedValid (bool valid) noexcept    { stretchedValid = valid; }
    // Slice boundaries in seconds of the unstretched source: ascending, first 0, last the length.
    std::vector<double>& getResultMarkers() noexcept { return resultMarkers; }

    //==========================================================================================
    // Building blocks on plain buffers, shared with layers.
    static void reverseBuffer (juce::AudioBuffer<float>&) noexcept;
    static float absolutePeak (const juce::AudioBuffer<float>&) noexcept;
    static float targetLevelFor (int normaliseType, float peakAsRead) noexcept;
    static std::vector<double> gridMarkers (double lengthSeconds, float bpm, int beatLengthIndex);
    static float gridFactor (int beatLengthIndex) noexcept;

    // Frames of the unstretched source that a range in seconds of the played audio covers.
    static juce::Range<int> playedRangeToSourceFrames (double startSeconds, double endSeconds,
                                                       double sampleRate, bool stretchOn,
                                                       double stretchRatio, int sourceLength) noexcept;
    // Frames of the original file that frames of a (possibly reversed) source buffer hold, the
    // source itself starting at sourceStartInFile.
    static juce::Range<int> sourceFramesToFileFrames (juce::Range<int> frames, bool reversed,
                                                      int sourceLength, int sourceStartInFile) noexcept;

    // [job] Slice analysis of the source into the result markers (public for tests and benches).
    void detectSlices (const BufferProcessingSettings& settings);

    // [job] Stretches input [inStart, inStart + numIn) into output. With resizeOutput the output
    // takes the stretched length (and min(channels, 2) channels); otherwise it writes into
    // [outStart, outStart + outLength), clearing what the stretch does not reach. Returns the
    // frames produced; 0 leaves the output untouched.
    int timeStretch (const BufferProcessingSettings& settings,
                     const juce::AudioBuffer<float>& input, int inStart, int numIn,
                     juce::AudioBuffer<float>& output, int outStart, int outLength, bool resizeOutput);

private:
    struct Job { int kind; BufferProcessingSettings settings; };

    void run() override;
    void runJob (const Job& job);
    void normalise (const BufferProcessingSettings&);
    void trim (const BufferProcessingSettings&);
    void stretchWhole (const BufferProcessingSettings&);
    void sliceWiseStretch (const BufferProcessingSettings&);
    void detectOnsets (const float* signal, int signalLength, const float* chunk, int size,
                       int chunkStart, float limitValue, float minLength);
    void finishMarkers (double lengthSeconds, float minLength);
    bool shouldStop() const noexcept { return threadShouldExit(); }

    juce::CriticalSection lock;
    std::vector<Job> queue;      // guarded by lock
    bool jobRunning = false;     // guarded by lock

    juce::AudioBuffer<float>* source = nullptr;
    juce::AudioBuffer<float>* destination = nullptr;

    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    std::vector<std::vector<float>> stretchScratch;

    std::vector<double> resultMarkers;
    double sampleRate = 44100.0;
    std::atomic<bool> stretchedValid { false };
    float peak = 0.0f, currentLevel = 0.0f, normaliseGain = -1.0f;

    // Slice analysis state.
    static constexpr int hop = 128, chunkSize = 512;
    std::vector<float> frame;
    int frameFill = 0;
    std::unique_ptr<SpectralOnsetAnalyser> onsetAnalyser;   // made by the first analysis
    juce::AudioBuffer<float> chunkBuffer;                   // sized by the first analysis
    juce::AudioBuffer<float> monoBuffer;
    float prevHfc = 0.0f, prevRms = 0.0f;
    int lastOnsetSample = 0;
    float lastOnsetTime = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (BufferProcessor)
};
