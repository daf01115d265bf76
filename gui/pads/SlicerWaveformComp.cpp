/*
 * Paints the cached waveform of the loaded loop in the skin's main colour, or, while the slicer
 * has no sound, a centred hint at 1.9 times the interface font height kept in the app state.
 */
#include "gui/pads/SlicerWaveformComp.h"

#include "core/RimbaltoAudioProcessor.h"

SlicerWaveformComp::SlicerWaveformComp (RimbaltoAudioProcessor& p, juce::ValueTree groupTree)
    : WaveformComp (p, std::move (groupTree)), appState (p.getAppState()), slicer (p.slicerProcessor)
{
}

void SlicerWaveformComp::paint (juce::Graphics& g)
{
    if (slicer.getSlicerSound() != nullptr)
    {
        drawWaveform (g, getLocalBounds(), slicer.waveform, skinManager.getCurrentSkin().mainColor, 0);
        return;
    }

    const float fontHeight = (float) appState.getProperty (StateIds::guiFontHight, 0.0f);
    drawCentredText (g, getLocalBounds(), "DROP LOOP HERE", fontHeight * 1.9f);
}
