// The busy indicator laid over a page's waveform while a sample loads or is processed: five small
// squares, each filled or outlined at random, changing about six times a second.
// Timer: 5 ms while visible (a new picture every 31st tick). Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>

class ProgressAnimation final : public juce::Component,
                                public TickTimer
{
public:
    static constexpr int intervalMs = 5;
    static constexpr int ticksPerPicture = 31;

    explicit ProgressAnimation (int style);

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // The five dot rectangles for a component of this size (style 3).
    static std::array<juce::Rectangle<float>, 5> dotRectangles (juce::Rectangle<int> bounds);

    int getTickCount() const noexcept   { return tickCount; }

    juce::Colour dotColour;

private:
    int style = 3;
    int tickCount = 0;
};
