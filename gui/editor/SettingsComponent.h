// "AUDIO/MIDI DEVICES" (standalone only): the device settings on the dialog frame. Until the
// instrument's own device panel arrives, JUCE's device selector fills the box. Its close button
// writes "guiDevicesDialogToggle"; the editor deletes it. Message thread only; no timers.
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include "gui/editor/DialogCompBase.h"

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
    juce::AudioDeviceSelectorComponent deviceSelector;
};
