// A preferences row whose control is a plain button showing a folder or program name; the tab
// opens the chooser on a click and writes the path itself. Message thread only.
#pragma once

#include "gui/editor/PrefPropertyBase.h"
#include "gui/kit/TextButton.h"

class InfoLabel;

class PrefPropertyButton final : public PrefPropertyBase
{
public:
    PrefPropertyButton (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, float labelShare);

    void refreshFromValue() override {}

    // The button shows the last element of the path when it exists, else "-".
    void showPath (const juce::String& path);

    TextButton control;

private:
    void layoutControl (juce::Rectangle<int> controlArea) override   { control.setBounds (controlArea); }
};
