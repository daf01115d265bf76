/*
 * Paints the active layer's waveform, or a hint when there is none.
 */
#include "gui/pads/LayerWaveformComp.h"

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"

LayerWaveformComp::LayerWaveformComp (RimbaltoAudioProcessor& p, juce::ValueTree groupTree)
    : WaveformComp (p, groupTree), appState (p.getAppState()), prefTree (p.getPrefTree())
{
    // Presses pass through to whatever lies behind.
    setInterceptsMouseClicks (false, false);
}

void LayerWaveformComp::paint (juce::Graphics& g)
{
    // Nothing is drawn during a kit load, not even the hint.
    if ((bool) appState.getProperty (StateIds::stateKitLoading, false))
        return;

    if (layer == nullptr)
    {
        // The hint scales with the interface font: 14 gives 26.6.
        drawCentredText (g, getLocalBounds(), "DROP SAMPLE HERE",
                         1.9f * (float) appState.getProperty (StateIds::guiFontHight, 14.0f));
        return;
    }

    auto colour = skinManager.getCurrentSkin().mainColor;
    // If the active pad can't be found, the skin's colour stays.
    if ((bool) prefTree.getProperty (StateIds::ApplyPadColorToControls, false))
        if (auto* pad = processor.padsManager.getPad ((int) appState.getProperty (StateIds::guiActivePad, 0)))
            colour = pad->getColour();
    drawWaveform (g, getLocalBounds(), layer->getWaveform(), colour, layer->getChannelsMode());
}
