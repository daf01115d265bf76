// A panel whose real contents are still being built: it shows its own name in the skin's
// colours so the page around it can be laid out, reached and reviewed. Message thread only;
// no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;

class PlaceholderComp : public juce::Component
{
public:
    PlaceholderComp (RimbaltoAudioProcessor& processor, const juce::String& title);

    void paint (juce::Graphics& g) override;

protected:
    RimbaltoAudioProcessor& processor;
};
