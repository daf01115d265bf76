// A plain fill in a colour its owner sets (gaps between panels). Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FillerComp : public juce::Component
{
public:
    explicit FillerComp (juce::Colour colour = juce::Colours::transparentBlack) : fillColour (colour) {}

    void setFillColour (juce::Colour colour) { fillColour = colour; repaint(); }
    juce::Colour getFillColour() const noexcept { return fillColour; }

    void paint (juce::Graphics& g) override { g.fillAll (fillColour); }

private:
    juce::Colour fillColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FillerComp)
};
