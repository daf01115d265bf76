/*
 * Lists a snapshot of the MIDI inputs, while the on or off state is read from the device manager
 * at each paint and not stored here.
 */
#include "gui/editor/MidiImputsList.h"
#include "gui/editor/AudioDeviceSetupDetails.h"

MidiImputsList::MidiImputsList (juce::AudioDeviceManager& manager)
    : juce::ListBox ({}, nullptr), deviceManager (manager)
{
    // Comes before setModel, so the list finds its rows when it first asks for them.
    updateDevices();
    setModel (this);
    setOutlineThickness (1);
}

// Replaces the snapshot alone; a list already shown must be told through updateContent that its
// row count has changed.
void MidiImputsList::updateDevices()
{
    items = juce::MidiInput::getAvailableDevices();
}

int MidiImputsList::getNumRows()
{
    return items.size();
}

void MidiImputsList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;
    if (rowIsSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const auto& item = items.getReference (row);
    paintDeviceListRow (g, *this, item.name, deviceManager.isMidiInputDeviceEnabled (item.identifier), width, height,
                        getLookAndFeel().getPopupMenuFont());
}

void MidiImputsList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    // The tick area is a square at the left, as wide as a row is high: at height 22, x from 0 to
    // 21 flips the input, and further right just selects.
    if (e.x < getRowHeight())
        flipEnablement (row);
}

void MidiImputsList::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;
    const auto identifier = items[row].identifier;
    deviceManager.setMidiInputDeviceEnabled (identifier, ! deviceManager.isMidiInputDeviceEnabled (identifier));
    repaintRow (row);
}

void MidiImputsList::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);
    if (items.isEmpty())
    {
        g.setColour (juce::Colours::grey);
        g.setFont (getLookAndFeel().getPopupMenuFont());
        g.drawText ("(No MIDI inputs available)", 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}
