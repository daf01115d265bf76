// The column left of the sequencer page's step rows: one line per pad, row 0 (pad 1) at the
// bottom, with the pad's label ("ShowOnPad") and name in its colour; a click makes the pad
// active. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;

class SeqPadsComp final : public juce::Component,
                          private juce::ValueTree::Listener
{
public:
    explicit SeqPadsComp (RimbaltoAudioProcessor& processor);
    ~SeqPadsComp() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    // The row under a point (local coordinates), or −1.
    int rowAt (int y) const;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    RimbaltoAudioProcessor& processor;
    juce::ValueTree appState, prefTree;
};
