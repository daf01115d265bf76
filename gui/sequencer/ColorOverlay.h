// A see-through tint over a whole sequencer row (the row under the mouse pointer). Paint only;
// message thread; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ColorOverlay final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (colour.withAlpha (alpha)); }

    juce::Colour colour { 0 };
    float alpha = 0.05f;
};
