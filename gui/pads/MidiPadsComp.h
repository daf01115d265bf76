// Pad grid: a panel of the editor that still shows only its name while its controls are
// being built. Message thread only; no timers.
#pragma once

#include "gui/kit/PlaceholderComp.h"

class InfoLabel;

class MidiPadsComp final : public PlaceholderComp
{
public:
    MidiPadsComp (RimbaltoAudioProcessor& processor, InfoLabel&)
        : PlaceholderComp (processor, "Pad grid") {}
    // Moves the active pad to the neighbour in the arrow's direction (real grid: later).
    void selectNeighbourPad (const juce::KeyPress&) {}
};
