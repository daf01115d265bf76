// A title of a dual section header: text only (the header's shading shows through), aligned to
// the outer edge of its half ("IsLeft"), dimmed while it is not the selected title.
// Message thread only; no timers.
#pragma once

#include "gui/kit/TextButton.h"

class SectionTitleButton final : public TextButton
{
public:
    SectionTitleButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel);

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
