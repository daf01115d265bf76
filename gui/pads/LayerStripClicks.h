// The layer strip's clicks: a press on a layer button chooses the active layer, edits the layer
// multi-selection (CTRL toggles, CTRL + right selects all), SHIFT + left/right toggles Mute/Solo,
// the middle button deletes, the right button opens the layer menu, a plain click may preview; a
// drag of more than 4 pixels starts the "Lay" drag that swaps (ALT: copies) layers or drops them
// on pads. The layer buttons hand their mouse events to the page, which hands them here.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PadLayerComp;

class LayerStripClicks final
{
public:
    explicit LayerStripClicks (PadLayerComp& owner) : page (owner) {}

    void mouseDown (const juce::MouseEvent& e);
    void mouseDrag (const juce::MouseEvent& e);
    void mouseUp (const juce::MouseEvent& e);
    void clearLayerMultiSelection (bool force);

private:
    void handleLayerButtonClick (const juce::MouseEvent& e);

    PadLayerComp& page;

    JUCE_DECLARE_NON_COPYABLE (LayerStripClicks)
};
