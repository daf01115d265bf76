// The device dialog's list of MIDI inputs: one row per input with a tick box; a click on the tick,
// a double click or the return key switches the input on or off in the device manager.
// Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

class MidiImputsList final : public juce::ListBox,
                             private juce::ListBoxModel
{
public:
    explicit MidiImputsList (juce::AudioDeviceManager& deviceManager);

    void updateDevices();
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override   { flipEnablement (row); }
    void returnKeyPressed (int row) override                                    { flipEnablement (row); }
    void paint (juce::Graphics& g) override;

    void flipEnablement (int row);

private:
    juce::AudioDeviceManager& deviceManager;
    juce::Array<juce::MidiDeviceInfo> items;
};
