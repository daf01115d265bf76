// The layer page's stretch ratio field: a text slider on the active layer's "StretchRatio" whose
// wheel moves the ratio in the slider's plain steps and scales them only while SHIFT is held (by
// the wheel factor the page gives it), where the other text sliders always scale theirs.
// Message thread only; no timers.
#pragma once

#include "gui/kit/TextSlider.h"

class StretchRatioSlider final : public TextSlider
{
public:
    using TextSlider::TextSlider;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
};
