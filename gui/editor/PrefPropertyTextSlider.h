// A preferences row whose control is a number field dragged, wheeled or typed; the value is a
// double. The tab sets the range and, for times, the text conversion. Message thread only.
#pragma once

#include "gui/editor/PrefPropertyBase.h"
#include "gui/kit/TextSlider.h"

class InfoLabel;

class PrefPropertyTextSlider final : public PrefPropertyBase
{
public:
    PrefPropertyTextSlider (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, float labelShare);

    void refreshFromValue() override;
    void lookAndFeelChanged() override;

    TextSlider control;

private:
    void layoutControl (juce::Rectangle<int> controlArea) override;
};
