// One layer's velocity range on the layer page's velocity view: a vertical two-thumb slider whose
// lower thumb is "VelocityMin" and upper thumb "VelocityMax" (fractions of the MIDI velocity
// scale). Draws a faint track and the range as a solid bar; a right press does nothing (no learn
// menu). The info line reads "min - max" in MIDI velocities. Message thread only; no timers.
#pragma once

#include "gui/kit/SliderBase.h"

class VelocityRangeSlider final : public SliderBase
{
public:
    VelocityRangeSlider (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel);

    void mouseDown (const juce::MouseEvent& e) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    ControlInfo& getControlInfo() override;
    void setFillColour (juce::Colour colour) override;

    // "0 - 127" for a full range.
    static juce::String rangeText (double minimum, double maximum);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityRangeSlider)
};
