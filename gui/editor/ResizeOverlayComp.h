// Covers the editor while its size changes: shows the new size as "N%" until the children are
// laid out again, 250 ms after the last change. Opaque and always on top. Message thread only;
// no timers (the settings' timer asks for the relayout).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ResizeOverlayComp final : public juce::Component
{
public:
    explicit ResizeOverlayComp (juce::ValueTree appState);

    void paint (juce::Graphics& g) override;

private:
    juce::ValueTree appState;
};
