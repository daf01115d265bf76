// The "PAD SEQ" bottom tab: the sequencer header and footer in their tab form, a toolbar with
// the pattern name, seven row actions (copy, paste, clear, shift left/right, alter, randomise),
// the random mode and the row-preset menu, then the measure line, the active pad's row of the
// current pattern and the row editor. Follows "guiActivePad" and, after pad moves,
// "guiReconnectToPadControllers"; MIDI, pattern and bank files
// dropped on the row or the row editor load into the active pattern. The row re-reads its
// length and cells whenever the tab comes into view (it refreshes only while showing, and the
// sequencer page rewrites rows behind it). Message thread only; one 30 ms timer (acts only while
// showing): play position and the notes live recording wrote.
#pragma once

#include "core/TickTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/BottomTabBackground.h"
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/FileDropArea.h"
#include "gui/kit/FillerComp.h"
#include "gui/kit/ShowingWatcher.h"
#include "gui/kit/SvgButton.h"
#include "gui/kit/TavimoraImage.h"
#include "gui/sequencer/SeqFooterComp.h"
#include "gui/sequencer/SeqGridRowComp.h"
#include "gui/sequencer/SeqHeaderComp.h"
#include "gui/sequencer/SeqMeasureLine.h"
#include "gui/sequencer/SeqRowEditorComp.h"

class InfoLabel;

class PadSeqComp final : public juce::Component,
                         public juce::FileDragAndDropTarget,
                         private TickTimer,
                         private juce::ValueTree::Listener
{
public:
    PadSeqComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~PadSeqComp() override;

    void lookAndFeelChanged() override;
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

    // The row-preset menu (items 1..20) and its choice for the active pad's row.
    juce::PopupMenu buildPresetMenu();
    void handlePresetChoice (int preset);
    void presetButtonClicked();

    SeqGridRowComp& getRow() noexcept               { return row; }
    SeqRowEditorComp& getRowEditor() noexcept       { return rowEditor; }
    SeqHeaderComp& getHeader() noexcept             { return header; }
    SeqFooterComp& getFooter() noexcept             { return footer; }
    SeqMeasureLine& getMeasureLine() noexcept       { return measureLine; }
    SvgButton& getRowActionButton (int i) noexcept  { return *rowActionButtons[i]; }
    juce::String getPatternNameText() const         { return patternName.getText(); }

private:
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void updatePlayPosition (bool force);
    void updatePatternName();
    void refreshRow();

    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    SequencerProcessor& sequencer;
    juce::ValueTree appState, prefTree, tempValues, sequencerTree;
    BottomTabBackground background;
    FillerComp filler;
    TavimoraImage logo;
    SeqHeaderComp header;
    SeqFooterComp footer;
    SeqGridRowComp row;
    SeqMeasureLine measureLine;
    SeqRowEditorComp rowEditor;
    juce::OwnedArray<SvgButton> rowActionButtons;   // toolbar order: copy, paste, clear, left, right, alter, random
    SvgButton presetButton;
    ComboBoxNormal randomModeBox;
    juce::Label patternName;
    FileDropArea dropArea;
    juce::Rectangle<int> dropRectangle;
    int activePad = 0;
    int lastStep = -1;
    ShowingWatcher showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadSeqComp)
};
