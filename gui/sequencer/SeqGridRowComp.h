// One row (one pad) of the current pattern as step cells, with the row-length number at its
// right end, the shading of steps beyond the row's own length, the active pad's frame and the
// hover tint. It edits velocities: click adds or keeps a note, right-click erases, a vertical
// drag re-weights, a sideways drag paints or erases, all mirrored by "guiSeqMirrorEditMode".
// While the button is held the values live in the page's "TempValues" tree (shown only on the
// active pad's row); the release writes the pattern store's edit copy and commits it once.
// Message thread only; no timers (the page's timer sets the playing step).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/ControlInfo.h"
#include "gui/sequencer/ColorOverlay.h"
#include "gui/sequencer/InactiveStepsOverlay.h"
#include "gui/sequencer/RectOverlay.h"
#include "gui/sequencer/SeqNoteComp.h"
#include "gui/sequencer/SeqStepsSlider.h"

class InfoLabel;

class SeqGridRowComp final : public juce::Component,
                             private juce::ValueTree::Listener
{
public:
    SeqGridRowComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, juce::ValueTree& tempValues,
                    bool onSequencerPage, int row);
    ~SeqGridRowComp() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // After a pattern change or a new length: new cells, slider and overlays.
    void rebuildStepCells();
    // After pattern changes and live recording: the row length (read again from the pattern
    // store), its number and the overlays.
    void updateStepsSlider();
    // The pad-sequence tab follows the active pad with one row.
    void setPadIndex (int pad);
    // [message] The page's timer: marks the cell of the playing step (0 while stopped).
    void setPlayingStep (int step);

    int getRow() const noexcept                         { return row; }
    int getRowLength() const noexcept                   { return rowLength; }
    int getNumCells() const noexcept                    { return cells.size(); }
    SeqNoteComp* getCell (int step) const noexcept      { return cells[step]; }
    SeqStepsSlider& getStepsSlider() noexcept           { return stepsSlider; }
    juce::Rectangle<int> getNoteArea() const noexcept   { return noteArea; }
    const juce::ValueTree& getPadTree() const noexcept  { return padTree; }
    juce::Colour getPadColour() const noexcept          { return padColour; }
    // Where the grey shading of the steps beyond the row's own length starts (-1: none).
    int getShadingStart() const noexcept                { return inactiveOverlay != nullptr ? inactiveOverlay->getX() : -1; }

private:
    enum Action { none = 0, add = 1, change = 2, erase = 4 };

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void setRowLengthFromSlider (double value);
    void updateOverlays();
    void updateActivePad();
    void applyPadColour();
    void setTempValue (int step, int value);
    void mirrorTempValue (int step, int value);
    int tempValueOf (int step) const;
    void showValue (int value);
    int currentPattern() const;
    int patternLength() const;
    int stepsSliderWidth() const;

    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    SequencerProcessor& sequencer;
    juce::ValueTree appState, prefTree, padTree, tempValues;
    ControlInfo info;
    juce::OwnedArray<SeqNoteComp> cells;
    std::unique_ptr<InactiveStepsOverlay> inactiveOverlay;
    std::unique_ptr<RectOverlay> activeFrame;
    SeqStepsSlider stepsSlider;
    ColorOverlay hoverOverlay;

    int rowLength = 0;
    const bool onSequencerPage;
    int row;
    bool isActiveRow = false;
    int lastEditVelocity = 127;
    int lastPlayingStep = -1;
    juce::Colour padColour { 0 };
    bool shaded = false;
    juce::Rectangle<int> noteArea;

    int dragDirection = 0;   // 0 none, 1 vertical, 2 horizontal
    int action = none;
    int mirrorDistance = 0;
    int valueUnderEdit = SeqLanes::noTempValue;
    int pressedStep = -1;
    int valueAtPress = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqGridRowComp)
};
