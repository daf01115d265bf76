// A soft shadow line: black fading from half to 5 % opacity downwards, under tab bars and the
// header. It never takes mouse clicks. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GradientLine : public juce::Component
{
public:
    GradientLine();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void updateGradient();

    juce::ColourGradient gradient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GradientLine)
};
