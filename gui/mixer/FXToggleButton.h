// A chooser button of the pad FX panel: which effect section the 32-pad layouts show. Its
// "isSectionOn" property marks, in outline and text, that the section is switched on for the
// active pad. Message thread only; no timers.
#pragma once

#include "gui/kit/TextButton.h"

class FXToggleButton final : public TextButton
{
public:
    FXToggleButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, SkinManager& skins);

    bool isSectionOn() const    { return (bool) getProperties().getWithDefault ("isSectionOn", false); }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    void drawBackground (juce::Graphics& g, juce::Colour colour);
    void drawLabel (juce::Graphics& g);

    SkinManager& skins;
};
