// The column of the 64 step rows of the sequencer page, row 0 (pad 1) at the bottom. Turns the
// engine's repaint signals into row refreshes (length, shading, cells) and shows the playing
// steps; after "guiReconnectToPadControllers" each row takes the pad now at its number. Message thread only;
// no timers (the page's timer calls showPlayingSteps).
#pragma once

#include "gui/sequencer/SeqGridRowComp.h"

class SeqGridComp final : public juce::Component,
                          private juce::ValueTree::Listener
{
public:
    SeqGridComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, juce::ValueTree& tempValues);
    ~SeqGridComp() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    void rebuildRows();
    void refreshRows();
    // Marks each row's playing step (0 for every row while stopped); rows in `recordedRows` are
    // re-read because live recording wrote them.
    void showPlayingSteps (const juce::BigInteger& recordedRows);

    SeqGridRowComp& getRow (int row) noexcept       { return *rows[row]; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    SequencerProcessor& sequencer;
    juce::ValueTree appState;
    juce::OwnedArray<SeqGridRowComp> rows;
};
