/*
 * Offers the available MIDI outputs in a combo box and makes the chosen one the device manager's
 * default output.
 */
#include "gui/editor/MidiOutputSelector.h"

MidiOutputSelector::MidiOutputSelector (juce::AudioDeviceManager& manager) : deviceManager (manager)
{
    deviceManager.addChangeListener (this);
    box.onChange = [this] { updateDevice(); };
    updateListOfDevices();
    addAndMakeVisible (box);
}

MidiOutputSelector::~MidiOutputSelector()
{
    deviceManager.removeChangeListener (this);
}

void MidiOutputSelector::updateListOfDevices()
{
    outputs = juce::MidiOutput::getAvailableDevices();

    box.clear (juce::sendNotificationAsync);
    // ComboBox reserves id 0 for "nothing selected", so the empty choice is -1 and output i gets i
    // + 1.
    box.addItem ("<< none >>", -1);
    box.setSelectedId (-1, juce::dontSendNotification);
    box.addSeparator();

    // Selected without notification, so showing the current output does not set it again.
    const auto current = deviceManager.getDefaultMidiOutputIdentifier();
    for (int i = 0; i < outputs.size(); ++i)
    {
        box.addItem (outputs[i].name, i + 1);
        if (outputs[i].identifier == current)
            box.setSelectedId (i + 1, juce::dontSendNotification);
    }
}

void MidiOutputSelector::updateDevice()
{
    const int id = box.getSelectedId();
    const int index = id - 1;
    // No selection (id 0) gives index -1 and ends here too, which clears the output.
    if (id == -1 || ! juce::isPositiveAndBelow (index, outputs.size()))
        deviceManager.setDefaultMidiOutputDevice ({});
    else
        deviceManager.setDefaultMidiOutputDevice (outputs[index].identifier);
}
