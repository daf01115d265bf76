// The shading over the steps a row (or the step-value sliders) does not play because the row has
// its own shorter length, with a bar at its left edge where the row loops. Ignores the mouse, so
// the cells below stay editable. Paint only; message thread; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class InactiveStepsOverlay final : public juce::Component
{
public:
    InactiveStepsOverlay() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        g.setColour (fillColour.withAlpha (alpha));
        g.fillRect (1, 0, juce::jmax (0, getWidth() - 2), getHeight());
        if (barWidth > 0)
        {
            g.setColour (barColour);
            g.fillRect (1, 0, barWidth, getHeight());
        }
    }

    // Brighter by 0.3 on a light skin, darker by 0.8 on a dark one, with a bar in the contrast colour.
    void setColours (juce::Colour background, bool lightSkin)
    {
        fillColour = lightSkin ? background.brighter (0.3f) : background.darker (0.8f);
        barColour = lightSkin ? juce::Colours::black : juce::Colours::white;
        alpha = 0.9f;
        barWidth = 3;
    }

    juce::Colour fillColour, barColour;
    float alpha = 0.05f;
    int barWidth = 0;
};
