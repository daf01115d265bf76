// The 64 pads: one PadController each, their per-block rendering into the master, the four
// buses or host outputs, and the sets the sequencer and the clip read.
// Threads: constructor and prepareToPlay on the message thread; collectSilencedPads and
// process on the audio thread.
#pragma once

#include <array>
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

class RimbaltoAudioProcessor;

class PadsManager
{
public:
    static constexpr int numPads = 64;

    explicit PadsManager (RimbaltoAudioProcessor& processor);
    ~PadsManager();

    void prepareToPlay (double sampleRate, int maximumBlockSize);                            // [message]
    void collectSilencedPads (juce::BigInteger& silencedPads) noexcept;                       // [audio]
    void process (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, bool playing) noexcept;  // [audio]

    // Cached "Output" of a pad: 0 master, 1 to 4 bus, 5 to 20 host output bus 0 to 15.
    int getPadOutput (int padIndex) const noexcept;                                           // [any]

private:
    RimbaltoAudioProcessor& processor;
    std::array<std::atomic<int>, numPads> padOutputs {};
};
