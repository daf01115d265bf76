// The slice-mode engine: one loop, its slices and their playback on the slicer's output bus.
// Threads: constructor and prepareToPlay on the message thread; processBlock on the audio thread.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RimbaltoAudioProcessor;

class SlicerProcessor
{
public:
    explicit SlicerProcessor (RimbaltoAudioProcessor& processor);

    void prepareToPlay (double sampleRate, int maximumBlockSize);                  // [message]
    void processBlock (juce::AudioBuffer<float>& busBuffer, juce::MidiBuffer& midi) noexcept; // [audio]
    int getOutputBus() const noexcept;                                              // [any]

private:
    RimbaltoAudioProcessor& processor;
    int outputBus = 0;
};
