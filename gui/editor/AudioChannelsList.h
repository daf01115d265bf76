// The device dialog's list of active input or output channels (or stereo pairs of them): a tick
// box per row; a click on the tick, a double click or the return key switches the channel within
// the set-up's minimum and maximum. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/editor/AudioDeviceSetupDetails.h"

class AudioChannelsList final : public juce::ListBox,
                                private juce::ListBoxModel
{
public:
    enum Kind { inputChannels = 0, outputChannels = 1 };

    AudioChannelsList (const AudioDeviceSetupDetails& setup, Kind kind, const juce::String& emptyText);

    void refresh();
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override   { flipEnablement (row); }
    void returnKeyPressed (int row) override                                    { flipEnablement (row); }
    void paint (juce::Graphics& g) override;

    void flipEnablement (int row);
    const juce::StringArray& getItems() const noexcept   { return items; }

    // "Input 1" and "Input 2" read "Input 1 + 2"; the shared start is cut back to a space, so
    // "input 11" and "input 12" read "input 11 + 12".
    static juce::String getNameForChannelPair (const juce::String& first, const juce::String& second);
    // Switches one channel: a set one only while more than min are set; an unset one, when max
    // are set already, first clears the lowest set channel (or the highest, when it lies above).
    static void flipBit (juce::BigInteger& channels, int index, int minNumber, int maxNumber);

private:
    const AudioDeviceSetupDetails setup;
    const Kind kind;
    const juce::String emptyText;
    juce::StringArray items;
};
