// A button that shows a colour: filled with it, outlined in the text colour (in the colour
// itself brightened or darkened when hovered or on), with the kit's button text on top. Used by
// the preferences' default pad colour, the pad controls and the sequencer row editor; the owner
// opens the colour selector on a click. Message thread only; no timers.
#pragma once

#include "gui/kit/TextButton.h"

class ColorButton : public TextButton
{
public:
    ColorButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const juce::String& buttonText);

    // Stores the colour and makes it the button's fill, off and on.
    void setAccentColour (juce::Colour newColour) override;
    juce::Colour getColour() const noexcept { return colour; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Colour colour { 0x00000000 };
};
