// The source of a slice drag ("Sli"): the dragged slices, one or every slice from the clicked one
// (at most 64). The slice editor fills it when a drag starts; pad targets read the slices.
// Message thread only; it paints nothing (the drag shows its own image).
#pragma once

#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>
#include "slicer/SliceInfo.h"

class SliceDragComp final : public juce::Component
{
public:
    static constexpr int maxSlices = 64;

    SliceDragComp() { setInterceptsMouseClicks (false, false); }

    std::vector<SliceInfo> slices;
};
