// The "PAD SEQ" bottom tab: the active pad's row of the current pattern with its measure line,
// and the row editor with its step-value sliders, following "guiActivePad". Message thread only;
// one 30 ms timer (while showing): play position and the notes live recording wrote.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/sequencer/SeqGridRowComp.h"
#include "gui/sequencer/SeqMeasureLine.h"
#include "gui/sequencer/SeqRowEditorComp.h"

class InfoLabel;

class PadSeqComp final : public juce::Component,
                         private juce::Timer,
                         private juce::ValueTree::Listener
{
public:
    PadSeqComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~PadSeqComp() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    SeqGridRowComp& getRow() noexcept               { return row; }
    SeqRowEditorComp& getRowEditor() noexcept       { return rowEditor; }

private:
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void updatePlayPosition (bool force);

    RimbaltoAudioProcessor& processor;
    SequencerProcessor& sequencer;
    juce::ValueTree appState, tempValues;
    SeqMeasureLine measureLine;
    SeqGridRowComp row;
    SeqRowEditorComp rowEditor;
    int lastPlayingStep = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadSeqComp)
};
