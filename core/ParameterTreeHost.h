#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A headless juce::AudioProcessor that exists to own parameters (a
// juce::AudioProcessorValueTreeState or plain host parameters) for a part of the instrument no
// host ever sees: every audio-processor operation here is a no-op. A subclass overrides only
// the operations it really uses (prepareToPlay, processBlock, a name, MIDI flags, a layout
// check) and keeps the rest. Threads: whatever the subclass says; nothing here does any work.
class ParameterTreeHost : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    const juce::String getName() const override                               { return {}; }
    void prepareToPlay (double, int) override                                 {}
    void releaseResources() override                                          {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override                              { return 0.0; }
    bool acceptsMidi() const override                                         { return false; }
    bool producesMidi() const override                                        { return false; }
    juce::AudioProcessorEditor* createEditor() override                       { return nullptr; }
    bool hasEditor() const override                                           { return false; }
    int getNumPrograms() override                                             { return 1; }
    int getCurrentProgram() override                                          { return 0; }
    void setCurrentProgram (int) override                                     {}
    const juce::String getProgramName (int) override                          { return {}; }
    void changeProgramName (int, const juce::String&) override                {}
    void getStateInformation (juce::MemoryBlock&) override                    {}
    void setStateInformation (const void*, int) override                      {}
};
