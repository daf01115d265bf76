// The step-value sliders: one bar per step of the current pattern for the active pad's row, in
// the lane "guiSeqEditorSlidersMode" chooses (velocity, probability, repeats, offset, pan, pitch,
// cents, filter). Drawing across bars keeps the values in the page's "TempValues" tree (the grid
// shows them at once); the release writes the bars the gesture set (drawn, reset or mirrored)
// into the edit copy and commits once; every other bar only shows the stored value. Also runs
// the row operations of the row editor (increase, decrease, add random, ramp, invert, reset).
// Message thread only; no timers (the page's timer calls refreshAfterRecording).
#pragma once

#include <bitset>
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/ControlInfo.h"
#include "gui/sequencer/InactiveStepsOverlay.h"
#include "gui/sequencer/SeqEditorSlider.h"
#include "gui/sequencer/SeqLanes.h"

class SequencerProcessor;

class SeqEditorSlidersComp final : public juce::Component,
                                   private juce::ValueTree::Listener
{
public:
    SeqEditorSlidersComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, juce::ValueTree& tempValues);
    ~SeqEditorSlidersComp() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void rebuildSliders();
    void refreshValues();
    void refreshAfterRecording();

    // Row operations on the steps of the active row that hold a note.
    void stepValues (bool up);
    void randomiseValues();
    void rampValues();
    void invertValues();
    void resetValues();

    void setBarColour (juce::Colour colour);
    int getNumBars() const noexcept                 { return bars.size(); }
    SeqEditorSlider* getBar (int step) const        { return bars[step]; }
    int getLane() const noexcept                    { return lane; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void drawAt (const juce::MouseEvent&);
    void updateInactiveStepsOverlay();
    int barIndexAt (const juce::MouseEvent&);
    // The value the store holds for a bar's step in the current lane (probability 1 without a note).
    int storedValue (const SeqEditorSlider&) const;
    // Whether a release in this lane stores a value on the step: lanes 1-7 edit notes only, so a
    // reset or a drawn value is never mirrored onto an empty step there (its bar keeps showing
    // the store); in the velocity lane a mirrored value makes a note.
    bool releaseStores (int step) const;
    int defaultValue() const;
    int currentPattern() const;
    int patternLength() const;
    // Runs one operation over every note of the row: f (step, stored lane value) → new value.
    void applyToNotes (const std::function<int (int step, int value)>& f);

    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    SequencerProcessor& sequencer;
    juce::ValueTree appState, prefTree, tempValues;
    ControlInfo info;
    juce::OwnedArray<SeqEditorSlider> bars;
    std::unique_ptr<InactiveStepsOverlay> inactiveOverlay;
    int rowLength = 0;
    juce::Colour barColour;
    int activePad = 0;
    int lane = 0;
    bool drawing = false;
    int lastDrawnStep = -1;
    int lastSeenPlayingStep = -1;
    int mirrorDistance = 0;
    bool resetting = false;
    // The steps this gesture drew, reset or mirrored: the only ones its release stores.
    std::bitset<PatternStore::maxSteps> setInGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqEditorSlidersComp)
};
