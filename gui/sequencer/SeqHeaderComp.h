// The control strip above a step grid: the 16 pattern buttons, "REC", the save menu (pattern and
// bank files), the MIDI drag-out, the steps, speed and mirror choices and, on the full page, the
// pattern action buttons with their choice and the random mode. It switches, clears, copies,
// pastes, randomises, alters, shifts, renames and saves patterns through the sequencer engine's
// edit copy and commit. Built twice (sequencer page: fullPage true; PAD SEQ tab: false).
// Message thread only; no timers.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/FittedTextComboBox.h"
#include "gui/kit/SvgButton.h"
#include "gui/kit/SvgDraggableButton.h"
#include "gui/sequencer/PatternToggleButton.h"
#include "gui/sequencer/RecButton.h"

class InfoLabel;
class SequencerProcessor;

class SeqHeaderComp final : public juce::Component,
                            private juce::ValueTree::Listener,
                            private juce::Value::Listener
{
public:
    SeqHeaderComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, bool fullPage);
    ~SeqHeaderComp() override;

    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Save menu: 1 "Save Pattern", 2 "Save Pattern Bank".
    juce::PopupMenu buildSaveMenu() const;
    void handleSaveChoice (int itemId);
    void savePattern();
    void savePatternBank();

    // The pattern menu of pattern i (item 1 is the name field; the other ids are below).
    juce::PopupMenu buildPatternMenu (int pattern);
    void handlePatternMenuChoice (int pattern, int itemId);
    enum PatternMenuIds { copyId = 2, pasteId, clearId, randomId, alterId, leftId, rightId, upId, downId, multiply1Id, multiply12Id };

    void pastePattern (int pattern);
    void randomisePattern (int pattern);
    void alterPattern (int pattern);
    void shiftPatternNotes (int pattern, bool left);
    void shiftPatternRows (int pattern, bool up);

    // Writes the active pattern as a MIDI file into the private drag folder and returns it
    // (File() on failure); the drag-out button drags the result.
    juce::File writeDragOutFile();
    // "PatName" made legal for a file name, or "Pattern n".
    static juce::String dragOutFileName (const juce::String& patternName, int pattern);

    static void fillActionComboBox (juce::ComboBox&);
    static void addRandomModeItems (juce::ComboBox&);

    PatternToggleButton& getPatternButton (int i)    { return *patternButtons[i]; }
    ComboBoxNormal& getStepsBox() noexcept           { return stepsBox; }
    ComboBoxNormal& getSpeedBox() noexcept           { return speedBox; }
    ComboBoxNormal& getMirrorBox() noexcept          { return mirrorBox; }
    ComboBoxNormal& getActionBox() noexcept          { return actionBox; }
    juce::Value& getPatternNameValue() noexcept      { return patternNameValue; }
    SvgDraggableButton& getDragOutButton() noexcept  { return dragOutButton; }
    RecButton& getRecordButton() noexcept            { return recordButton; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueChanged (juce::Value&) override;
    void actionButtonClicked (juce::Button*);
    void showActionButtons();
    void updateMirrorEditCombo();
    void updateStepsCombo();
    void updatePatternButtons();
    void savePatternButtonClicked();
    void saveWithChooser (bool bank);
    void showPatternContextMenu (int pattern);
    int activePattern() const;
    juce::String patternName (int pattern) const;

    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    SequencerProcessor& sequencer;
    juce::ValueTree appState, prefTree, sequencerTree;
    juce::Value patternNameValue;
    const bool fullPage;

    SvgDraggableButton dragOutButton;
    SvgButton copyButton, pasteButton, clearButton, randomButton, alterButton,
              shiftLeftButton, shiftRightButton, shiftUpButton, shiftDownButton;
    SvgButton saveButton;
    ComboBoxNormal stepsBox;
    FittedTextComboBox actionBox;   // its share of the strip is narrower than "Shift Left/Right"
    ComboBoxNormal randomModeBox, speedBox, mirrorBox;
    RecButton recordButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> recordAttachment;
    juce::OwnedArray<PatternToggleButton> patternButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqHeaderComp)
};
