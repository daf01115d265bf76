// The connector line of the sends page: it rises from the active bus strip and runs right
// towards the "BUS FX" title. Message thread only; no timers.
#pragma once

#include "gui/kit/SkinManager.h"

class BusArrow final : public juce::Component
{
public:
    explicit BusArrow (SkinManager& skinManager) : skins (skinManager) { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        const float w = (float) getWidth(), h = (float) getHeight();
        const float d = juce::jmax (0.1f * h, 1.0f);
        juce::Path path;
        path.startNewSubPath (d * 0.5f, h);
        path.lineTo (d * 0.5f, h * 0.5f);
        path.lineTo (juce::jmax (d * 0.5f, w - 2.0f * d), h * 0.5f);
        g.setColour (skins.getCurrentSkin().mainText);
        g.strokePath (path, juce::PathStrokeType (d, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
    }

private:
    SkinManager& skins;
};
