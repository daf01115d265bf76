// A thin line that divides two areas of a panel: drawn along the longer side of its bounds,
// centred, as long as its length share of that side and as thick as asked, in the label text
// colour at alpha 0.2. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DividerLine final : public juce::Component
{
public:
    DividerLine (float lengthShare, int thickness);

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;

    // The line's rectangle inside the bounds.
    juce::Rectangle<int> getLineBounds() const;

private:
    const float lengthShare;
    const int thickness;
    juce::Colour colour;
};
