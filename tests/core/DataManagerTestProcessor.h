#pragma once

#include "core/ParameterTreeHost.h"

// A bare audio processor to hang a DataManager on, plus a host stand-in that counts the
// parameter notifications and change gestures a host would receive.
class DataManagerTestProcessor final : public ParameterTreeHost
{
public:
    DataManagerTestProcessor() = default;

    const juce::String getName() const override                        { return "DataManagerTest"; }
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
