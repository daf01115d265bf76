// The velocity-curve editor (preferences, pad velocity editor): a field that draws the curve
// its value (-1 … 1) gives and is dragged up and down in velocity mode; double-click or
// CTRL-click returns to the straight line. Disabled, it says the pad uses the global curve.
// The info line follows the value while dragging. No right-click menu.
// Message thread only; no timers.
#pragma once

#include "gui/kit/SliderBase.h"

class VelocityLookupTable;

class SlopeSlider : public SliderBase
{
public:
    // Owners pass sensitivity 0.5; the curve may be null (nothing drawn but the fill).
    SlopeSlider (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const char* paramKey, int controlType,
                 VelocityLookupTable* curve, double sensitivity);

    void drawSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                     float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    void setCurve (VelocityLookupTable* newCurve) { curve = newCurve; repaint(); }

private:
    VelocityLookupTable* curve = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlopeSlider)
};
