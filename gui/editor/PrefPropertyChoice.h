// A preferences row whose control is a combo box of fixed items; the value is the index of the
// chosen item (0 for the first). Message thread only.
#pragma once

#include "gui/editor/PrefPropertyBase.h"
#include "gui/kit/ComboBoxNormal.h"

class InfoLabel;

class PrefPropertyChoice final : public PrefPropertyBase
{
public:
    PrefPropertyChoice (RimbaltoAudioProcessor& processor, const juce::StringArray& items, InfoLabel& infoLabel,
                        float labelShare);

    void refreshFromValue() override;

    ComboBoxNormal control;

private:
    void layoutControl (juce::Rectangle<int> controlArea) override   { control.setBounds (controlArea); }
};
