// The layer page's binding: points every control of the page at the active pad and its active
// layer (attachments, combo indices, the beat number, the layer mixer's slots), enables and shows
// the controls by what the layer holds, fills the sample texts, lights the layer strip's buttons
// and mute/solo indicators and gives the controls the accent colour. Nothing here copies to
// selected layers or pads: the page's re-binding guard is up while it runs. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class LayerProcessor;
class PadLayerComp;

class LayerPageBinding final
{
public:
    explicit LayerPageBinding (PadLayerComp& owner) : page (owner) {}

    void attachToActivePad (bool force);
    void attachToActiveLayer();
    void updateControlsForSound();
    void updatePitchEnvelopeControls();
    void updateStretchControls();
    void updateSliceButtonEnablement();
    void updateSampleInfo();
    void updateLayerButtons();
    void updateMuteSoloIndicators();
    void applyPadColorToControls (bool force);
    void updateSliceButton (juce::Colour colour, bool force);
    juce::Colour accentColour() const;

    // True when the layer's parameter key is switched on (rounds to 1).
    static bool isParameterOn (LayerProcessor* layer, const char* key);

private:
    void attachLayerParameters();

    PadLayerComp& page;

    JUCE_DECLARE_NON_COPYABLE (LayerPageBinding)
};
