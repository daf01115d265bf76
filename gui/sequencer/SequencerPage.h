// The full sequencer page, shown when "guiActivePage" is 1: the pattern name and measure line
// over a scrolling view of the 64 pad rows and step rows (16 or 32 per view by the pad layout,
// pad 1 at the bottom), and the row editor below. It turns the engine's signals into refreshes,
// owns the "TempValues" tree its rows and sliders share, and moves the active pad with the
// arrow keys. Message thread only; one 30 ms timer (while showing): play position and the
// notes live recording wrote.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/sequencer/SeqGridComp.h"
#include "gui/sequencer/SeqMeasureLine.h"
#include "gui/sequencer/SeqPadsComp.h"
#include "gui/sequencer/SeqRowEditorComp.h"

class InfoLabel;

class SequencerPage final : public juce::Component,
                            private juce::Timer,
                            private juce::ValueTree::Listener
{
public:
    SequencerPage (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~SequencerPage() override;

    // Up selects the next pad (up to 63), Down the previous one (down to 0); other keys and
    // the ends change nothing: the rows run from the first pad at the bottom.
    void handleArrowKey (const juce::KeyPress& key);

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    SeqGridComp& getGrid() noexcept                 { return grid; }
    SeqRowEditorComp& getRowEditor() noexcept       { return rowEditor; }
    SeqMeasureLine& getMeasureLine() noexcept       { return measureLine; }
    juce::Viewport& getViewport() noexcept          { return viewport; }
    juce::ValueTree& getTempValues() noexcept       { return tempValues; }
    juce::String getPatternNameText() const         { return patternName.getText(); }

private:
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void updatePatternName();
    void scrollToPadsLayout();
    void updatePlayPosition (bool force);

    RimbaltoAudioProcessor& processor;
    SequencerProcessor& sequencer;
    juce::ValueTree sequencerTree, appState;
    juce::ValueTree tempValues;
    juce::Label patternName;
    juce::Component gridContainer;
    SeqGridComp grid;
    juce::Viewport viewport;
    SeqMeasureLine measureLine;
    SeqPadsComp padsColumn;
    SeqRowEditorComp rowEditor;
    int lastPlayingStep = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerPage)
};
