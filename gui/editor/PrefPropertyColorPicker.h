// A preferences row whose control is a colour button; the tab opens the colour selector on a
// click and writes the colour itself. Message thread only.
#pragma once

#include "gui/editor/PrefPropertyBase.h"
#include "gui/kit/ColorButton.h"

class InfoLabel;

class PrefPropertyColorPicker final : public PrefPropertyBase
{
public:
    PrefPropertyColorPicker (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, float labelShare);

    void refreshFromValue() override {}

    ColorButton control;

private:
    void layoutControl (juce::Rectangle<int> controlArea) override;
};
