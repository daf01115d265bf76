// The device dialog's MIDI output box: "<< none >>" and the available outputs; the choice becomes
// the device manager's default MIDI output, and the box follows the device manager's changes.
// Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

class MidiOutputSelector final : public juce::Component,
                                 private juce::ChangeListener
{
public:
    explicit MidiOutputSelector (juce::AudioDeviceManager& deviceManager);
    ~MidiOutputSelector() override;

    void resized() override   { box.setBounds (getLocalBounds()); }

    void updateListOfDevices();
    void updateDevice();

    juce::ComboBox box;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { updateListOfDevices(); }

    juce::AudioDeviceManager& deviceManager;
    juce::Array<juce::MidiDeviceInfo> outputs;
};
