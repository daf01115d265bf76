#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <limits>

#include "core/LiveParameterValue.h"
#include "pads/EffectChain.h"
#include "pads/EffectChainSettings.h"
#include "pads/IDCarrier.h"
#include "pads/LevelMeterSource.h"

// One mix bus: bus 0 is the master, buses 1 to 4 the group buses. It works in place on the
// two-channel buffer that the mixer owns: volume and pan (square-root 3 dB law, both ramped over
// 5 ms), then the insert effect chain (distortion, filter, compressor, transient shaper), then
// its output meter. Its 22 settings are host parameters "<Key>Bus<n>" in "MainApvts"; the
// routing "Output" and the three effect selectors live in its own tree "Bus".
// Threads: construction, tree callbacks and the state operations on the message thread;
// prepareToPlay while no block runs; process on the audio thread (no lock, no allocation),
// reading the parameters' atomics and the atomics mirrored from the tree. The meters are
// written on the audio thread and read by the editor through weak references.
class BusProcessor final : public IDCarrier,
                           private juce::ValueTree::Listener
{
public:
    static constexpr int numParameters = 22;
    static constexpr double rampSeconds = 0.005;

    BusProcessor (juce::AudioProcessorValueTreeState& mainParameters, juce::ValueTree appState,
                  int busIndex, juce::AudioBuffer<float>& busBuffer);
    ~BusProcessor() override;

    // Key (a ParamKeys constant) -> "<Key>Bus<n>".
    void initialiseIds() override;

    int getBusIndex() const noexcept { return busIndex; }
    juce::ValueTree& getBusTree() noexcept { return busTree; }

    // 0 = into the master; n = host output bus n - 1 ("Output" clamped to 0..16).  [any]
    int getOutputRouting() const noexcept { return outputRouting.load(); }

    tavi::LevelMeterSource& getOutputMeter() noexcept { return outputMeter; }
    tavi::LevelMeterSource& getGainReductionMeter() noexcept { return effectChain.getGainReductionMeter(); }
    float getOutputLevel (int channel) const noexcept { return outputLevels[(size_t) juce::jlimit (0, 1, channel)].load(); }

    void prepareToPlay (double sampleRate, int maximumBlockSize);   // no block running

    // [audio] Processes the first numSamples of the bus buffer in place (the host buffer only
    // gives the block's length; the bus never touches it).
    void process (juce::AudioBuffer<float>& hostBuffer) noexcept  { process (hostBuffer, juce::Time::currentTimeMillis()); }

    // [audio] The same with the meter's time given (juce::Time::currentTimeMillis, read once
    // per block for every bus).
    void process (juce::AudioBuffer<float>& hostBuffer, juce::int64 meterTimeMs) noexcept;

    juce::ValueTree& getState (juce::ValueTree& out) const;   // [message or host]
    // [message] Takes a saved "Bus" tree; its parameters too unless withParameters is false
    // (the host state keeps them in "MainApvts", which the host has set already).
    void loadState (const juce::ValueTree& saved, bool withParameters = true);
    void resetToDefault();                                    // [message]
    void setTreeDefaults();                                   // [message]

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void cacheParameters();
    void applyVolumePan (juce::dsp::AudioBlock<float>& block, bool silent) noexcept;
    void processFxChain (juce::dsp::AudioBlock<float>& block, bool silent) noexcept;
    void setPanTargets (float pan) noexcept;
    float plainValue (int parameterIndex) const noexcept;
    bool switchValue (int parameterIndex) const noexcept { return plainValue (parameterIndex) >= 0.5f; }
    static bool isSwitchKey (const char* key) noexcept;

    enum ParameterIndex
    {
        volumeIndex = 0, panIndex, distortionIsOnIndex, bitCrusherBitsIndex, bitCrusherRateIndex, waveShaperDriveIndex,
        ringFreqIndex, ringDepthIndex, filterIsOnIndex, filterCutIndex, filterResIndex, filterDriveIndex,
        compIsOnIndex, compThresholdIndex, compRatioIndex, compAttackIndex, compReleaseIndex, compMakeupIndex,
        transientIsOnIndex, transientAttackIndex, transientSustainIndex, transientGainIndex
    };

    juce::AudioProcessorValueTreeState& parameters;
    juce::AudioBuffer<float>& busBuffer;
    juce::ValueTree appState;
    juce::ValueTree busTree;
    const int busIndex;

    // JUCE's panner ramps over 50 ms; the bus wants 5 ms, so the square-root 3 dB gains are
    // applied through smoothers of its own.
    std::array<juce::SmoothedValue<float>, 2> panGains;
    float currentPan = 0.0f;
    float currentVolumeDb = std::numeric_limits<float>::quiet_NaN();   // [audio] the volume last set
    juce::dsp::Gain<float> volumeGain;
    tavi::LevelMeterSource outputMeter { 2 };
    double sampleRate = 44100.0;

    EffectChain effectChain { EffectChain::Owner::bus };
    EffectChainSettings chainSettings;
    std::array<std::atomic<float>, 2> outputLevels {};

    std::array<juce::RangedAudioParameter*, numParameters> cachedParameters {};
    std::array<LiveParameterValue, numParameters> rawValues {};

    std::atomic<int> outputRouting { 0 };
    std::atomic<int> filterMode { 0 };
    std::atomic<int> transientClipperType { 0 };
    std::atomic<int> waveShaperType { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusProcessor)
};
