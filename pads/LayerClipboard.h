// Copy and paste of pad layers (the layer menu of the layer page, the pad menu of the pad grid).
// A copy takes fresh copies of the selected layers of a pad, or of its active layer, each owning
// its audio, state tree, parameters and envelope; they stay on the clipboard until the next copy,
// so one copy can be pasted any number of times, onto any pad. A single copied layer pasted onto
// a layer replaces it with a full copy (sample and every setting); a paste as new layers appends
// every copy while the pad has room. A busy pad refuses both ("Another action already
// in progress"), a locked pad refuses a paste ("The Pad is locked!"); a refusal changes nothing.
// Threads: message thread only. Owned by the pad manager, so the copies never outlive the pads'
// processor.
#pragma once

#include <memory>
#include <vector>

#include "layers/LayerProcessor.h"

class PadsManager;
class Settings;

class LayerClipboard
{
public:
    LayerClipboard (PadsManager& manager, Settings& settings);

    // False (and the clipboard unchanged) when the pad does not exist, has no layer, or is busy.
    bool copyLayers (int padIndex);
    // targetLayer 0 or more: the one copied layer replaces that layer (refused when the clipboard
    // holds several); -1: every copy becomes a new layer. False when nothing was pasted.
    bool pasteLayers (int padIndex, int targetLayer);
    bool canReplaceLayer() const noexcept   { return copies.size() == 1; }

    bool isEmpty() const noexcept   { return copies.empty(); }
    int size() const noexcept       { return (int) copies.size(); }
    void clear()                    { copies.clear(); }

private:
    PadsManager& manager;
    Settings& settings;
    std::vector<std::unique_ptr<LayerProcessor>> copies;

    JUCE_DECLARE_NON_COPYABLE (LayerClipboard)
};
