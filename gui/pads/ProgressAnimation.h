// The busy indicator laid over a page's waveform while a sample loads or is processed: five small
// squares, each filled or outlined at random, changing about six times a second.
// Timer: 5 ms while visible, a new picture every 31st step of 5 ms. The timer runs on the shared
// tick, which comes every frame (20 ms) or later, so each call counts the 5 ms steps that have
// passed since the last: the pictures change at the same pace whatever the tick.
// Message thread only.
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

    int getTickCount() const noexcept     { return tickCount; }
    int getPictureCount() const noexcept  { return pictureCount; }

    juce::Colour dotColour;

private:
    int style = 3;
    int tickCount = 0;                  // 5 ms steps into the current picture
    int pictureCount = 0;               // pictures shown since construction
    double lastStepMs = 0.0;            // the shared clock's time of the last step counted
};
