#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

#include "core/LiveParameterValue.h"
#include "mixer/HostOutputRouter.h"
#include "mixer/SendDelayLine.h"
#include "pads/IDCarrier.h"

// One of the two send effects ("Send 1", "Send 2"). It works in place on the stereo send buffer
// that the pads fill through MasterSendsManager::addToSend and, when switched on, turns it into
// a tempo-synchronisable feedback delay (type 0), a reverb with pre-delay (type 1) or an
// unprocessed copy for a host output bus (type 2); the mixer then adds the buffer to the master.
// Its 15 settings are host parameters "<Key><sendIndex>" in "MainApvts"; "SendType" and
// "Output" live in its own tree "Send".
// Threads: construction, tree callbacks and the state operations on the message thread;
// prepareToPlay on the thread that prepares (the message thread or a host's own) while no block
// runs; process, reset and addToMaster on the audio thread, reading the parameters' atomics and
// two atomics mirrored from the tree, never locking or allocating. The delay line's memory is
// mapped off the audio thread when the delay comes into use (switched on or chosen on the
// message thread, or on at prepareToPlay), so its first pass through the line takes no page
// faults in a block; a switch while a host's thread prepares leaves that to the preparation.
class SendProcessor final : public IDCarrier,
                            private juce::ValueTree::Listener,
                            private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numParameters = 15;
    static constexpr double maxDelaySeconds = 20.0;
    static constexpr double maxPredelaySeconds = 2.0;

    SendProcessor (juce::AudioProcessorValueTreeState& mainParameters, juce::ValueTree appState,
                   const HostOutputRouter& hostOutputs, int sendIndex,
                   juce::AudioBuffer<float>& sendBuffer, juce::AudioBuffer<float>& masterBuffer);
    ~SendProcessor() override;

    // Key (a ParamKeys constant) -> "<Key><sendIndex>".
    void initialiseIds() override;

    int getSendIndex() const noexcept { return sendIndex; }
    juce::ValueTree& getSendTree() noexcept { return sendTree; }

    void prepareToPlay (double sampleRate, int maximumBlockSize);   // [message or host] no block running

    bool isOn() const noexcept;                                      // [any] "SendIsOn" >= 0.5
    int getSendType() const noexcept { return sendType.load(); }
    int getOutputBus() const noexcept { return outputBus.load(); }

    // [audio] One block: adds the chained input (if any), then runs the effect chosen by
    // "SendType" in place over the first numSamples of the send buffer.
    void process (juce::AudioBuffer<float>& hostBuffer, juce::AudioPlayHead* playHead,
                  const juce::AudioBuffer<float>* chainedInput, double tempo) noexcept;
    void reset() noexcept;                                                                  // [audio]
    void addToMaster (int numSamples) noexcept;                                             // [audio]

    // [audio] The delay time in seconds that the current settings ask for (synchronised to
    // the play head's tempo and time signature, or free).
    double computeDelaySeconds (juce::AudioPlayHead* playHead, double tempo) const noexcept;

    juce::ValueTree& getState (juce::ValueTree& out) const;   // [message or host]
    // [message] Takes a saved "Send" tree; its parameters too unless withParameters is false
    // (the host state keeps them in "MainApvts", which the host has set already).
    void loadState (const juce::ValueTree& saved, bool withParameters = true);
    void resetToDefault();                                    // [message]
    void setTreeDefaults();                                   // [message]

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void mapDelayLineIfInUse();   // [message, or no block running]
    void cacheParameters();
    void processDelay (juce::dsp::AudioBlock<float>& block, juce::AudioPlayHead* playHead, double tempo) noexcept;
    void processReverb (juce::dsp::AudioBlock<float>& block) noexcept;
    float plainValue (int parameterIndex) const noexcept;

    struct DelayEngine
    {
        juce::dsp::FirstOrderTPTFilter<double> timeSmoother;
        std::array<double, 2> targetDelay { 0.0, 0.0 };
        std::array<juce::SmoothedValue<float>, 2> feedbackGain;
        juce::dsp::FirstOrderTPTFilter<float> lowPass, highPass;
        juce::dsp::Gain<float> outputGain;
        int maxDelaySamples = (int) (maxDelaySeconds * 44100.0);
        SendDelayLine line;
        std::array<float, 2> lastFeedback { 0.0f, 0.0f };
    };

    struct ReverbEngine
    {
        juce::Reverb::Parameters settings;
        juce::dsp::Reverb reverb;
        SendDelayLine predelay;
        juce::dsp::FirstOrderTPTFilter<float> lowPass;
        juce::dsp::Gain<float> outputGain;
        int maxPredelaySamples = 0;
    };

    enum ParameterIndex
    {
        sendIsOnIndex = 0, delaySyncIsOnIndex, delayTimeSyncIndex, delayTimeFreeIndex, delayFeedbackIndex,
        delayPingPongWidthIndex, delayLowPassIndex, delayHighPassIndex, delayVolumeIndex,
        reverbPredelayIndex, reverbSizeIndex, reverbDampIndex, reverbWidthIndex, reverbLowPassIndex, reverbVolumeIndex
    };

    juce::AudioProcessorValueTreeState& parameters;
    juce::AudioBuffer<float>& sendBuffer;
    juce::AudioBuffer<float>& masterBuffer;
    const HostOutputRouter& hostOutputs;
    juce::ValueTree appState;
    juce::ValueTree sendTree;
    const int sendIndex;
    DelayEngine delay;
    ReverbEngine reverbEngine;
    std::atomic<int> outputBus { 0 };
    std::atomic<int> sendType { 0 };
    std::array<juce::RangedAudioParameter*, numParameters> cachedParameters {};
    std::array<LiveParameterValue, numParameters> rawValues {};   // plain values, read from the parameters
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SendProcessor)
};
