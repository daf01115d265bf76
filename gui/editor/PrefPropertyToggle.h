// A preferences row whose control is an on/off button; the value is a bool. Message thread only.
#pragma once

#include "gui/editor/PrefPropertyBase.h"
#include "gui/kit/TextButton.h"

class InfoLabel;

class PrefPropertyToggle final : public PrefPropertyBase
{
public:
    PrefPropertyToggle (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, float labelShare);

    void refreshFromValue() override;

    TextButton control;

private:
    void layoutControl (juce::Rectangle<int> controlArea) override;
};
