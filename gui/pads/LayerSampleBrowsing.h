// Browsing the active layer's sample folder (previous, next, reload, random sample; unreadable
// files are skipped, ten at most), stepping through the slices of a layer cut from a loop, and the
// SLICE button's crop to the markers. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PadLayerComp;

class LayerSampleBrowsing final
{
public:
    explicit LayerSampleBrowsing (PadLayerComp& owner) : page (owner) {}

    void loadSiblingSample (int kind, bool retry);
    void stepSlice (bool next);
    void makeSliceFromMarkers();

    // The audio files of a folder in the order sample browsing walks them (by name, case
    // insensitive) and the index browsing moves to: kind 0 previous, 1 next, 2 reload, 3 random
    // (random never the current one); -1 when there is nothing to move to.
    static int siblingIndex (int kind, int current, int count, juce::Random& random);

private:
    PadLayerComp& page;

    JUCE_DECLARE_NON_COPYABLE (LayerSampleBrowsing)
};
