// "AUDIO/MIDI DEVICES" (standalone only): the device selector on the dialog frame (device type,
// devices, channels, rate, buffer size, MIDI inputs and output). The instrument has no audio
// input, so there is no "Mute Input" toggle. Its close button writes "guiDevicesDialogToggle";
// the editor deletes it. Message thread only; no timers.
#pragma once

#include "gui/editor/DialogCompBase.h"
#include "gui/editor/AudioDeviceComp.h"

class StandaloneShell;

class SettingsComponent final : public DialogCompBase
{
public:
    SettingsComponent (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, double widthFraction,
                       double heightFraction, const juce::String& title, StandaloneShell& shell,
                       juce::AudioDeviceManager& deviceManager, int maxInputChannels, int maxOutputChannels);

    void resized() override;
    void closeDialog() override;

private:
    juce::ValueTree appState;
    StandaloneShell& shell;
public:
    AudioDeviceComp deviceComp;
};
