// One of the sixteen pattern buttons of the sequencer header: its number, outlined in the accent
// colour when the pattern holds notes, filled when it is the active pattern. It never toggles by
// itself: presses go to the header, and its state follows "guiActivePattern".
// Message thread only; no timers.
#pragma once

#include "gui/kit/TextButton.h"

class PatternToggleButton final : public TextButton
{
public:
    PatternToggleButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const juce::String& text, int index);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void paintButton (juce::Graphics&, bool over, bool down) override;

    const int index;
};
