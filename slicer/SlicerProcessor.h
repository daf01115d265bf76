// The slicer: one loop, cut into slices at transients or on a tempo grid, optionally
// time-stretched, auditioned on its own output bus and handed to pads as SliceInfo records.
// Owns its parameters ("SlicerApvts"), its state tree ("Slicer"), the audition synthesiser, the
// buffer processor that analyses and stretches the loop, and the loop's waveform.
// Threads: construction, listeners, timers and every page operation on the message thread;
// processBlock on the audio thread (never waits: try-locks, atomics, a preallocated buffer);
// slice analysis and stretching on "BgBuffProc"; file reading on "SampleLoader".
#pragma once

#include "core/ParameterTreeHost.h"
#include "slicer/BufferProcessor.h"
#include "slicer/SlicePadTarget.h"
#include "slicer/SliceInfo.h"
#include "slicer/SlicerLoopLoader.h"
#include "slicer/SlicerSynth.h"
#include "slicer/Waveform.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class RimbaltoAudioProcessor;

// The property as an integer, 0 when absent.
int getIntProperty (const juce::ValueTree& tree, const juce::Identifier& key);

class SlicerProcessor final : public ParameterTreeHost,
                              private juce::ValueTree::Listener,
                              private juce::AudioProcessorValueTreeState::Listener,
                              private juce::ChangeListener,
                              private juce::Timer
{
public:
    // Parameter ids of "SlicerApvts".
    static constexpr const char* hfThresholdId = "SlicerHFThreshold";
    static constexpr const char* minLengthId = "SlicerMinLength";
    static constexpr const char* bpmId = "SlicerBpm";
    static constexpr const char* stretchIsOnId = "StretchIsOn";
    static constexpr const char* stretchRatioId = "StretchRatio";
    static constexpr const char* attackId = "SlicerAttack";
    static constexpr const char* decayId = "SlicerDecay";

    // Buffer jobs the slicer requests.
    enum JobKind { jobStretchChanged = bufferJobStretchChanged, jobStretchToggled = bufferJobStretchToggled,
                   jobFullChain = bufferJobFullChain, jobSliceAnalysis = bufferJobSliceAnalysis };

    explicit SlicerProcessor (RimbaltoAudioProcessor& processor);
    ~SlicerProcessor() override;

    //==========================================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;                  // [any, no block running]
    void processBlock (juce::AudioBuffer<float>& busBuffer, juce::MidiBuffer& midi) noexcept override; // [audio]
    using ParameterTreeHost::processBlock;
    int getOutputBus() const noexcept;                                                      // [any]

    //==========================================================================================
    // Operations of the slicer page, message thread.
    void loadFile (const juce::String& path, bool slicesToPadsAfter);
    void clearSlicer();
    void removeAllSlices();
    void removeDuplicateMarkers();
    void setSampleRange (double start, double end);
    void setStretchToBpm (double bpm);
    void slicesToPads();
    void buildSliceInfos (int count, std::vector<SliceInfo>& out, bool fromCurrentSlice);
    void playWholeSample();
    void stopPlayback (bool allowTailOff);
    bool isBusy() const;
    SlicerSound* getSlicerSound() const;
    void requestBufferJob (int kind, bool async);

    // The pads' side of slicesToPads (set by the processor once the pads exist).
    void setPadTarget (SlicePadTarget* target) noexcept   { padTarget = target; }

    // [message] While suspended the next block fades out once, later blocks stay silent.
    void suspendSlicer (bool shouldSuspend) noexcept;
    bool isSlicerSuspended() const noexcept               { return suspended.load(); }

    // Mirror of the preference "SlicerAutoplay", read by the page when a result is ready.
    bool isAutoplayOn() const noexcept                    { return autoplay.load(); }

    //==========================================================================================
    // State read by the page.
    std::atomic<bool> resultReady { false };
    juce::Range<double> totalRange, viewRange;
    juce::Value loopBpmValue;
    juce::AudioProcessorValueTreeState parameters;
    juce::ValueTree sliceTree { "Slicer" };
    SlicerSynth synth;
    BufferProcessor buffers;
    tavi::Waveform waveform;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    BufferProcessingSettings makeProcessingSettings() const;
    void soundsLoadedAndProcessed();
    void onBufferProcessed();
    void updateWaveform();
    void resetParameters();
    float parameterValue (const char* id) const;
    void setParameterPlain (const char* id, float plainValue);
    bool refusesWhileBusy() const;

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    RimbaltoAudioProcessor& processor;
    juce::ValueTree appState, prefTree;
    SlicePadTarget* padTarget = nullptr;

    double lengthBeforeJob = 0.0;
    bool waveformLoading = false, applyingResult = false, hostTempoChanged = false,
         loadingOrResetting = false, slicesToPadsAfterJob = false;
    std::atomic<bool> autoplay { true };
    std::atomic<bool> hasSound { false };
    std::atomic<bool> suspended { false };
    bool fadedOut = false;   // audio thread only

    juce::AudioBuffer<float> workBuffer { 2, 2048 };
    juce::MidiBuffer midiBuffer;
    std::atomic<int> outputBus { 0 };
    std::atomic<float> volume { 1.0f };
    juce::dsp::Gain<float> gain;

    int loaderPhase = 0;   // 0 idle, 4 loading, 5 installing
    std::unique_ptr<SlicerLoopLoader> loader;

    // Deletes the finished loader a second after installation; a member, so it never outlives us.
    struct LoaderCleanup final : juce::Timer
    {
        std::function<void()> action;
        void timerCallback() override { stopTimer(); if (action != nullptr) action(); }
    } loaderCleanup;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SlicerProcessor)
    JUCE_DECLARE_NON_COPYABLE (SlicerProcessor)
};
