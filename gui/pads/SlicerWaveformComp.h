// The slicer's loop drawn from the slicer's level cache in the accent colour, or "DROP LOOP HERE"
// while no loop is loaded. Takes no clicks (presses reach the slice editor). Message thread only.
#pragma once

#include "gui/pads/WaveformComp.h"

class SlicerProcessor;

class SlicerWaveformComp final : public WaveformComp
{
public:
    SlicerWaveformComp (RimbaltoAudioProcessor& processor, juce::ValueTree groupTree);

    void paint (juce::Graphics&) override;

private:
    juce::ValueTree appState;
    SlicerProcessor& slicer;
};
