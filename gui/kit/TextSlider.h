// A number dragged up and down and typed in (the sequencer's and preferences' value fields): a
// vertical bar slider whose text box fills it, always in velocity mode. A click edits the text,
// CTRL-click resets, the wheel moves in small steps (smaller with SHIFT). No right-click menu.
// A typed text that does not read as a number changes nothing. Message thread only; no timers.
#pragma once

#include "gui/kit/SliderBase.h"

class TextSlider : public SliderBase
{
public:
    // Owners use sensitivities 0.75, 1.0 and 0.1.
    TextSlider (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const char* paramKey, int controlType,
                double sensitivity);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // The parameter's own reading when attached; else the number in the text ("+1.5 dB" is
    // 1.5). A text without a number (other than the value words the slider shows) gives the
    // current value, so it changes nothing.
    double getValueFromText (const juce::String& text) override;

    void setFillColour (juce::Colour colour) override;
};
