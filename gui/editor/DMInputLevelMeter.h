// The device dialog's input level: seven blocks lit by the cube root of the device manager's
// input level, the last one red. Timer: 20 Hz, reads the level only while showing and repaints
// only when it moved. Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

class DMInputLevelMeter final : public juce::Component,
                                private TickTimer
{
public:
    explicit DMInputLevelMeter (juce::AudioDeviceManager& deviceManager);
    ~DMInputLevelMeter() override;

    void paint (juce::Graphics& g) override;

    // How many of the seven blocks a level lights.
    static int litBlocks (float level) noexcept;
    void timerCallback() override;

private:
    juce::AudioDeviceManager& deviceManager;
    juce::AudioDeviceManager::LevelMeter::Ptr levelReader;
    float level = 0.0f;
};
