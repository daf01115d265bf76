// The caption under a knob: centred text in the colour of the slider text boxes, following the
// skin. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;

class KnobLabel : public juce::Label
{
public:
    KnobLabel (RimbaltoAudioProcessor& processor, const juce::String& text);
    ~KnobLabel() override;

    void lookAndFeelChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobLabel)
};
