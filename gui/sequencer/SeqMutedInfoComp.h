// The banner over the step-value sliders while MIDI note 11 holds the sequencer output muted.
// Ignores the mouse so the sliders under it stay usable. Paint only; message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/TLookAndFeel.h"

class SeqMutedInfoComp final : public juce::Component
{
public:
    explicit SeqMutedInfoComp (TLookAndFeel& lookAndFeel) : tlf (lookAndFeel) { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId).withAlpha (0.9f));
        g.setColour (tlf.getSkin().muteColor);
        g.setFont (tlf.getCustomFont (2.0f));
        g.drawFittedText ("Sequencer Output Muted (MIDI Note 11)", getLocalBounds(), juce::Justification::centred, 1);
    }

private:
    TLookAndFeel& tlf;
};
