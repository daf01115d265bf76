// The source of a pad drag ("Pad"): the pads being moved, and whether the drag moves (swap) or
// copies. A hidden child of the pad grid; the pointer carries a picture of the pad instead.
// Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SkinManager;

class PadDragComp final : public juce::Component
{
public:
    explicit PadDragComp (SkinManager& skins);

    void paint (juce::Graphics& g) override;

    juce::BigInteger draggedPads;
    bool isSwap = true;

private:
    SkinManager& skins;
};
