// The full sequencer page, shown when "guiActivePage" is 1: the header, the pattern name and
// measure line over a scrolling view of the 64 pad rows and step rows (16 or 32 per view by the
// pad layout, pad 1 at the bottom), the row editor and the footer below. MIDI, pattern and bank
// files dropped on the grid or the row editor load into the active pattern. It turns the engine's signals into refreshes,
// owns the "TempValues" tree its rows and sliders share, and moves the active pad with the
// arrow keys. Message thread only; one 30 ms timer (while showing): play position and the
// notes live recording wrote.
#pragma once

#include "core/TickTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/FileDropArea.h"
#include "gui/sequencer/SeqFooterComp.h"
#include "gui/sequencer/SeqGridComp.h"
#include "gui/sequencer/SeqHeaderComp.h"
#include "gui/sequencer/SeqMeasureLine.h"
#include "gui/sequencer/SeqPadsComp.h"
#include "gui/sequencer/SeqRowEditorComp.h"

class InfoLabel;

class SequencerPage final : public juce::Component,
                            public juce::FileDragAndDropTarget,
                            private TickTimer,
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
    // One tick of the 30 ms timer: while showing, moves the play position and takes in the notes
    // live recording wrote, touching nothing when the step is unchanged.
    void pollPlayPosition();

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    SeqGridComp& getGrid() noexcept                 { return grid; }
    SeqPadsComp& getPadsColumn() noexcept           { return padsColumn; }
    SeqRowEditorComp& getRowEditor() noexcept       { return rowEditor; }
    SeqMeasureLine& getMeasureLine() noexcept       { return measureLine; }
    juce::Viewport& getViewport() noexcept          { return viewport; }
    juce::ValueTree& getTempValues() noexcept       { return tempValues; }
    juce::String getPatternNameText() const         { return patternName.getText(); }
    SeqHeaderComp& getHeader() noexcept             { return header; }
    SeqFooterComp& getFooter() noexcept             { return footer; }
    juce::Rectangle<int> getDropRectangle() const   { return dropRectangle; }

private:
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void updatePatternName();
    void scrollToPadsLayout();
    void updatePlayPosition (bool force);

    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    SequencerProcessor& sequencer;
    juce::ValueTree sequencerTree, appState;
    juce::ValueTree tempValues;
    juce::Label patternName;
    SeqHeaderComp header;
    SeqFooterComp footer;
    juce::Component gridContainer;
    SeqGridComp grid;
    juce::Viewport viewport;
    SeqMeasureLine measureLine;
    SeqPadsComp padsColumn;
    SeqRowEditorComp rowEditor;
    FileDropArea dropArea;
    juce::Rectangle<int> dropRectangle;
    int lastPlayingStep = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerPage)
};
