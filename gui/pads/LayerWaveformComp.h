// The waveform view of the layer waveform editor: the active layer's level cache over the shared
// visible range in the accent colour ("mainColor", or the pad's colour with
// "ApplyPadColorToControls"), by the layer's channel mode; "DROP SAMPLE HERE" without a layer.
// Repaints when its layer's cache has loaded. Message thread only; no timers.
#pragma once

#include "gui/pads/WaveformComp.h"

class LayerProcessor;

class LayerWaveformComp final : public WaveformComp,
                                public juce::ChangeListener
{
public:
    LayerWaveformComp (RimbaltoAudioProcessor& processor, juce::ValueTree groupTree);

    void setLayer (LayerProcessor* newLayer) noexcept { layer = newLayer; }
    LayerProcessor* getLayer() const noexcept         { return layer; }

    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

private:
    juce::ValueTree appState, prefTree;
    LayerProcessor* layer = nullptr;
};
