// The rubber band of a right-button lasso over the pad grid: a translucent box in the
// look-and-feel's "on" colour with a thin outline. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SelectionBoxComponent final : public juce::Component
{
public:
    SelectionBoxComponent() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::TextButton::buttonOnColourId).withAlpha (0.3f));
        g.setColour (findColour (juce::TextButton::textColourOnId));
        g.drawRect (getLocalBounds(), 1);
    }
};
