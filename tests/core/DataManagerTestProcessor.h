#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A bare audio processor to hang a DataManager on, plus a host stand-in that counts the
// parameter notifications and change gestures a host would receive.
class DataManagerTestProcessor final : public juce::AudioProcessor
{
public:
    DataManagerTestProcessor() = default;

    const juce::String getName() const override                        { return "DataManagerTest"; }
    void prepareToPlay (double, int) override                          {}
    void releaseResources() override                                   {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                       { return 0.0; }
    bool acceptsMidi() const override                                  { return false; }
    bool producesMidi() const override                                 { return false; }
    juce::AudioProcessorEditor* createEditor() override                { return nullptr; }
    bool hasEditor() const override                                    { return false; }
    int getNumPrograms() override                                      { return 1; }
    int getCurrentProgram() override                                   { return 0; }
    void setCurrentProgram (int) override                              {}
    const juce::String getProgramName (int) override                   { return {}; }
    void changeProgramName (int, const juce::String&) override         {}
    void getStateInformation (juce::MemoryBlock&) override             {}
    void setStateInformation (const void*, int) override               {}
};

struct TestHostListener final : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        ++valueChanges;
        lastIndex = index;
        lastValue = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override   { ++gestureEnds; }

    int valueChanges = 0, gestureBegins = 0, gestureEnds = 0, lastIndex = -1;
    float lastValue = -1.0f;
};
