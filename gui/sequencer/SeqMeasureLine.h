// The strip of numbered beat blocks above a step grid, one block per step of the current
// pattern, numbered every four steps, the playing step lit. Message thread only; no timers (the
// page's timer calls setCurrentStep).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;

class SeqMeasureLine final : public juce::Component
{
public:
    explicit SeqMeasureLine (RimbaltoAudioProcessor& processor);

    void resized() override;
    // Lights the block of a step (0 while the sequencer is stopped); repaints only what changed.
    void setCurrentStep (int step);
    // New blocks for the current pattern's length.
    void rebuildBeatBlocks();
    int getNumBlocks() const noexcept { return blocks.size(); }
    int getCurrentStep() const noexcept { return currentStep; }

    class BeatBlock final : public juce::Component
    {
    public:
        BeatBlock (RimbaltoAudioProcessor& processor, juce::String label);
        void paint (juce::Graphics&) override;
        bool playing = false;
    private:
        RimbaltoAudioProcessor& processor;
        juce::String label;
    };

private:
    RimbaltoAudioProcessor& processor;
    juce::OwnedArray<BeatBlock> blocks;
    int currentStep = -1;
};
