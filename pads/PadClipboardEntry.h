// One snapshot of one pad on the pad clipboard: its parameter values ("PadsParams"), a copy of
// its "Pad" tree with the equaliser state written into it, its layers (fresh copies, owned by
// the entry until a paste takes them) and its four note-side values. A cut remembers the pad it
// was taken from: that pad keeps its content until a paste of this entry has succeeded.
// Threads: message thread only (filled by PadController::writeClipboardTree, emptied by
// PadController::readClipboardTree, owned by PadsManager::clipboard).
#pragma once

#include <memory>
#include <vector>
#include <juce_data_structures/juce_data_structures.h>

#include "core/StateIds.h"
#include "layers/LayerProcessor.h"

class PadController;

struct PadClipboardEntry
{
    juce::ValueTree parameters { StateIds::PadsParams };
    juce::ValueTree padTree { StateIds::Pad };
    std::vector<std::unique_ptr<LayerProcessor>> layers;

    float velocity = 0.0f;
    int roundRobinPosition = 0;
    int lastRandomLayer = 0;
    int flashCountdown = 0;

    // The pad a cut was taken from; it is cleared only after this entry has been pasted.
    // Null for a copy. Pads live as long as the pad manager, which owns the clipboard.
    PadController* cutSource = nullptr;
    // The source's layer objects at the time of the cut: when the source has changed since (new
    // sounds loaded onto it), it is not cleared by the paste.
    std::vector<const LayerProcessor*> cutSourceLayers;

    JUCE_LEAK_DETECTOR (PadClipboardEntry)
};
