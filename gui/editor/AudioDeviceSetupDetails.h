// What the device dialog's parts share about the set-up they edit: the device manager and the
// channel limits. Plain data, message thread only.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

struct AudioDeviceSetupDetails
{
    juce::AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0, maxNumInputChannels = 0;
    int minNumOutputChannels = 0, maxNumOutputChannels = 0;
    bool useStereoPairs = true;
};

// A tick box and a name, the row of the dialog's MIDI input and channel lists.
void paintDeviceListRow (juce::Graphics& g, juce::ListBox& list, const juce::String& name, bool enabled,
                         int width, int height, const juce::Font& font);
