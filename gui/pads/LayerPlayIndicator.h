// The thin bar over a layer button, shown in the page's accent colour while the layer sounds.
// The layer page polls the layers and shows or hides it; presses fall through to the page.
// Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class LayerPlayIndicator final : public juce::Component
{
public:
    LayerPlayIndicator() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        const float h = (float) getHeight();
        g.setColour (colour);
        g.fillRect (0.5f * h, 0.15f * h, juce::jmax (0.0f, (float) getWidth() - h), juce::jmax (0.0f, h - 0.3f * h));
    }

    juce::Colour colour { juce::Colours::transparentBlack };
};
