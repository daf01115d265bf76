// A rotary knob: the skin's knob picture (resampled once per size or source change) with a
// needle and a value arc as the skin asks, or a vector knob (track and value arc). With the
// property "bidirectSlider" the arc grows from the top centre either way. Clicks count only
// inside the round face. Message thread only; no timers.
#pragma once

#include "gui/kit/SliderBase.h"

class Knob : public SliderBase
{
public:
    Knob (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const juce::String& displayName,
          const char* paramKey, int controlType, bool useImage);

    // Only for picture knobs: the image (the skin's knobMainImage when it holds none).
    void setSkinImages (const juce::Image& image);

    void drawSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                     float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    bool hitTest (int x, int y) override;

    const juce::String& getDisplayName() const noexcept { return displayName; }
    bool usesImage() const noexcept { return useImage; }

private:
    void drawValueArc (juce::Graphics& g, float cx, float cy, float arcRadius, float thickness,
                       float sliderPos, float startAngle, float endAngle);

    juce::String displayName;
    bool imageDirty = true;
    bool useImage = false;
    juce::Image scaledImage;
    juce::Image sourceImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
