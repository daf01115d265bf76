// The source of a slice drag ("Sli"): the dragged slices, one or every slice from the clicked one
// (at most 64). A hidden child of the slice editor that moves to the pointer when a drag starts;
// the pad grid and the pad group buttons read `slices` from it when the drag is dropped.
// Message thread only; it paints nothing (the drag shows its own image).
#pragma once

#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>
#include "slicer/SliceInfo.h"

class SliceDragComp final : public juce::Component
{
public:
    static constexpr int maxSlices = 64;
    static constexpr const char* description = "Sli";

    SliceDragComp() { setInterceptsMouseClicks (false, false); }

    std::vector<SliceInfo> slices;
};
