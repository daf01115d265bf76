// A thin vertical line over a waveform (a slice boundary or a tempo grid line), shortened at both
// ends by its inset; strong lines are wider and more opaque. Takes no clicks.
// Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavi
{

class MarkerLine final : public juce::Component
{
public:
    explicit MarkerLine (juce::Colour colour);

    void paint (juce::Graphics&) override;
    void setColour (juce::Colour newColour)     { colour = newColour; repaint(); }
    juce::Colour getColour() const noexcept     { return colour; }

    bool strong = false;
    float inset = 0.02f;

private:
    juce::Colour colour;
};

} // namespace tavi
