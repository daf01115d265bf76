// The thin bar under a layer button: shown in the skin's solo colour for a soloed layer, in its
// mute colour for a muted one (or one silenced by another layer's solo). The layer page sets
// its colour and visibility. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MuteSoloIndicator final : public juce::Component
{
public:
    MuteSoloIndicator() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        const float w = (float) getWidth();
        g.setColour (colour);
        g.fillRect (0.3f * w, 0.0f, w - 0.6f * w, (float) getHeight());
    }

    juce::Colour colour { juce::Colours::transparentBlack };
};
