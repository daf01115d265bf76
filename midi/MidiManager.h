// MIDI handling of the instrument: keyboard state, trigger and CC maps, the step sequencer.
// Threads: constructor and prepareToPlay on the message thread; process on the audio thread.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RimbaltoAudioProcessor;

class MidiManager
{
public:
    explicit MidiManager (RimbaltoAudioProcessor& processor);

    void prepareToPlay (double sampleRate, int maximumBlockSize);   // [message]
    void process (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi,
                  juce::AudioPlayHead* playHead, bool hostPlaying) noexcept;   // [audio]

    // Raw value of a sequencer parameter ("SeqSync", "SeqPlayManual", "SeqBpmManual").
    std::atomic<float>* getSequencerParameter (const juce::String& parameterId) noexcept;

    juce::BigInteger& getSilencedPads() noexcept { return silencedPads; }

private:
    RimbaltoAudioProcessor& processor;
    juce::BigInteger silencedPads;
    std::atomic<float> seqSync { 1.0f }, seqPlayManual { 0.0f }, seqBpmManual { 120.0f };
};
