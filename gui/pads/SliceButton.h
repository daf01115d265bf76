// The layer page's "SLICE" button: lit (outline and text in its on colour) while the active
// layer is a slice of a longer file (component property "IsSlice", set by the page at every
// re-bind). Message thread only; no timers.
#pragma once

#include "gui/kit/TextButton.h"

class SliceButton final : public TextButton
{
public:
    SliceButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool isSlice() const    { return (bool) getProperties().getWithDefault ("IsSlice", false); }
};
