// The pad grid of the pad page: the 16 or 32 pads of the group "guiActivePadsLayout" names, four
// rows with pad 1 at the bottom left. A click plays the pad through the sequencer's GUI note
// queue (velocity from the click height) and makes it active; Ctrl-click, a right-button lasso,
// Shift-click (mute, solo) and the middle button (reset) edit the selection and the pads; the
// right button opens the pad menu. Pads are dragged to swap (Alt: copy), and pads, layers,
// slices, browser items and desktop files are dropped onto pads. Writes "guiActivePad" and the drag flags of "AppState"; follows
// "guiActivePad", "guiActivePadsLayout" and the repaint signals. Timer: 20 ms while showing,
// repainting only the pads whose flash or layers changed (busy pads every 11th tick).
// Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/ControlInfo.h"
#include "gui/pads/PadDragComp.h"
#include "gui/pads/SelectionBoxComponent.h"

class RimbaltoAudioProcessor;
class Settings;
class SkinManager;
class PadsManager;
class PadController;
class SequencerProcessor;
class LoadSaveManager;
class InfoLabel;

class MidiPadsComp final : public juce::Component,
                           public juce::FileDragAndDropTarget,
                           public juce::DragAndDropTarget,
                           private juce::ValueTree::Listener,
                           private juce::Value::Listener,
                           private TickTimer,
                           public juce::SettableTooltipClient
{
public:
    MidiPadsComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~MidiPadsComp() override;

    void setLayout (int newLayout);
    void resized() override;
    void visibilityChanged() override          { updateTimer(); }
    void parentHierarchyChanged() override     { updateTimer(); }
    void paint (juce::Graphics& g) override;

    // Geometry: pad cells, row 0 at the bottom.
    juce::Rectangle<float> getPadBounds (int pad) const;
    // The visible pad under a point (-1 for none) and the velocity of a click there: 1 at the top
    // of the pad's row cell, falling towards 0 at its bottom.
    int padAt (juce::Point<float> position, float& velocity) const;
    int padAt (juce::Point<float> position) const      { float unused; return padAt (position, unused); }

    void setActivePad (int pad);
    void selectNeighbourPad (const juce::KeyPress& key);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    // Drops.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override                          { return true; }
    bool isInterestedInFileDrag (const juce::StringArray&) override      { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void dropFilesOnPad (int pad, const juce::StringArray& files);

    // The pad menu: built for one pad, handled by the chosen id.
    juce::PopupMenu buildContextMenu (int pad);
    void handleContextMenuChoice (int pad, int itemId);
    void showContextMenu (int pad);

    enum MenuIds
    {
        nameFieldId = 1, addSampleId, resetId, cutId, copyId, pasteId, renderId, renderReplaceId, importPadId,
        exportPadId, retriggerId, polyId, oneShotId, noteOnId, channelsFirstId = 20, normalizeFirstId = 30,
        muteId = 40, soloId, lockId, cutGroupFirstId = 100, cutByGroupFirstId = 200, triggerFirstId = 300
    };

    // The pad file actions of the menu (through the settings' file chooser).
    void loadSample (int pad);
    void renderToFile (int pad, bool replace);
    void importPad();
    void exportPad();

    // One pointer (a JUCE mouse source index) at a position over the grid, with its button down
    // or up: plays the pad it presses and releases the one it leaves. The mouse events and the
    // timer's poll of held pointers call it, one call per source.
    void handlePadPointer (juce::Point<float> position, bool buttonDown, int sourceIndex);

    // Polls flashes, busy pads and held pointers; called by the timer every 20 ms.
    void timerCallback() override;

    int getLayout() const noexcept                     { return layout; }
    int getActivePad() const noexcept                  { return activePad; }
    int getHoverPad() const noexcept                   { return hoverPad; }
    int getDropCount() const noexcept                  { return dropCount; }
    bool isPadBusyShown (int pad) const noexcept       { return busyPads[pad]; }
    juce::Value& getPadNameValue() noexcept            { return padNameValue; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void valueChanged (juce::Value& value) override;

    void updateTimer();
    void queueNote (bool noteOn, int pad, int velocity);
    bool isHeldByOtherSource (int pad, int sourceIndex) const;
    void ensureSourceSlots (int sourceIndex);
    void startPadDrag (const juce::MouseEvent& e, int pad);
    void toggleMuteOrSolo (int pad, const char* key);
    void setPadProperty (const juce::Identifier& key, int value);
    void toggleLock();
    void repaintPad (int pad);
    void repaintSelectionOrActive();
    void clearDragFlags();
    bool isVisiblePad (int pad) const noexcept;
    bool isSelected (int pad) const;
    PadController* getPad (int pad) const;

    void paintPad (juce::Graphics& g, int pad, bool flash, bool pointed, bool active, bool dropTarget);
    void paintDetails (juce::Graphics& g, PadController& pad, juce::Rectangle<float> body, float fontHeight);
    void paintBusy (juce::Graphics& g, juce::Rectangle<float> body, juce::Colour colour);
    juce::Colour fillColour (const PadController& pad) const;

    RimbaltoAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& params;
    Settings& settings;
    juce::ValueTree appState;
    SkinManager& skins;
    PadsManager& pads;
    juce::MidiKeyboardState& keyboardState;
    SequencerProcessor* sequencer;
    InfoLabel* infoLabel;
    LoadSaveManager& loadSave;
    juce::Value padNameValue;
    ControlInfo info;
    int layout = 0;
    int activePad = 0;
    PadDragComp dragComp;
    juce::Image dragImage;
    int hoverPad = -1;
    int dropCount = 0;
    juce::Font padFont;
    SelectionBoxComponent selectionBox;
    juce::Point<int> lassoStart;
    bool playOnPress = true;
    float padW = 0.0f, padH = 0.0f;
    juce::Array<int> pointerPad, soundingPad;
    juce::BigInteger lastFlash, busyPads;
    bool buttonHeld = false;
    bool isPadDrag = false;
    bool lassoActive = false;
    int tickCounter = 0;
    juce::BigInteger notesOwed;     // the pads whose note-on was queued and whose note-off is still to come
    juce::Random busyRandom;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPadsComp)
};
