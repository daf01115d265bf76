// One vertical bar of the step-value sliders: the value of one step in the chosen lane, drawn
// from the bottom (velocity, probability, repeats) or from the centre (the signed lanes). It
// edits nothing itself: SeqEditorSlidersComp listens to its mouse ("SqS") and draws across bars.
// Message thread only; no timers.
#pragma once

#include "gui/kit/SliderBase.h"

class SeqEditorSlider final : public SliderBase
{
public:
    SeqEditorSlider (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel);

    void mouseMove (const juce::MouseEvent&) override       {}
    void mouseDown (const juce::MouseEvent&) override       {}
    void mouseDrag (const juce::MouseEvent&) override       {}
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    ControlInfo& getControlInfo() override                  { return info; }
    void setFillColour (juce::Colour colour) override;

    int step = -1;
};
