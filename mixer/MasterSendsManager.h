// The mixer back end between the pads and the host's outputs. It owns the five mix buses (bus 0
// the master, buses 1 to 4 the group buses) and the two send effects, each with a stereo buffer
// of its own. Every block the pads add into the bus buffers and the send inputs; process() then
// runs buses 1 to 4 (each into the master or onto a host output bus), the two sends (in parallel
// or in series by "Graph", each result into the master) and the master bus, and adds the master
// into host output bus 0. It also owns the outer form of the mixer's saved trees "Sends" and
// "Buses". In the standalone application every bus goes to the master.
// Threads: construction, the tree callback, the state operations and requestSendsReset on the
// message thread (the state writers may run on a host thread); prepareToPlay while no block
// runs; clearBuffers, addToSend, markBusUsed and process on the audio thread, never locking or
// allocating.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

#include "mixer/BusProcessor.h"
#include "mixer/HostOutputRouter.h"
#include "mixer/SendProcessor.h"

class RimbaltoAudioProcessor;

class MasterSendsManager final : private juce::ValueTree::Listener
{
public:
    static constexpr int numBusBuffers = 5;   // 0 the master bus, 1 to 4 buses 1 to 4
    static constexpr int numSends = 2;
    static constexpr int initialBufferSize = 1024;

    explicit MasterSendsManager (RimbaltoAudioProcessor& processor);

    // The same mixer on any processor's bus layout and parameter tree (the tree must hold the
    // send and bus parameters of the instrument's layout).
    MasterSendsManager (juce::AudioProcessor& layoutOwner, juce::AudioProcessorValueTreeState& mainParameters,
                        juce::ValueTree appState, bool isStandalone);
    ~MasterSendsManager() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize);                                   // no block running
    void clearBuffers() noexcept;                                                                   // [audio]
    void addToSend (int sendIndex, const juce::AudioBuffer<float>& source, float gain) noexcept;    // [audio]
    void process (juce::AudioBuffer<float>& block, juce::AudioPlayHead* playHead, double tempo) noexcept;  // [audio]

    // [message] The next block clears both sends' delay lines, reverb and filters and lets
    // nothing of the mixer reach the output (the stop-all action).
    void requestSendsReset() noexcept { resetRequest.store (true); }
    bool isSendsResetPending() const noexcept { return resetRequest.load(); }   // [any] until the next block

    // The pads add into these through views and then mark the buffer as used.  [audio]
    juce::AudioBuffer<float>& getBusBuffer (int index) noexcept { return busBuffers[(size_t) juce::jlimit (0, numBusBuffers - 1, index)]; }
    void markBusUsed (int index) noexcept { if (juce::isPositiveAndBelow (index, numBusBuffers)) busClear[(size_t) index] = false; }
    juce::AudioBuffer<float>& getSendBuffer (int index) noexcept { return sendBuffers[(size_t) juce::jlimit (0, numSends - 1, index)]; }

    // Output of bus 1 to 4 as the processor's clip needs it: 0 into the master, 1 to 16 host
    // output bus 0 to 15 (always 0 in the standalone application).  [any]
    int getBusOutput (int busIndex) const noexcept;

    BusProcessor& getBus (int index) noexcept { return *buses[(size_t) juce::jlimit (0, numBusBuffers - 1, index)]; }
    SendProcessor& getSend (int index) noexcept { return *sends[(size_t) juce::jlimit (0, numSends - 1, index)]; }
    juce::ValueTree& getSendsTree() noexcept { return sendsTree; }
    bool isSerial() const noexcept { return seriesFlag.load() != 0; }

    // Saved forms for kits (with parameters) and the host state (without).  [message or host]
    juce::ValueTree& getSendsState (juce::ValueTree& out, bool withParameters) const;
    juce::ValueTree& getBusesState (juce::ValueTree& out, bool withParameters) const;
    // [message] A host state's trees come back withParameters false: their parameters are the
    // host's, set from "MainApvts" before these trees are loaded, and stay as they are (a saved
    // form without them would set each to its default meanwhile).
    void loadSendsState (const juce::ValueTree& saved, bool withParameters = true);
    void loadBusesState (const juce::ValueTree& saved, bool withParameters = true);
    void resetSendsToDefault();                            // [message]
    void resetBusesToDefault();                            // [message]

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void processBuses (juce::AudioBuffer<float>& block, int numSamples, juce::int64 meterTimeMs) noexcept;
    void processSendsParallel (juce::AudioBuffer<float>& block, juce::AudioPlayHead* playHead, double tempo, int numSamples) noexcept;
    void processSendsChained (juce::AudioBuffer<float>& block, juce::AudioPlayHead* playHead, double tempo, int numSamples) noexcept;
    void addBusToMaster (int busIndex, int numSamples) noexcept;
    void addMasterToOutput (juce::AudioBuffer<float>& block, int numSamples) noexcept;

    juce::AudioProcessor& layoutOwner;
    juce::ValueTree appState;
    juce::ValueTree sendsTree;
    HostOutputRouter hostOutputs;
    std::array<juce::AudioBuffer<float>, numBusBuffers> busBuffers;
    std::array<juce::AudioBuffer<float>, numSends> sendBuffers;
    std::array<bool, numBusBuffers> busClear {};
    std::array<bool, numSends> sendClear {};
    std::array<std::unique_ptr<BusProcessor>, numBusBuffers> buses;
    std::array<std::unique_ptr<SendProcessor>, numSends> sends;
    std::atomic<bool> resetRequest { false };
    std::atomic<int> seriesFlag { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSendsManager)
};
