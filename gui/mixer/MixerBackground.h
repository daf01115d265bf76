// The plain background behind the bus strips: the skin's tab colour; clicks go through it.
// Message thread only; no timers.
#pragma once

#include "gui/kit/SkinManager.h"

class MixerBackground final : public juce::Component
{
public:
    explicit MixerBackground (SkinManager& skinManager) : skins (skinManager) { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics& g) override { g.fillAll (skins.getCurrentSkin().tabBackground); }

private:
    SkinManager& skins;
};
