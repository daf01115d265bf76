// The mixer strips' volume fader: a vertical (or horizontal) track with the value path in the
// control colour, a mark at 0 dB and a three-part thumb. It keeps the grab offset from the thumb
// while dragged and shows no text box. Message thread only; no timers.
#pragma once

#include "gui/kit/SliderBase.h"

class MixerSlider final : public SliderBase
{
public:
    MixerSlider (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const juce::String& name,
                 const char* paramKey, int controlType);

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    const juce::String& getDisplayName() const noexcept { return displayName; }

private:
    juce::String displayName;
};
