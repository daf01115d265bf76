// The device selector of the standalone's "AUDIO/MIDI DEVICES" dialog: the device type box (ALSA,
// JACK), the panel of the current type (devices, test tone, input meter, channels, rate, buffer
// size), the MIDI inputs and the MIDI output. Rows are 5 % of the width high. Every change of the
// device manager rebuilds the controls; the panel is replaced only when the type changes.
// Message thread only; no timers of its own.
#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include "gui/editor/AudioDeviceSetupDetails.h"

class RimbaltoAudioProcessor;
class InfoLabel;
class Settings;
class MidiImputsList;
class MidiOutputSelector;

class AudioDeviceComp final : public juce::Component,
                              private juce::ChangeListener
{
public:
    class AudioDeviceSettingsPanel;

    AudioDeviceComp (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, juce::AudioDeviceManager& deviceManager,
                     int maxInputChannels, int maxOutputChannels, bool showMidiInputOptions,
                     bool showMidiOutputSelector, bool showChannelsAsStereoPairs);
    ~AudioDeviceComp() override;

    void updateAllControls();
    void updateDeviceType();
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    int getItemHeight() const noexcept                        { return itemHeight; }
    juce::ComboBox* getDeviceTypeBox() const noexcept         { return deviceTypeBox.get(); }
    AudioDeviceSettingsPanel* getSettingsPanel() const noexcept { return settingsPanel.get(); }
    MidiImputsList* getMidiInputsList() const noexcept        { return midiInputsList.get(); }
    MidiOutputSelector* getMidiOutputSelector() const noexcept { return midiOutputSelector.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { updateAllControls(); }
    AudioDeviceSetupDetails makeSetupDetails() const;

    RimbaltoAudioProcessor& processor;
    InfoLabel* infoLabel;
    Settings& settings;
    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<juce::ComboBox> deviceTypeBox;
    std::unique_ptr<juce::Label> deviceTypeLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> settingsPanel;
    juce::String settingsPanelType;
    int itemHeight = 0;
    const int minOutputChannels = 0, maxOutputChannels, minInputChannels = 0, maxInputChannels;
    const bool useStereoPairs;
    std::unique_ptr<MidiImputsList> midiInputsList;
    std::unique_ptr<MidiOutputSelector> midiOutputSelector;
    std::unique_ptr<juce::Label> midiInputsLabel, midiOutputLabel;
};
