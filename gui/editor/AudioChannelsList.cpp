/*
 * Lists the current device's channels and writes the user's choice back to the device manager.
 * Only the row names are kept here; the ticks are read from the manager's set-up at each paint, so
 * they can't drift from it. A click, double click or return key ends in flipEnablement, which
 * edits a copy of the set-up and hands it over. The names need a call to refresh when the device
 * changes.
 */
#include "gui/editor/AudioChannelsList.h"

AudioChannelsList::AudioChannelsList (const AudioDeviceSetupDetails& details, Kind listKind, const juce::String& text)
    : juce::ListBox ({}, nullptr), setup (details), kind (listKind), emptyText (text)
{
    refresh();
    setModel (this);
    setOutlineThickness (1);
}

void AudioChannelsList::refresh()
{
    items.clear();
    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        items = kind == inputChannels ? device->getInputChannelNames() : device->getOutputChannelNames();
        if (setup.useStereoPairs)
        {
            juce::StringArray pairs;
            // An odd last channel gets a row of its own: five names give three rows. Row n
            // therefore stands for channels 2n and 2n + 1.
            for (int i = 0; i < items.size(); i += 2)
                pairs.add (i + 1 < items.size() ? getNameForChannelPair (items[i], items[i + 1]) : items[i].trim());
            items = pairs;
        }
    }
    updateContent();
    repaint();
}

int AudioChannelsList::getNumRows()
{
    return items.size();
}

void AudioChannelsList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;
    g.fillAll (findColour (juce::ListBox::backgroundColourId));

    const auto config = setup.manager->getAudioDeviceSetup();
    const auto& bits = kind == inputChannels ? config.inputChannels : config.outputChannels;
    // A pair is ticked when either of its channels is on; row 3 looks at bits 6 and 7.
    const bool enabled = setup.useStereoPairs ? (bits[row * 2] || bits[row * 2 + 1]) : bits[row];
    paintDeviceListRow (g, *this, items[row], enabled, width, height, juce::Font ((float) height * 0.6f));
}

void AudioChannelsList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    // The tick occupies a square at the left, as wide as the row is high; a click further right
    // just selects.
    if (e.x < getRowHeight())
        flipEnablement (row);
}

void AudioChannelsList::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);
    if (items.isEmpty())
    {
        g.setColour (juce::Colours::grey);
        g.setFont (0.5f * (float) getRowHeight());
        g.drawText (emptyText, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

juce::String AudioChannelsList::getNameForChannelPair (const juce::String& first, const juce::String& second)
{
    juce::String common;
    // The compared start is always shorter than the first name, so two equal names "Out" share
    // "Ou", which has no space and is cut to nothing: "Out + Out".
    for (int j = 0; j < first.length(); ++j)
        if (first.substring (0, j).equalsIgnoreCase (second.substring (0, j)))
            common = first.substring (0, j);

    while (common.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (common.getLastCharacter()))
        common = common.dropLastCharacters (1);

    return first.trim() + " + " + second.substring (common.length()).trim();
}

void AudioChannelsList::flipBit (juce::BigInteger& channels, int index, int minNumber, int maxNumber)
{
    const int active = channels.countNumberOfSetBits();
    if (channels[index])
    {
        if (active > minNumber)
            channels.setBit (index, false);
        return;
    }
    if (active >= maxNumber)
    {
        const int lowest = channels.findNextSetBit (0);
        // With max 2 and channels 0 and 1 set, choosing 3 leaves 1 and 3; with 2 and 3 set,
        // choosing 0 leaves 0 and 2.
        if (lowest >= 0)
            channels.clearBit (index > lowest ? lowest : channels.getHighestBit());
    }
    channels.setBit (index, true);
}

void AudioChannelsList::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    auto config = setup.manager->getAudioDeviceSetup();
    auto& original = kind == inputChannels ? config.inputChannels : config.outputChannels;
    const int minimum = kind == inputChannels ? setup.minNumInputChannels : setup.minNumOutputChannels;
    const int maximum = kind == inputChannels ? setup.maxNumInputChannels : setup.maxNumOutputChannels;

    if (setup.useStereoPairs)
    {
        // Channel bits are folded into pair bits, switched, and unfolded again, with the limits
        // halved to match. Unfolding sets both channels of each set pair, so a pair that was half
        // on comes back fully on.
        juce::BigInteger pairs;
        for (int i = 0; i < 256; i += 2)
            pairs.setBit (i / 2, original[i] || original[i + 1]);
        flipBit (pairs, row, minimum / 2, maximum / 2);
        for (int i = 0; i < 256; ++i)
            original.setBit (i, pairs[i / 2]);
    }
    else
    {
        flipBit (original, row, minimum, maximum);
    }

    // While the default flag is set, JUCE replaces the channel bits with its own choice.
    if (kind == inputChannels)
        config.useDefaultInputChannels = false;
    else
        config.useDefaultOutputChannels = false;
    setup.manager->setAudioDeviceSetup (config, true);
}
