// A window's bounds constrainer that asks another constrainer (the editor's) about the part of
// the window inside a border (the native frame and the window's own decoration), so a drag of
// the window's edge gives the editor only sizes it accepts and the window is not resized twice.
// The stretched edges move; the opposite edges stay where they were. Without a wrapped
// constrainer it behaves as a plain juce::ComponentBoundsConstrainer. (JUCE 8 names this
// juce::BorderedComponentBoundsConstrainer; JUCE 7.0.5 lacks it.) Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

class BorderedBoundsConstrainer : public ComponentBoundsConstrainer
{
public:
    virtual ComponentBoundsConstrainer* getWrappedConstrainer() const = 0;
    virtual BorderSize<int> getAdditionalBorder() const = 0;

    void checkBounds (Rectangle<int>& bounds,
                      const Rectangle<int>& previousBounds,
                      const Rectangle<int>& limits,
                      bool isStretchingTop,
                      bool isStretchingLeft,
                      bool isStretchingBottom,
                      bool isStretchingRight) override;
};

} // namespace juce
