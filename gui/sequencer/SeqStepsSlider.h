// The number at a sequencer row's right end: how many steps the row plays before it loops
// (1 .. the pattern length; the pattern length stores "whole pattern"). Dragged, wheeled or
// typed; only the digits of a typed text count. Message thread only; no timers.
#pragma once

#include "gui/kit/TextSlider.h"

class SeqStepsSlider final : public TextSlider
{
public:
    SeqStepsSlider (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel);

    double getValueFromText (const juce::String& text) override;
};
