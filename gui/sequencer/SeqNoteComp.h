// One step cell of a sequencer row: draws the cell's eight fields (velocity as the block's
// opacity, repeats as split blocks, probability, offset, pan, pitch/cents and filter as marks)
// and, while a gesture edits it, the temporary value instead of the stored one. It edits
// nothing: its row (SeqGridRowComp) listens to its mouse events, told apart by the name "SqN".
// Message thread only; no timers (the page's timer sets the playing flag).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/sequencer/SeqLanes.h"

class RimbaltoAudioProcessor;
class SequencerProcessor;

class SeqNoteComp final : public juce::Component
{
public:
    SeqNoteComp (RimbaltoAudioProcessor& processor, int row, int step);

    void mouseEnter (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    int row, step;
    bool playing = false;
    int tempValue = SeqLanes::noTempValue;
    juce::Colour padColour;
    bool shaded = false;

private:
    void paintStepContent (juce::Graphics& g);

    RimbaltoAudioProcessor& processor;
    SequencerProcessor& sequencer;
    juce::ValueTree appState;
};
