// An icon button that starts drags on behalf of its owner: its left-button mouse-down and every
// mouse-up go to the parent's mouseDown and mouseUp with the same event, so the parent (the pad
// strip, the sequencer header) can render and drag a file out. Message thread only; no timers.
#pragma once

#include "gui/kit/SvgButton.h"

class SvgDraggableButton final : public SvgButton
{
public:
    using SvgButton::SvgButton;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
};
