#pragma once

#include "SliceInfo.h"

#include <vector>

// What the slicer needs of the pads to lay slices out: the pad engine implements it and hands
// it to SlicerProcessor::setPadTarget. Message thread only.
class SlicePadTarget
{
public:
    virtual ~SlicePadTarget() = default;

    // Number of selected pads; with none selected the active pad is selected first.
    virtual int countSelectedPadsSelectingActive (int activePad) = 0;
    // Number of pads without layers.
    virtual int countEmptyPads() = 0;
    // Puts the slices on pads by the fill way (0 from the active pad upward, 1 selected pads,
    // 2 empty pads, 3 as layers of the active pad); fills each record's target pad.
    virtual void slicesToPads (const std::vector<SliceInfo>& slices, int fillWay) = 0;
};
