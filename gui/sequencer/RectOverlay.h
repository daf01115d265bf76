// A thin frame in the pad colour around the active pad's row. Mode 1 widens the outline
// sideways so only its top and bottom edges fall inside the row; mode 2 widens it up and down;
// other non-zero modes on every side; 0 draws nothing. Ignores the mouse. Paint only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RectOverlay final : public juce::Component
{
public:
    RectOverlay() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        if (mode == 0)
            return;
        auto area = getLocalBounds().toFloat();
        area = mode == 1 ? area.expanded (2.0f, 0.0f) : mode == 2 ? area.expanded (0.0f, 2.0f) : area.expanded (2.0f);
        g.setColour (colour);
        g.drawRect (area, thickness);
    }

    juce::Colour colour;
    float thickness = 0.25f;
    int mode = 1;
};
