// The left-hand head of one row of the sequencer page: the pad's note (by "ShowOnPad") and name
// in its colour, the layer count, mute and solo, its meter, and, while the mouse is over it, the
// row-action buttons that "guiSeqActiveAction" chooses. A click on the name or note plays the pad
// through the sequencer's GUI note queue (Shift: opens the pad page; Alt: randomises; middle:
// clears); right-click opens the row menu (name, notes actions and presets, pad reset). Samples
// dropped on it, from the desktop or the internal browser, load onto the pad (refused while a pad
// is loading). Message thread only; no timers (the pads column polls the meter).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/mixer/LevelMeter.h"
#include "gui/sequencer/ColorOverlay.h"
#include "gui/sequencer/SeqRowMiniButton.h"

class InfoLabel;
class PadController;
class SequencerProcessor;

class SeqPadRow final : public juce::Component,
                        public juce::FileDragAndDropTarget,
                        public juce::DragAndDropTarget,
                        public juce::SettableTooltipClient,
                        private juce::ValueTree::Listener,
                        private juce::Value::Listener
{
public:
    SeqPadRow (int index, RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, PadController* pad);
    ~SeqPadRow() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override  { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragMove (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int, int) override;

    // Browser items ("Bro").
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override      { return true; }

    // The row menu: item 1 the name field, 1..20 inside "Notes" > "Preset" are the presets;
    // the other items run their action when chosen.
    juce::PopupMenu buildContextMenu();
    void handleContextMenuChoice (int itemId);
    void showActionButtons (bool hideOnly);
    void attachToPad();
    // Returns false when the drop was refused (nothing dropped, or a pad still loading).
    bool loadDroppedFiles (const juce::StringArray& paths, bool altHeld);
    bool isDragHovering() const noexcept            { return dragHover; }

    juce::Label& getNameLabel() noexcept            { return nameLabel; }
    juce::Label& getNoteLabel() noexcept            { return noteLabel; }
    SeqRowMiniButton& getButton (int kind)          { return *buttons[kind - 3]; }
    tavi::LevelMeter& getMeter() noexcept           { return meter; }
    ColorOverlay& getOverlay() noexcept             { return overlay; }
    int getIndex() const noexcept                   { return index; }
    const juce::ValueTree& getPadTree() const noexcept  { return padTree; }
    juce::Colour getPadColour() const noexcept      { return padColour; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueChanged (juce::Value&) override;
    void updateActivePad();
    void updateLayerCount();
    void updateNoteLabel();
    void applyControlColour();
    void rowAction (int action);
    void setDragHover (bool hover);
    void clearDragFlags();

    const int index;
    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    SequencerProcessor& sequencer;
    PadController* pad;
    juce::ValueTree padTree, triggerMaps, appState, prefTree;
    juce::Value nameValue;
    tavi::LevelMeter meter;
    juce::Colour padColour { 0 };
    bool active = false, shaded = false, dragHover = false;
    juce::Label nameLabel, noteLabel, layerCountLabel;
    juce::OwnedArray<SeqRowMiniButton> buttons;   // icon kinds 3..13
    ColorOverlay overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqPadRow)
};
